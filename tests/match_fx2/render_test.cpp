// The ceremonies and the tutorial's box drawn under a private X server (Xvfb, Mesa): the victory,
// draw and defeat screens, two champions' dialogue with its bubble, and the tutorial played to its
// end through the window's own event queue with the box showing every knot it reaches. Each is
// sampled from saved pictures (also kept in the working folder for a look). And the ambience's
// light over the living table, drawn by the table's shader and by its own layer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "fixture.h"
#include "match/card_view.h"
#include "match/entrega.h"
#include "match/main_screen.h"
#include "match_fx/ambiente.h"
#include "match_fx/ceremonias.h"
#include "match_fx/dialogo_ink.h"
#include "match_fx/final.h"
#include "match_fx/retrato.h"
#include "platform/gfx/image.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"
#include "ui_kit/paleta.h"

namespace fx2 {
namespace {

using match_fx::Ceremonias;
using match_fx::DialogoInk;
using platform::Loop;
using platform::Task;

// The main menu while the menus are not part of this test: a plain scene that says it was reached.
struct MenuFalso : ui::Control {
  MenuFalso() : ui::Control("MenuFalso") {}
};

// The tutorial's box as the program makes it, noting every knot it is asked to play.
class CajaEspia : public DialogoInk {
 public:
  static inline std::vector<std::string> nudos;
  static inline CajaEspia* ultima = nullptr;
  CajaEspia() { ultima = this; }
  ~CajaEspia() override {
    if (ultima == this) ultima = nullptr;
  }
  Task<void> reproducir(std::string nudo) override {
    nudos.push_back(nudo);
    co_await DialogoInk::reproducir(nudo);
  }
};

class Fx2Render : public Fx2Test {
 protected:
  static void SetUpTestSuite() {
    if (ui::VirtualDisplay::available()) vw_ = new ui::VirtualWindow(ui::open_virtual_window(1600, 900));
  }
  static void TearDownTestSuite() {
    ui::SceneTree::reset();
    delete vw_;
    vw_ = nullptr;
  }
  void SetUp() override {
    if (!ui::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(vw_ && vw_->window) << (vw_ ? vw_->error : "");
    Fx2Test::SetUp();
    ui::SceneTree::get().set_viewport_size(win().size());
  }
  static ui::Window& win() { return *vw_->window; }

  // One frame as the program runs it: events, a step of the loop, and drawing (every sixth frame
  // only: llvmpipe on a shared machine is slow, and the pictures draw their own frame).
  static void cuadro() {
    win().poll_events();
    Loop::get().step(1.0 / 60.0);
    if (++cuadros_ % 6 == 0) win().draw_frame();
  }
  static void durante(double s) {
    for (int i = 0; i < int(std::lround(s * 60)); ++i) cuadro();
  }
  static gfx::Image foto(const std::string& nombre) {
    std::string ruta = "render_fx2_" + nombre + ".png";
    EXPECT_TRUE(win().save_screenshot(ruta));
    cuadro();
    auto img = gfx::load_image_file(ruta);
    EXPECT_TRUE(img.has_value()) << ruta;
    return img ? *img : gfx::Image(1, 1);
  }
  // The share of a rectangle's pixels (every other one) that pass a test.
  static float parte(const gfx::Image& img, Rect r, const std::function<bool(Color)>& es) {
    int n = 0, si = 0;
    for (int y = int(r.top()); y < int(r.bottom()); y += 2)
      for (int x = int(r.left()); x < int(r.right()); x += 2) {
        if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) continue;
        ++n;
        if (es(img.get_pixel(x, y))) ++si;
      }
    return n ? float(si) / float(n) : 0.f;
  }
  static bool cerca(Color a, Color b, float tol = 0.12f) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
  }
  // The share of a rectangle's pixels that differ between two pictures.
  static float cambio(const gfx::Image& a, const gfx::Image& b, Rect r) {
    int n = 0, distintos = 0;
    for (int y = int(r.top()); y < int(r.bottom()); y += 2)
      for (int x = int(r.left()); x < int(r.right()); x += 2, ++n)
        if (!cerca(a.get_pixel(x, y), b.get_pixel(x, y), 0.06f)) ++distintos;
    return n ? float(distintos) / float(n) : 0.f;
  }

  // ---- the pointer, through the window's queue
  static void clic(Vec2 p) {
    win().push_mouse_motion(p);
    cuadro();
    win().push_mouse_button(p, ui::MouseButton::Left, true);
    cuadro();
    win().push_mouse_button(p, ui::MouseButton::Left, false);
    cuadro();
    cuadro();
  }
  static void clic(const ui::Control& c) { clic(c.global_rect().center()); }
  static void arrastrar(Vec2 de, Vec2 a) {
    win().push_mouse_motion(de);
    cuadro();
    win().push_mouse_button(de, ui::MouseButton::Left, true);
    cuadro();
    for (int i = 1; i <= 8; ++i) {
      win().push_mouse_motion(de + (a - de) * (float(i) / 8.f));
      cuadro();
    }
    win().push_mouse_button(a, ui::MouseButton::Left, false);
    cuadro();
    cuadro();
  }
  // The visible, enabled buttons and cards under n.
  template <typename T>
  static std::vector<T*> a_la_vista(ui::Node& n) {
    std::vector<T*> r;
    for (T* t : todos<T>(n)) {
      if (!t->is_visible_in_tree()) continue;
      if constexpr (std::is_same_v<T, ui::Button>)
        if (t->disabled) continue;
      r.push_back(t);
    }
    return r;
  }

  static ui::VirtualWindow* vw_;
  static inline int cuadros_ = 0;
};
ui::VirtualWindow* Fx2Render::vw_ = nullptr;

TEST_F(Fx2Render, VictoryDrawAndDefeatScreens) {
  ASSERT_TRUE(game_->setup("Alba", "Crepúsculo", "Tú", "IA", 5));
  game_->round_num = 6;
  auto& m = pantalla(false);  // the real effects layer, as the program lays it
  m.game = game_.get();
  auto* cer = dynamic_cast<Ceremonias*>(m.cere);
  ASSERT_NE(cer, nullptr);
  durante(0.3);
  auto mesa = foto("mesa");
  // The mean colour of the table's left edge, away from the frame and the banner.
  Rect lado{{30, 250}, {200, 300}};
  auto media = [&](const gfx::Image& img) {
    Color m(0, 0, 0, 1);
    int n = 0;
    for (int y = int(lado.top()); y < int(lado.bottom()); y += 6)
      for (int x = int(lado.left()); x < int(lado.right()); x += 6, ++n) {
        Color c = img.get_pixel(x, y);
        m.r += c.r, m.g += c.g, m.b += c.b;
      }
    return Color(m.r / float(n), m.g / float(n), m.b / float(n), 1);
  };
  const Color fondo = media(mesa);
  struct Caso {
    bool won, draw;
    const char* nombre;
    std::function<bool(Color)> color_titulo;  // the lower tone of the stamped title
    std::function<bool(Color, Color)> velo;   // the veiled table (now, before)
  } casos[] = {
      {true, false, "victoria", [](Color c) { return c.b > c.r + 0.25f; },
       [](Color c, Color) { return c.b > c.r + 0.02f; }},
      {false, true, "empate", [](Color c) { return c.r > 0.6f && std::abs(c.r - c.b) < 0.2f; },
       [](Color c, Color f) { return std::abs(c.r - c.b) < 0.06f && c.r + c.g + c.b < f.r + f.g + f.b; }},
      {false, false, "derrota", [](Color c) { return c.r > c.b + 0.35f && c.r > c.g + 0.3f; },
       [](Color c, Color) { return c.r > c.b + 0.04f && c.r > c.g + 0.04f; }},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto* capa = cer->pantalla_final(c.won, c.draw, "leonhart", "Una partida de seis rondas.", "Rondas: 6",
                                     "Jugar otra vez", "+20 [img=26x26]assets/ui/aura.png[/img]");
    ASSERT_NE(capa, nullptr);
    durante(3.5);  // every piece has come in, the count-up is over
    auto img = foto(c.nombre);
    // The title stands in its own tones over the banner.
    auto* t = todos<match_fx::Titulo>(*capa).at(0);
    EXPECT_GT(parte(img, t->global_rect(), c.color_titulo), 0.04f) << "the title's tone";
    // The banner's band under the title.
    auto* banda = todos<match_fx::Estandarte>(*capa).at(0);
    const auto& D = match_fx::desenlace(c.won, c.draw);
    EXPECT_GT(parte(img, banda->global_rect(), [&](Color p) { return cerca(p, D.banda_arriba, 0.2f); }) +
                  parte(img, banda->global_rect(), [&](Color p) { return cerca(p, D.banda_abajo, 0.15f); }),
              0.1f)
        << "the band's colours";
    // The frame holds the champion's art: its middle is not the blurred table.
    auto* marco = todos<match_fx::MarcoAdalid>(*capa).at(0);
    Rect dentro = marco->global_rect();
    dentro = {dentro.center() - dentro.size * 0.2f, dentro.size * 0.4f};
    EXPECT_GT(cambio(mesa, img, dentro), 0.6f);
    // The table behind lies under the outcome's veil: the victory's blue glow, the draw's dimming,
    // the defeat's red.
    Color v = media(img);
    EXPECT_TRUE(c.velo(v, fondo)) << "the veil over the table: " << v.r << " " << v.g << " " << v.b;
    capa->queue_free();
    durante(0.1);
  }
  m.game = nullptr;
}

TEST_F(Fx2Render, TwoChampionsTalkWithTheirBubble) {
  auto& m = pantalla(false);
  auto* cer = dynamic_cast<Ceremonias*>(m.cere);
  ASSERT_NE(cer, nullptr);
  ASSERT_TRUE(cer->anima()) << "the dialogue shows while the effects are on";
  durante(0.3);
  auto antes = foto("antes_dialogo");
  platform::TaskScope tareas;
  bool fin = false;
  tareas.spawn([](Ceremonias& c, bool& fin) -> Task<void> {
    co_await c.dialogo("leonhart", "solarion", P::ORO, P::IMPETU);
    fin = true;
  }(*cer, fin));
  durante(1.3);  // risen, and the first line typed out
  auto img = foto("dialogo");
  auto globos = todos<match_fx::Globo>(*cer);
  ASSERT_EQ(globos.size(), 1u);
  ASSERT_TRUE(globos[0]->visible());
  EXPECT_FALSE(globos[0]->label->text().empty());
  // The bubble: cream paper with dark writing on it.
  Rect g = globos[0]->global_rect();
  Rect papel{g.pos + Vec2(8, 8), g.size - Vec2(16, 34)};
  EXPECT_GT(parte(img, papel, [](Color c) { return cerca(c, Color::hex("#f6efdc"), 0.08f); }), 0.4f);
  EXPECT_GT(parte(img, papel, [](Color c) { return c.r + c.g + c.b < 1.2f; }), 0.01f) << "the line's letters";
  // Both portraits drawn where the table was.
  auto retratos = todos<match_fx::Retrato>(*cer);
  ASSERT_EQ(retratos.size(), 2u);
  for (auto* r : retratos) {
    Vec2 c = r->global_position() + r->centro();
    Rect cara{c - Vec2(40, 40), {80, 80}};
    EXPECT_GT(cambio(antes, img, cara), 0.6f) << r->adalid;
  }
  // The skip button ends it.
  auto* saltar = buscar<ui::Button>(*cer, "Saltar");
  ASSERT_NE(saltar, nullptr);
  clic(*saltar);
  durante(0.8);
  EXPECT_TRUE(fin);
  EXPECT_TRUE(todos<match_fx::Globo>(*cer).empty());
}

// Where the living table covers the window its shader draws the ambience's light: the same frame is
// drawn that way, by the light's own layer over the table, and without the light; the first two
// agree to a level or two in every sampled pixel, by day, by night and between, with the drift at
// another moment, on a wider window whose table stands higher and on a narrower one, and the light
// shows.
TEST_F(Fx2Render, TheTableDrawsTheAmbienceLightAsItsLayerDid) {
  auto& m = pantalla();
  auto* amb = dynamic_cast<match_fx::Ambiente*>(m.ambiente);
  ASSERT_NE(amb, nullptr);
  ASSERT_NE(amb->luz(), nullptr);
  m.poner_fondo("bahia");
  ASSERT_TRUE(m.mesa_nueva);
  auto dibujar = [] {
    gfx::DrawList dl;
    ui::tree().draw(dl);
    win().invalidate();
    win().render(dl, Color(0, 0, 0, 1));
    auto img = win().capture();
    win().present();
    return img;
  };
  auto fundir = [&](bool si) {
    amb->fundir_luz = si;
    amb->mesa_cambiada();
  };
  struct Caso {
    const char* nombre;
    float dia;
    double luego;  // seconds played first: the drift and the bands' clocks move on
    Vec2 ventana;
  } casos[] = {{"day", 1, 0, {1600, 900}},
               {"night", 0, 0, {1600, 900}},
               {"dusk", 0.45f, 0, {1600, 900}},
               {"later", 1, 7.3, {1600, 900}},
               {"wider, at dusk", 0.3f, 0, {1600, 700}},
               {"narrower", 0.8f, 0, {1200, 900}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Played without the window's events, which would give the scene the window's size.
    ui::tree().set_viewport_size(c.ventana);
    amb->_aplicar(c.dia);
    for (int i = 0; i < int(std::lround((c.luego + 0.1) * 60)); ++i) Loop::get().step(1.0 / 60.0);
    ASSERT_TRUE(amb->luz_fundida());
    ASSERT_FALSE(amb->luz()->visible());
    auto fundida = dibujar();
    fundir(false);
    ASSERT_TRUE(amb->luz()->visible());
    auto capa = dibujar();
    amb->luz()->hide();
    auto sin_luz = dibujar();
    fundir(true);
    ASSERT_EQ(fundida.width(), capa.width());
    ASSERT_EQ(fundida.height(), capa.height());
    auto niveles = [](Color a, Color b) {
      return int(std::lround(255 * std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)})));
    };
    int lejos = 0, peor = 0, px = 0, py = 0, n = 0, con_luz = 0;
    for (int y = 0; y < int(c.ventana.y); y += 3)
      for (int x = 0; x < int(c.ventana.x); x += 3, ++n) {
        Color a = fundida.get_pixel(x, y);
        int d = niveles(a, capa.get_pixel(x, y));
        if (d > 2) ++lejos;
        if (d > peor) peor = d, px = x, py = y;
        if (niveles(a, sin_luz.get_pixel(x, y)) > 2) ++con_luz;
      }
    EXPECT_EQ(lejos, 0) << "most apart: " << peor << " levels at " << px << "," << py;
    EXPECT_GT(float(con_luz) / float(n), 0.8f) << "the light shows, far beyond that";
  }
}

TEST_F(Fx2Render, TheTutorialByMouseWithItsBoxToTheEnd) {
  match_fx::instalar();
  match::fabricas().dialogo_ink = [] { return std::make_unique<CajaEspia>(); };
  CajaEspia::nudos.clear();
  ui::register_scene("scenes/MainMenu", [] { return std::make_unique<MenuFalso>(); });
  Ajustes::efectos_completos = false;  // no transition wipes: the scene changes at once
  MainMenu::tutorial_mode = true;
  ui::tree().change_scene([] { return std::make_unique<match::Main>(); });
  cuadro();
  cuadro();
  auto* m = dynamic_cast<match::Main*>(ui::tree().current_scene());
  ASSERT_NE(m, nullptr);
  m->anim_speed = 0.05;
  auto en_pantalla = [&] { return ui::tree().current_scene() == m; };

  std::vector<std::string> vistos;  // the knots whose first line was photographed in the box
  bool eligio = false;
  int cuadros = 0;
  const int TOPE = 60 * 60 * 8;
  auto hecho = [&] {
    ++cuadros;
    return true;
  };
  while (cuadros < TOPE && en_pantalla() && hecho()) {
    CajaEspia* caja = CajaEspia::ultima;
    bool leyendo = caja && caja->panel && caja->panel->modulate.a > 0.95f;
    bool escrita = leyendo && !caja->_escribiendo && !caja->texto->text().empty() && caja->texto->visible_ratio >= 1;
    if (escrita && vistos.size() < CajaEspia::nudos.size()) {
      durante(0.3);  // the speaker's portrait has come in
      std::string nudo = CajaEspia::nudos[vistos.size()];
      auto img = foto("tutorial_" + nudo);
      Rect texto = caja->texto->global_rect(), nombre = caja->nombre->global_rect();
      EXPECT_GT(parte(img, texto, [](Color c) { return cerca(c, Color::hex("#f3ead8"), 0.15f); }), 0.005f)
          << nudo << ": the line's letters";
      EXPECT_GT(parte(img, nombre, [](Color c) { return c.r > 0.7f && c.g > 0.5f && c.b < 0.45f; }), 0.01f)
          << nudo << ": the speaker's name in gold";
      // The speaker's round portrait beside the box, drawn over the table.
      int retratos = 0;
      for (auto& [id, w] : caja->retratos)
        if (auto* r = w.get(); r && r->modulate.a > 0.9f && r->activo > 0.9f) {
          Vec2 c = r->global_position() + r->centro();
          Rect cara{c - Vec2(30, 30), {60, 60}};
          EXPECT_GT(parte(img, cara, [](Color p) { return !cerca(p, Color::hex("#120d18"), 0.1f); }), 0.6f)
              << nudo << ": " << id;
          ++retratos;
        }
      EXPECT_EQ(retratos, 1) << nudo;
      vistos.push_back(nudo);
      continue;
    }
    if (leyendo && caja->mouse_filter == ui::MouseFilter::Stop) {
      if (!caja->opciones.empty()) {
        durante(0.4);  // the choices fade in
        for (auto* b : caja->opciones)
          if (b->text().find(platform::tr("Volver al menú")) != std::string::npos) {
            clic(*b);
            eligio = true;
            break;
          }
        continue;
      }
      clic(caja->panel->global_rect().center());
      continue;
    }
    if (m->modal->visible()) {
      auto cs = a_la_vista<match::CardView>(*m->modal_box);
      auto bs = a_la_vista<ui::Button>(*m->modal_box);
      if (!cs.empty())
        clic(*cs.front());
      else if (!bs.empty())
        clic(*bs.front());
      else
        cuadro();
      continue;
    }
    auto resaltada = [](ui::Control* fila) -> match::CardView* {
      for (auto* v : a_la_vista<match::CardView>(*fila))
        if (v->opciones().highlight) return v;
      return nullptr;
    };
    if (m->mode == "action") {
      if (m->btn_attack->is_visible_in_tree() && !m->btn_attack->disabled)
        clic(*m->btn_attack);
      else if (auto* v = resaltada(m->my_hand_row))
        clic(*v);
      else if (m->boton_listo->estado_actual().label == "PASAR")
        clic(m->boton_listo->global_rect().center());
      else
        cuadro();
    } else if (m->mode == "select_attack") {
      if (m->boton_listo->estado_actual().activo)
        clic(m->boton_listo->global_rect().center());
      else if (auto* v = resaltada(m->my_field_row))
        clic(*v);
      else
        cuadro();
    } else if (m->mode == "defend") {
      // The lesson's defence: the strongest of the field into the attacker's zone, then ready.
      auto propias = a_la_vista<match::CardView>(*m->my_field_row);
      if (!propias.empty() && !m->defensa_atacantes.empty()) {
        int z = m->_zona_de(m->defensa_atacantes.front());
        arrastrar(propias.front()->global_rect().center(), m->brillos.at("zona" + std::to_string(z))->global_rect().center());
      }
      clic(m->boton_listo->global_rect().center());
    } else {
      cuadro();
    }
  }
  ASSERT_NE(dynamic_cast<MenuFalso*>(ui::tree().current_scene()), nullptr)
      << "the tutorial ends on the main menu within " << TOPE << " steps; knots: " << ::testing::PrintToString(CajaEspia::nudos);
  EXPECT_TRUE(eligio) << "the closing choice was taken in the box";
  EXPECT_EQ(vistos, CajaEspia::nudos) << "every knot played was seen in the box";
  ASSERT_GE(CajaEspia::nudos.size(), 2u);
  EXPECT_EQ(CajaEspia::nudos.front(), "intro");
  EXPECT_EQ(CajaEspia::nudos.back(), "fin");
  for (const char* paso : {"r1_ealdred", "r2_atacar", "r3_granvar", "r4_dominio", "r4_kael"})
    EXPECT_NE(std::find(CajaEspia::nudos.begin(), CajaEspia::nudos.end(), paso), CajaEspia::nudos.end()) << paso;
  std::printf("[tutorial con caja] %d pasos, nudos: %s\n", cuadros, ::testing::PrintToString(CajaEspia::nudos).c_str());
  MainMenu::tutorial_mode = false;
}

}  // namespace
}  // namespace fx2
