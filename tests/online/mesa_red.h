// The table of an online match played by pointer under a private X server: a window of its own,
// frames as the program runs them, clicks and drags through the window's event queue, and one
// answer at a time to what the table asks. The game server program runs beside it on loopback.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../menus/fixture.h"
#include "../menus/proceso.h"
#include "match/card_view.h"
#include "match/main_screen.h"
#include "match/online.h"
#include "match_fx/instalar.h"
#include "platform/net/websocket.h"
#include "platform/ui/virtual_display.h"
#include "screens_red/registro.h"

namespace mesa_red {

namespace ui = platform::ui;
using match::CardView;
using match::Main;
using platform::Json;
using platform::gfx::Vec2;
using ui::MouseButton;

inline int puerto_libre() {
  platform::net::WsListener l;
  if (!l.listen(0, {}, "127.0.0.1")) return 0;
  return l.port();
}

class MesaRed : public MenusTest {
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

  // The game server program on a free loopback port, its data in this test's folder, once it
  // listens; null when it does not start.
  std::unique_ptr<pruebas::Proceso> servidor(int& puerto, std::vector<std::string> args = {}) {
    puerto = puerto_libre();
    if (puerto <= 0) return nullptr;
    fs::create_directories(base_ / "servidor");
    args.insert(args.begin(), {"--servidor", "--puerto", std::to_string(puerto)});
    auto srv = std::make_unique<pruebas::Proceso>(LMR_LUMAREST, args,
                                                  std::vector<std::string>{"LUMAREST_DATOS=" + (base_ / "servidor").string()});
    if (!srv->vivo() ||
        srv->esperar_linea([](const std::string& l) { return l.find("escuchando") != std::string::npos; }, 30).empty())
      return nullptr;
    return srv;
  }
  // Plays the open match screen by pointer until its end screen (or, watching, the end dialog)
  // shows or `minutos` pass.
  void jugar_hasta_el_final(Main& m, int minutos, const std::function<bool()>& fin) {
    const auto tope = std::chrono::steady_clock::now() + std::chrono::minutes(minutos);
    while (!fin() && std::chrono::steady_clock::now() < tope)
      if (!decidir(m)) cuadro();
  }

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

  static inline ui::VirtualWindow* vw_ = nullptr;
  int respuestas_ = 0;
  int cuadros_ = 0;
};

}  // namespace mesa_red
