// A quick match from the main menu against the game server's own rival, with the real server
// program on loopback: JUGAR opens the search, the server pairs the player with its bot, the
// match screen plays it under a private X server through the window's event queue (pointer moves
// and presses on what the table shows) to the server's end, and the end screen leads back to the
// menu. This is the client's whole online loop as a player meets it.
#include <gtest/gtest.h>

#include "../menus/fixture.h"
#include "../menus/proceso.h"
#include "match/card_view.h"
#include "match/main_screen.h"
#include "match/online.h"
#include "match_fx/instalar.h"
#include "menus/main_menu.h"
#include "platform/net/websocket.h"
#include "platform/ui/virtual_display.h"
#include "screens_red/pantalla_busqueda.h"
#include "screens_red/registro.h"

namespace {

namespace ui = platform::ui;
using match::CardView;
using match::Main;
using platform::Json;
using platform::gfx::Vec2;
using ui::MouseButton;

int puerto_libre() {
  platform::net::WsListener l;
  if (!l.listen(0, {}, "127.0.0.1")) return 0;
  return l.port();
}

class Rapida : public MenusTest {
 protected:
  static void SetUpTestSuite() {
    match_fx::instalar();
    // The ceremonies, reactions and the tutorial's box have mouse-driven runs of their own; here
    // the table's own dialogs answer.
    auto& f = match::fabricas();
    f.ceremonias = nullptr;
    f.reacciones = nullptr;
    f.dialogo_ink = nullptr;
    if (!ui::VirtualDisplay::available()) return;
    vw_ = new ui::VirtualWindow(ui::open_virtual_window(1600, 900));
  }
  static void TearDownTestSuite() {
    match::fabricas() = {};
    ui::SceneTree::reset();
    delete vw_;
    vw_ = nullptr;
  }
  void SetUp() override {
    if (!ui::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(vw_ && vw_->window) << (vw_ ? vw_->error : "");
    MenusTest::SetUp();
    platform::features::force("headless", false);
    ui::SceneTree::get().set_viewport_size(win().size());
    pantallas_red::registrar();
    Ajustes::efectos_completos = false;  // no wipes: scenes change at once
  }
  void TearDown() override {
    if (!vw_) return;
    MenusTest::TearDown();
  }
  static ui::Window& win() { return *vw_->window; }

  // One frame as the program runs it, with a moment of real time for the server's frames. A frame
  // of the table's logic costs about a millisecond, a drawing of it tens on the software renderer
  // of a shared machine: the table is drawn every sixteenth frame, which still draws every stage of
  // the match, while the pointer meets what the logic lays out.
  void cuadro() {
    win().poll_events();
    platform::Loop::get().step(1.0 / 60.0);
    if (++cuadros_ % 16 == 0) win().draw_frame();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  bool hasta_cuadros(const std::function<bool()>& cond, double segundos) {
    auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
    while (!cond()) {
      if (std::chrono::steady_clock::now() > fin) return false;
      cuadro();
    }
    return true;
  }
  void clic(Vec2 p) {
    win().push_mouse_motion(p);
    cuadro();
    win().push_mouse_button(p, MouseButton::Left, true);
    cuadro();
    win().push_mouse_button(p, MouseButton::Left, false);
    cuadro();
  }
  void clic(const ui::Control& c) { clic(c.global_rect().center()); }
  void arrastrar(Vec2 de, Vec2 a) {
    win().push_mouse_motion(de);
    cuadro();
    win().push_mouse_button(de, MouseButton::Left, true);
    cuadro();
    for (int i = 1; i <= 6; ++i) {
      win().push_mouse_motion(de + (a - de) * (float(i) / 6.f));
      cuadro();
    }
    win().push_mouse_button(a, MouseButton::Left, false);
    cuadro();
  }

  static void reunir(const ui::Node& n, std::vector<ui::Button*>& bs, std::vector<CardView*>& cs) {
    for (auto& ch : n.children()) {
      if (ch->is_queued_for_deletion()) continue;
      if (auto* b = dynamic_cast<ui::Button*>(ch.get()); b && b->is_visible_in_tree() && !b->disabled) bs.push_back(b);
      if (auto* v = dynamic_cast<CardView*>(ch.get()); v && v->is_visible_in_tree()) cs.push_back(v);
      reunir(*ch, bs, cs);
    }
  }
  static std::vector<CardView*> en_fila(const ui::Control* fila) {
    std::vector<ui::Button*> bs;
    std::vector<CardView*> cs;
    if (fila) reunir(*fila, bs, cs);
    return cs;
  }
  // One answer to what the table asks, by pointer: the dialog's first button or card, the first
  // card the table lights in the hand, else an attack dragged onto a zone, no defenders, the first
  // target of a challenge, READY otherwise. False when the table asks nothing.
  bool decidir(Main& m) {
    if (m.modal && m.modal->visible()) {
      std::vector<ui::Button*> bs;
      std::vector<CardView*> cs;
      reunir(*m.modal_box, bs, cs);
      if (!bs.empty())
        clic(*bs.front());
      else if (!cs.empty())
        clic(*cs.front());
      else
        return false;
      ++respuestas_;
      return true;
    }
    if (!m.red_pidiendo) return false;
    Vec2 listo = m.boton_listo->global_rect().center();
    if (m.mode == "action") {
      for (CardView* v : en_fila(m.my_hand_row))
        if (v->opciones().highlight) {
          clic(*v);
          ++respuestas_;
          return true;
        }
      // Nothing to play: an attack, dragging a unit that may attack onto a zone.
      for (CardView* v : en_fila(m.my_field_row))
        if (v->opciones().drag) {
          arrastrar(v->global_rect().center(), m.brillos.at("zona0")->global_rect().center());
          ++respuestas_;
          return true;
        }
    } else if (m.mode == "desafio") {
      for (auto* fila : {static_cast<ui::Control*>(m.opp_field_row), static_cast<ui::Control*>(m.my_field_row)})
        for (CardView* v : en_fila(fila))
          if (v->opciones().objetivo) {
            clic(*v);
            ++respuestas_;
            return true;
          }
      if (!m.desafio_omitible) return false;
    } else if (m.mode != "select_attack" && m.mode != "defend") {
      return false;
    }
    clic(listo);
    ++respuestas_;
    return true;
  }

  static ui::VirtualWindow* vw_;
  int respuestas_ = 0;
  int cuadros_ = 0;
};
ui::VirtualWindow* Rapida::vw_ = nullptr;

TEST_F(Rapida, JugarFindsTheServersBotAndTheMatchIsPlayedToItsEndAndBackToTheMenu) {
  int puerto = puerto_libre();
  ASSERT_GT(puerto, 0);
  fs::create_directories(base_ / "servidor");
  pruebas::Proceso srv(LMR_LUMAREST, {"--servidor", "--puerto", std::to_string(puerto), "--espera-bot", "0"},
                       {"LUMAREST_DATOS=" + (base_ / "servidor").string()});
  ASSERT_TRUE(srv.vivo());
  ASSERT_NE(srv.esperar_linea([](const std::string& l) { return l.find("escuchando") != std::string::npos; }, 30), "");
  Perfil::s("red_servidor", "127.0.0.1:" + std::to_string(puerto));
  Perfil::s("nombre", "Ana");

  ui::tree().change_scene_to(menus::ESCENA_MENU);
  cuadro();
  auto* menu = dynamic_cast<menus::MenuPrincipal*>(ui::tree().current_scene());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->_modo_actual(), "rapida");
  ASSERT_TRUE(hasta_cuadros([&] { return menu->boton_jugar && menu->boton_jugar->is_visible_in_tree(); }, 10));
  clic(*menu->boton_jugar);

  // The search screen, then the versus view and its count, then the match screen.
  ASSERT_TRUE(hasta_cuadros([&] { return menu->pantalla_abierta.get() != nullptr; }, 10));
  auto* busqueda = dynamic_cast<pantallas_red::PantallaBusqueda*>(menu->pantalla_abierta.get());
  ASSERT_NE(busqueda, nullptr);
  EXPECT_TRUE(busqueda->modo_red);
  ASSERT_TRUE(hasta_cuadros([&] { return dynamic_cast<Main*>(ui::tree().current_scene()) != nullptr; }, 60))
      << "the server pairs the search with its bot";
  auto line_emparejados = srv.esperar_linea(
      [](const std::string& l) { return l.find("Emparejados") != std::string::npos; }, 5);
  EXPECT_NE(line_emparejados.find("rival del juego"), std::string::npos) << line_emparejados;
  Main* m = dynamic_cast<Main*>(ui::tree().current_scene());
  ASSERT_TRUE(m->en_red);
  m->anim_speed = 0.06;

  const auto tope = std::chrono::steady_clock::now() + std::chrono::minutes(12);
  while (!m->_final.get() && std::chrono::steady_clock::now() < tope)
    if (!decidir(*m)) cuadro();
  ASSERT_TRUE(m->_final.get()) << "the match reaches its end screen";
  EXPECT_GT(respuestas_, 3);
  ASSERT_EQ(m->game->players.size(), 2u);
  EXPECT_NE(m->game->players[1].nombre, "");
  EXPECT_GE(m->game->winner, 0) << "the display copy holds the server's final state";
  std::string fin = srv.esperar_linea([](const std::string& l) { return l.find("termin") != std::string::npos; }, 5);
  std::printf("[partida rápida en línea] ganador %d, %d rondas, %d respuestas; %s\n", m->game->winner,
              m->game->round_num, respuestas_, fin.c_str());

  // "Menú principal" goes back to the menu.
  std::vector<ui::Button*> bs;
  std::vector<CardView*> cs;
  reunir(*m->_final.get(), bs, cs);
  ui::Button* volver = nullptr;
  for (auto* b : bs)
    if (b->text() == platform::tr("Menú principal")) volver = b;
  ASSERT_NE(volver, nullptr);
  for (int i = 0; i < 30; ++i) cuadro();
  clic(*volver);
  EXPECT_TRUE(hasta_cuadros([] { return dynamic_cast<menus::MenuPrincipal*>(ui::tree().current_scene()) != nullptr; }, 10));
}

}  // namespace
