// A whole match against the computer, and the tutorial to its end, played under a private X
// server through the window's own event queue: only pointer moves, presses and releases on what
// the screen shows (cards, glows, buttons, dialogs), as a player would. The table is drawn every
// frame; a few frames are kept as pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "../match/fixture.h"
#include "match/entrega.h"
#include "match/main_screen.h"
#include "match_fx/instalar.h"
#include "platform/core/rng.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"
#include "player_data/torres.h"

using namespace match;
namespace ui = platform::ui;
using platform::Loop;
using ui::MouseButton;

namespace {

// The main menu while the menus are not part of this test: a plain scene that says it was reached.
struct MenuFalso : ui::Control {
  MenuFalso() : ui::Control("MenuFalso") {}
};

// Fixture for the tests below. The window is static and shared by the whole suite, while the
// counters and the picture flag start fresh in each test, because gtest builds a new fixture
// object per test. cuadros_ doubles as the clock that the test loops use for their frame limits.
class Jugar : public MesaTest {
 protected:
  static void SetUpTestSuite() {
    match_fx::instalar();  // the table's effects, as the program lays them
    // The ceremonies, the reactions and the tutorial's box have mouse-driven runs of their own
    // (tests/match_fx2); here the table's own dialogs, pages and plain end screen answer.
    auto& f = match::fabricas();
    // These must be cleared after instalar(), or whatever it lays into the same factories would
    // stay in place.
    f.ceremonias = nullptr;
    f.reacciones = nullptr;
    f.dialogo_ink = nullptr;
    if (!ui::VirtualDisplay::available()) return;
    vw_ = new ui::VirtualWindow(ui::open_virtual_window(1600, 900));
  }
  static void TearDownTestSuite() {
    // The factories are global, so the emptied set keeps this suite's effects out of suites that
    // run later in the same process. The scene tree is reset while the window still exists, and
    // only then is the window deleted.
    match::fabricas() = {};
    ui::SceneTree::reset();
    delete vw_;
    vw_ = nullptr;
  }
  void SetUp() override {
    // Without a virtual display SetUpTestSuite returned early and vw_ is still null, so this skip
    // has to come before the first use of win().
    if (!ui::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(vw_ && vw_->window) << (vw_ ? vw_->error : "");
    MesaTest::SetUp();
    // Giving the tree the window's own size makes control rectangles, pointer positions and
    // screenshot pixels share one coordinate system. The pixel checks further down depend on it.
    ui::SceneTree::get().set_viewport_size(win().size());
    ui::register_scene("scenes/MainMenu", [] { return std::make_unique<MenuFalso>(); });
    Ajustes::efectos_completos = false;  // no transition wipes: the scene changes at once
    dir_ = std::filesystem::current_path();
  }
  void TearDown() override {
    MainMenu::chosen_deck.clear();
    MainMenu::tutorial_mode = false;
    MesaTest::TearDown();
  }
  static ui::Window& win() { return *vw_->window; }

  // One frame as the program runs it: events, a step of the loop, drawing.
  void cuadro() {
    // Events go in first so that a click queued before the call is handled by this frame's step
    // and shows in this frame's drawing.
    win().poll_events();
    Loop::get().step(1.0 / 60.0);
    win().draw_frame();
    ++cuadros_;
  }
  void cuadros(int n) {
    for (int i = 0; i < n; ++i) cuadro();
  }
  // Null when the current scene is not a Main. The tutorial loop relies on this to notice that the
  // match has given way to the menu.
  Main* pantalla() { return dynamic_cast<Main*>(ui::tree().current_scene()); }

  // ---- the player's hand ----
  void mover(Vec2 p) {
    win().push_mouse_motion(p);
    cuadro();
  }
  // The move, the press and the release each get a frame of their own, so the control sees the
  // pointer arrive before the button goes down. One more frame follows the release for its
  // consequences, which makes four frames per click.
  void clic(Vec2 p, MouseButton b = MouseButton::Left) {
    mover(p);
    win().push_mouse_button(p, b, true);
    cuadro();
    win().push_mouse_button(p, b, false);
    cuadros(2);
  }
  void clic(const ui::Control& c) { clic(c.global_rect().center()); }
  void arrastrar(Vec2 de, Vec2 a, const std::string& foto_en_medio = "") {
    mover(de);
    win().push_mouse_button(de, MouseButton::Left, true);
    cuadro();
    // The drag travels in eight equal steps, a frame each, instead of jumping to the target. From
    // (100, 100) to (500, 300) the first stop is (150, 125) and the last is the target itself,
    // where the button is then released. The whole drag takes 12 frames without a picture.
    for (int i = 1; i <= 8; ++i) mover(de + (a - de) * (float(i) / 8.f));
    // The picture is taken with the button still down, after 12 frames for the table to settle
    // under the held card.
    if (!foto_en_medio.empty()) {
      cuadros(12);
      foto(foto_en_medio);
    }
    win().push_mouse_button(a, MouseButton::Left, false);
    cuadros(2);
  }

  // ---- what the player sees ----
  static std::vector<CardView*> vistas(const ui::Control* fila) {
    // Looks at direct children only and leaves out hidden cards and those already queued for
    // deletion. The pointers are not owned and may dangle once frames have run, so callers gather
    // them anew for each decision.
    std::vector<CardView*> r;
    if (!fila) return r;
    for (auto& ch : fila->children())
      if (auto* v = dynamic_cast<CardView*>(ch.get()); v && !v->is_queued_for_deletion() && v->is_visible_in_tree())
        r.push_back(v);
    return r;
  }
  static void botones(const ui::Node& n, std::vector<ui::Button*>& out) {
    for (auto& ch : n.children()) {
      // A node on its way out is skipped together with everything below it, so no button of a
      // closing dialog is offered.
      if (ch->is_queued_for_deletion()) continue;
      if (auto* b = dynamic_cast<ui::Button*>(ch.get()); b && b->is_visible_in_tree() && !b->disabled) out.push_back(b);
      // The search goes on below a button as well. The result is in tree order, parents before
      // children, so front() is the first one met from the top.
      botones(*ch, out);
    }
  }
  static void cartas(const ui::Node& n, std::vector<CardView*>& out) {
    for (auto& ch : n.children()) {
      if (ch->is_queued_for_deletion()) continue;
      if (auto* v = dynamic_cast<CardView*>(ch.get()); v && v->is_visible_in_tree()) out.push_back(v);
      cartas(*ch, out);
    }
  }
  // The text must match exactly and the button must be visible and enabled. Returns null
  // otherwise.
  static ui::Button* boton_con(const ui::Node& n, const std::string& texto) {
    std::vector<ui::Button*> bs;
    botones(n, bs);
    for (auto* b : bs)
      if (b->text() == texto) return b;
    return nullptr;
  }
  Vec2 listo(Main& m) { return m.boton_listo->global_rect().center(); }
  std::string etiqueta_listo(Main& m) { return m.boton_listo->estado_actual().label; }

  // One decision of the player against the computer, from what the table shows. False when there
  // is nothing to do.
  bool decidir(Main& m) {
    // An open dialog is answered before the mode is looked at, whatever the mode is.
    if (m.modal->visible()) {
      std::vector<CardView*> cs;
      cartas(*m.modal_box, cs);
      std::vector<ui::Button*> bs;
      botones(*m.modal_box, bs);
      ++dialogos_;
      // Defend with a card when one is offered, otherwise take the first button.
      if (!cs.empty() && platform::global_rng().below(3) != 0) {
        // With both cards and buttons on offer, a card is taken about two times in three and the
        // first button otherwise. If there are only cards, the last branch takes one even when the
        // draw went against it.
        clic(*cs.front());
      } else if (!bs.empty()) {
        clic(*bs.front());
      } else if (!cs.empty()) {
        clic(*cs.front());
      }
      return true;
    }
    if (m.mode == "action") {
      for (CardView* v : vistas(m.my_hand_row))
        if (v->opciones().highlight) {
          // Half of the plays are drags onto the field, half are clicks.
          if (v->opciones().drag && platform::global_rng().below(2) == 0) {
            // A dominio goes to the glow "dom0", or to "dom1" when the player's first dominio slot
            // is already occupied. Other cards go to the field's glow.
            Vec2 meta = v->card().is_dominio() ? m.brillos.at("dom0")->global_rect().center()
                                               : m.brillos.at("campo")->global_rect().center();
            if (v->card().is_dominio() && m.game->valid(m.game->players[0].dominios[0]))
              meta = m.brillos.at("dom1")->global_rect().center();
            arrastrar(v->global_rect().center(), meta);
            ++arrastres_;
          } else {
            clic(*v);
          }
          ++jugadas_;
          // Returns after a single play because the frames just run may have changed the hand, and
          // the views gathered above may be gone.
          return true;
        }
      for (CardView* v : vistas(m.my_field_row))
        if (v->opciones().drag) {
          // Reached only when no hand card is highlighted. The zone, 0 or 1, is drawn at random so
          // that both get used over a match.
          int z = int(platform::global_rng().below(2));
          // Only the first such drag of a test is photographed: an empty name makes arrastrar skip
          // the picture, and the flag is set right after.
          arrastrar(v->global_rect().center(), m.brillos.at("zona" + std::to_string(z))->global_rect().center(),
                    foto_arrastre_ ? "" : "arrastre");
          foto_arrastre_ = true;
          ++arrastres_;
          return true;
        }
      if (etiqueta_listo(m) == "PASAR") {
        clic(listo(m));
        return true;
      }
      // With any other label on the button the table is not waiting for a pass, so the caller just
      // lets a frame go by.
      return false;
    }
    if (m.mode == "select_attack") {
      ++ataques_;
      clic(listo(m));
      return true;
    }
    if (m.mode == "defend") {
      // Each draggable card has an even chance of being sent to the zone of the first attacker,
      // and at most one is. With two candidates, one time in four nobody defends. The ready button
      // is pressed in either case.
      for (CardView* v : vistas(m.my_field_row))
        if (v->opciones().drag && platform::global_rng().below(2) == 0) {
          int z = m._zona_de(m.defensa_atacantes.front());
          arrastrar(v->global_rect().center(), m.brillos.at("zona" + std::to_string(z))->global_rect().center());
          ++defensas_;
          break;
        }
      clic(listo(m));
      return true;
    }
    if (m.mode == "desafio") {
      std::vector<CardView*> cs;
      // Candidates are gathered in a fixed order: rival field, own field, own hand, then the
      // zones, and the first is clicked. In the hand a plain highlight also counts, while
      // elsewhere the card must be marked as an objective.
      for (auto* fila : {static_cast<ui::Control*>(m.opp_field_row), static_cast<ui::Control*>(m.my_field_row),
                         m.my_hand_row})
        for (CardView* v : vistas(fila))
          if (v->opciones().objetivo || (fila == m.my_hand_row && v->opciones().highlight)) cs.push_back(v);
      for (auto& caja : m.zone_boxes)
        for (auto* c : caja)
          for (CardView* v : vistas(c))
            if (v->opciones().objetivo) cs.push_back(v);
      if (!cs.empty()) {
        clic(*cs.front());
        return true;
      }
      // With nothing to choose, the challenge is passed over only if the table allows it.
      // Otherwise the function falls through to false and the caller waits.
      if (m.desafio_omitible) {
        clic(listo(m));
        return true;
      }
    }
    return false;
  }

  // Saves what the last frame drew, then runs one more frame, so each picture also counts towards
  // cuadros_. The name becomes a file such as jugar_zoom.png in the working directory, which the
  // hover test reads back.
  void foto(const std::string& nombre) {
    std::string ruta = (dir_ / ("jugar_" + nombre + ".png")).string();
    win().save_screenshot(ruta);
    cuadro();
  }

  static ui::VirtualWindow* vw_;
  std::filesystem::path dir_;
  bool foto_arrastre_ = false;
  int cuadros_ = 0, jugadas_ = 0, arrastres_ = 0, ataques_ = 0, defensas_ = 0, dialogos_ = 0;
};
ui::VirtualWindow* Jugar::vw_ = nullptr;

}  // namespace

TEST_F(Jugar, AWholeMatchAgainstTheComputerByMouseIsRecorded) {
  // The decks are set before the scene change because Main is built inside the callback.
  MainMenu::chosen_deck = "Alba";
  MainMenu::rival_deck = "Crepúsculo";
  ui::tree().change_scene([] { return std::make_unique<Main>(); });
  cuadros(3);
  Main* m = pantalla();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->efx, nullptr);
  m->anim_speed = std::getenv("LMR_JUGAR_LENTO") ? 1.0 : 0.06;  // effects on, at their quickest
  bool fotos[3] = {false, false, false};
  // 28800 frames, or eight minutes of table time at 60 steps a second. It keeps a stalled match
  // from running for ever.
  const int TOPE = 60 * 60 * 8;
  while (cuadros_ < TOPE && !m->_final.get()) {
    if (!decidir(*m)) cuadro();
    // Each picture is taken once, the first time its situation comes up. The round conditions let
    // the table fill a little first.
    if (!fotos[0] && m->mode == "action" && m->game->round_num >= 3) foto("accion"), fotos[0] = true;
    if (!fotos[1] && m->mode == "defend") foto("defensa"), fotos[1] = true;
    if (!fotos[2] && m->modal->visible() && m->game->round_num >= 2) foto("dialogo"), fotos[2] = true;
  }
  ASSERT_TRUE(m->_final.get()) << "the match reaches its end screen within " << TOPE << " frames";
  cuadros(30);
  foto("final");
  const int ganador = m->game->winner;
  EXPECT_GE(ganador, 0);
  EXPECT_GT(jugadas_, 3);
  EXPECT_GT(dialogos_, 0) << "the parity toss at least";
  // The profile holds the match, counted for its result.
  Json stats = Perfil::g("stats");
  EXPECT_EQ(platform::json::get_int(stats, "partidas"), 1);
  // Winner 0 is the player and 1 the computer; any other value is counted as a draw.
  const char* clave = ganador == 0 ? "victorias" : ganador == 1 ? "derrotas" : "empates";
  EXPECT_EQ(platform::json::get_int(stats, clave), 1);
  Json historial = Perfil::g("historial");
  // An assertion rather than an expectation, since the lines below index the first entry.
  ASSERT_EQ(historial.size(), 1u);
  EXPECT_EQ(platform::json::get_str(historial[0], "mazo"), "Alba");
  EXPECT_EQ(platform::json::get_str(historial[0], "mazo_rival"), "Crepúsculo");
  EXPECT_EQ(platform::json::get_int(historial[0], "rondas"), m->game->round_num);
  // 20 auras for a win, 5 for a defeat and none for a draw.
  EXPECT_EQ(Perfil::auras(), ganador == 0 ? 20 : ganador == 1 ? 5 : 0);
  // "Menú principal" leaves for the main menu.
  ui::Button* menu = boton_con(*m->_final.get(), platform::tr("Menú principal"));
  ASSERT_NE(menu, nullptr);
  clic(*menu);
  cuadros(3);
  EXPECT_NE(dynamic_cast<MenuFalso*>(ui::tree().current_scene()), nullptr);
  std::printf("[partida por ratón] ganador %d, %d rondas, %d cuadros, %d jugadas (%d arrastres), %d ataques, %d "
              "defensas arrastradas, %d diálogos\n",
              ganador, platform::json::as_int(historial[0]["rondas"]), cuadros_, jugadas_, arrastres_, ataques_,
              defensas_, dialogos_);
}

TEST_F(Jugar, TheTutorialByMouseToItsEndLeavesForTheMenuAndRecordsNothing) {
  MainMenu::tutorial_mode = true;
  ui::tree().change_scene([] { return std::make_unique<Main>(); });
  cuadros(3);
  Main* m = pantalla();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->tutorial);
  m->anim_speed = 0.05;
  std::vector<std::string> pasos;
  int paginas = 0;
  bool foto_paso = false, foto_nota = false;
  const int TOPE = 60 * 60 * 6;
  // The pointer is only compared here. Once the menu takes over, pantalla() gives null and the
  // loop ends without touching the old Main again.
  while (cuadros_ < TOPE && pantalla() == m) {
    // The expected step is polled on every turn, so it is noted only when it differs from the last
    // one noted. "attack" with the id "ealdred" becomes "attackealdred".
    if (!m->tut_expect.expect.empty() && (pasos.empty() || pasos.back() != m->tut_expect.expect + m->tut_expect.id))
      pasos.push_back(m->tut_expect.expect + m->tut_expect.id);
    // The tutorial's own box comes before dialogs and modes: while its button shows, it is the
    // only thing clicked.
    if (m->tut_panel->visible() && m->tut_btn->is_visible_in_tree()) {
      if (!foto_nota && paginas >= 4) foto("tutorial_nota"), foto_nota = true;
      clic(*m->tut_btn);
      ++paginas;
      continue;
    }
    if (m->modal->visible()) {
      // Looked for before the general answer below, which would otherwise take the first card or
      // button of the closing dialog.
      if (ui::Button* b = boton_con(*m->modal_box, platform::tr("Volver al menú"))) {
        foto("tutorial_fin");
        clic(*b);
        continue;
      }
      std::vector<CardView*> cs;
      cartas(*m->modal_box, cs);
      std::vector<ui::Button*> bs;
      botones(*m->modal_box, bs);
      // Unlike decidir, no chance is involved: a card is preferred every time, so the guided match
      // follows the same path on each run.
      if (!cs.empty())
        clic(*cs.front());
      else if (!bs.empty())
        clic(*bs.front());
      else
        cuadro();
      continue;
    }
    if (m->mode == "action") {
      if (!foto_paso && m->tut_expect.expect == "attack") foto("tutorial_paso"), foto_paso = true;
      // An available attack goes before any card in the hand, and passing comes last, when no card
      // is highlighted.
      if (m->btn_attack->is_visible_in_tree() && !m->btn_attack->disabled) {
        clic(*m->btn_attack);
        continue;
      }
      bool hecho = false;
      for (CardView* v : vistas(m->my_hand_row))
        if (v->opciones().highlight) {
          clic(*v);
          hecho = true;
          break;
        }
      if (!hecho && etiqueta_listo(*m) == "PASAR") clic(listo(*m)), hecho = true;
      if (!hecho) cuadro();
      continue;
    }
    if (m->mode == "select_attack") {
      // An active button means the selection can be confirmed. Until then a highlighted card of
      // the field is clicked to build it.
      if (m->boton_listo->estado_actual().activo) {
        clic(listo(*m));
        continue;
      }
      bool hecho = false;
      for (CardView* v : vistas(m->my_field_row))
        if (v->opciones().highlight) {
          clic(*v);
          hecho = true;
          break;
        }
      if (!hecho) cuadro();
      continue;
    }
    // The remaining modes, such as defending or a challenge, are played as in an ordinary match.
    if (!decidir(*m)) cuadro();
  }
  ASSERT_NE(dynamic_cast<MenuFalso*>(ui::tree().current_scene()), nullptr)
      << "the tutorial ends on the main menu within " << TOPE << " frames";
  EXPECT_EQ(pasos, (std::vector<std::string>{"playealdred", "attackealdred", "playgranvar", "dominio", "playkael"}));
  EXPECT_GE(paginas, 4) << "the four intro pages, then the notes";
  Json stats = Perfil::g("stats");
  EXPECT_EQ(platform::json::get_int(stats, "partidas"), 0) << "the tutorial records nothing";
  EXPECT_TRUE(Perfil::g("historial").empty());
  EXPECT_EQ(Perfil::auras(), 0);
}

TEST_F(Jugar, HoverZoomAndInspectorShowTheCardLargeByMouse) {
  // Every card of the catalogue gets a plain picture of one colour, so that the zoom and the
  // inspector have art to show; the data comes along.
  fs::path r = base_ / "res";
  fs::create_directories(r / "data");
  for (const char* f : {"cartas.json", "torres.json"})
    fs::copy_file(fs::path(LMR_SOURCE_ROOT) / "data" / f, r / "data" / f, fs::copy_options::overwrite_existing);
  engine::Game g;
  ASSERT_TRUE(g.load_data((r / "data" / "cartas.json").string()));
  fs::create_directories(r / "assets" / "cards");
  const std::string pic = gfx::encode_webp(gfx::Image(120, 168, gfx::Color(0.1f, 0.75f, 0.3f)), 100.f, true);
  for (const engine::CardData* c : g.db->all())
    for (const char* suf : {"_b", "_e", "_a", "_d"}) std::ofstream(r / "assets" / "cards" / (c->id + suf + ".webp"), std::ios::binary) << pic;
  // The resource root is about to move here, so fonts and shaders are linked in from the source
  // tree to remain reachable.
  fs::create_symlink(fs::path(LMR_SOURCE_ROOT) / "assets" / "fonts", r / "assets" / "fonts");
  fs::create_symlink(fs::path(LMR_SOURCE_ROOT) / "shaders", r / "shaders");
  // The root is changed before the scene is built, so that Main starts with the new pictures.
  platform::paths::set_resource_root(r.string());
  olvidar();
  MainMenu::chosen_deck = "Alba";
  ui::tree().change_scene([] { return std::make_unique<Main>(); });
  cuadros(3);
  Main* m = pantalla();
  ASSERT_NE(m, nullptr);
  m->anim_speed = 0.05;
  // decidir is called only while a dialog is open, so the opening questions are answered but no
  // card is played and the hand stays whole. The 600 frames include the three already run.
  while (cuadros_ < 600 && m->mode != "action")
    if (!m->modal->visible() || !decidir(*m)) cuadro();
  ASSERT_EQ(m->mode, "action");
  std::vector<CardView*> mano = vistas(m->my_hand_row);
  ASSERT_FALSE(mano.empty());
  CardView* v = mano[mano.size() / 2];
  Rect rv = v->global_rect();
  mover(rv.pos + Vec2(20, 30));
  cuadros(20);
  ASSERT_TRUE(m->zoom_tex->visible()) << "hovering a hand card shows it large above it";
  Rect z = m->zoom_tex->global_rect();
  // The card's rectangle is read again because hovering may have moved it. One pixel of overlap is
  // tolerated.
  EXPECT_LT(z.bottom(), v->global_rect().top() + 1);
  foto("zoom");
  auto img = platform::gfx::load_image_file((dir_ / "jugar_zoom.png").string());
  ASSERT_TRUE(img);
  gfx::Color c = img->get_pixel(int(z.center().x), int(z.center().y));
  EXPECT_GT(c.g, 0.5f) << "the card's picture fills the zoom";
  EXPECT_LT(c.r, 0.3f);
  // Neither the zoom nor its keyword note takes the pointer: a click there reaches the table.
  m->zoom_kw_txt->set_text("Veloz");
  m->zoom_kw->show();
  cuadros(2);
  for (Vec2 p : {z.center(), m->zoom_kw->global_rect().center()}) {
    ui::Control* bajo = ui::tree().control_at(p);
    EXPECT_FALSE(bajo && (bajo == m->zoom_tex || m->zoom_tex->is_ancestor_of(bajo))) << bajo->name;
  }
  clic(rv.pos + Vec2(20, 30), MouseButton::Right);
  cuadros(40);
  ASSERT_TRUE(m->insp && m->insp->visible()) << "a right click opens the inspector";
  EXPECT_FALSE(m->zoom_tex->visible() && m->insp_busy);
  foto("inspector");
  img = platform::gfx::load_image_file((dir_ / "jugar_inspector.png").string());
  ASSERT_TRUE(img);
  Rect panel = m->insp_panel->global_rect();
  // Sampled 40 pixels in from the left and four fifths of the way down the panel. The three
  // channels together may reach 0.6 out of a possible 3.
  gfx::Color fondo = img->get_pixel(int(panel.left() + 40), int(panel.top() + panel.size.y * 0.8f));
  EXPECT_LT(fondo.r + fondo.g + fondo.b, 0.6f) << "the description panel is dark";
  gfx::Color borde = img->get_pixel(int(panel.left() + 1), int(panel.center().y));
  EXPECT_GT(borde.r, borde.b + 0.15f) << "with its gold border";
  // Most of a square of the veiled table is dark: an ember of the ambience may cross a pixel.
  int oscuros = 0;
  // A grid of 10 by 10 samples, two pixels apart. More than 80 of the 100 must be dark, so up to
  // 19 bright ones are accepted.
  for (int y = 440; y < 460; y += 2)
    for (int x = 30; x < 50; x += 2)
      if (gfx::Color c = img->get_pixel(x, y); c.r + c.g + c.b < 0.5f) ++oscuros;
  EXPECT_GT(oscuros, 80) << "the veil darkens the table";
  Rect carta = m->insp_card->global_rect();
  // 0.62 of 900 is 558, so heights from 518 to 598 pass.
  EXPECT_NEAR(carta.size.y, 0.62f * 900, 40) << "the card stands at 62 % of the height";
  gfx::Color cara = img->get_pixel(int(carta.center().x), int(carta.center().y));
  EXPECT_GT(cara.g, cara.r + 0.2f) << "the 3D viewer shows the card's picture";
  // This point lies within the square just sampled, so the click lands on the veil and not on the
  // card or its panel.
  clic({40, 450});
  cuadros(40);
  EXPECT_FALSE(m->insp->visible()) << "a click on the veil closes it";

  // A card freed under the pointer never hears it leave; its zoom goes with it all the same.
  CardView* ultima = vistas(m->my_hand_row).back();
  Rect ru = ultima->global_rect();
  mover({ru.right() - 6, ru.pos.y + 30});
  cuadros(20);
  ASSERT_TRUE(m->zoom_tex->visible());
  ultima->queue_free();
  // The pointer stays still during these frames, so no movement of the mouse can be what clears
  // the zoom.
  cuadros(3);
  // A zoom may still be up if it belongs to a living card, for instance a neighbour that has slid
  // under the pointer.
  EXPECT_TRUE(!m->zoom_tex->visible() || m->_zoom_vista.get()) << "no zoom of a card that is gone";
}
