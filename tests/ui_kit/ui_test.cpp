#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/core/options.h"
#include "platform/gfx/damage.h"
#include "platform/ui/containers.h"
#include "platform/ui/tree.h"
#include "ui_kit/ui.h"
#include "ui_kit/vfx_ui.h"
#include "fixture.h"

using namespace platform;
using namespace platform::gfx;
using namespace platform::ui;

using Widgets = KitFixture;

// Slow motion steps on the kit's clock: the frames between two steps draw exactly what the last
// one drew (so a frame drawn in part redraws nothing there), whether or not the tree plays the
// widget back from its last recording, while over two seconds it still moves on every step; what
// does not move never changes. The orbiting gems of a founder's avatar and the turning fan of light
// step on the same frames.
TEST_F(Widgets, SlowMotionChangesOnlyOnTheKitsSteps) {
  struct Caso {
    const char* que;
    std::function<Control&(Node&)> poner;
    bool grabacion;                // the tree's draw cache
    bool mueve;                    // changes on every step
  };
  auto avatar = [](const char* marco) {
    return [marco](Node& raiz) -> Control& {
      auto& av = raiz.add<UI::Avatar>();
      av.marco = marco;
      av.set_rect({{100, 100}, {76, 76}});
      return av;
    };
  };
  auto abanico = [](Node& raiz) -> Control& {
    auto& a = raiz.add<vfx_ui::Abanico>();
    a.set_position({400, 300});
    a.radio = 220;
    return a;
  };
  const double segundos = 2;
  const int pasos = static_cast<int>(segundos / pasos::PASO);
  for (const Caso& caso : {Caso{"founder's avatar", avatar("fundador"), true, true},
                           Caso{"founder's avatar", avatar("fundador"), false, true},
                           Caso{"plain avatar", avatar("clasico"), true, false},
                           Caso{"fan of light", abanico, true, true}, Caso{"fan of light", abanico, false, true}}) {
    SCOPED_TRACE(std::string(caso.que) + (caso.grabacion ? " played back" : " drawn"));
    SceneTree::reset();
    tree().draw_cache_enabled = caso.grabacion;
    caso.poner(tree().root());
    FrameDiff diff;
    FrameDiff::Inputs in;
    in.stamp = [](const Texture& t) { return t.revision(); };
    int cambios = 0, repetidos = 0, fuera_de_paso = 0;
    std::int64_t paso = pasos::paso();
    for (int i = 0; i <= 60 * segundos; ++i) {
      frame();
      DrawList dl;
      tree().draw(dl);
      bool cambio = !diff.compare(dl, 1600, 900, in).empty();
      bool nuevo_paso = pasos::paso() != paso;
      paso = pasos::paso();
      if (i == 0) continue;
      cambios += cambio;
      fuera_de_paso += cambio && !nuevo_paso;
      repetidos += !cambio && tree().replayed_controls() > 0;
    }
    EXPECT_EQ(fuera_de_paso, 0) << "changed between two steps";
    if (caso.mueve) {
      EXPECT_GE(cambios, pasos - 1);
    } else {
      EXPECT_EQ(cambios, 0);
    }
    if (caso.grabacion) EXPECT_EQ(repetidos, static_cast<int>(60 * segundos) - cambios);
  }
}

TEST_F(Widgets, FontsFollowTheKindAndSize) {
  struct Caso {
    const char* fuente;
    int tam;
    FontPtr esperado;
  } casos[] = {{"numero", 16, P::negra()},       {"deco", 14, P::titulo_chico()}, {"deco", 15, P::deco()},
               {"titulo", 14, P::titulo_chico()}, {"titulo", 36, P::titulo()},    {"texto", 16, P::texto()},
               {"otra", 16, P::texto()}};
  for (auto& c : casos) {
    UI::Etiqueta e("x", c.tam, P::CREMA, c.fuente);
    EXPECT_EQ(e.font, c.esperado) << c.fuente << " " << c.tam;
    EXPECT_EQ(e.outline_size, 3);
  }
  EXPECT_NE(UI::Etiqueta("x", 16, P::CREMA, "numero").font, P::numero());
  EXPECT_EQ(UI::Boton("Jugar", false, 14).font, P::titulo_chico());
  EXPECT_EQ(UI::Boton("Jugar").font, P::titulo());
}

TEST_F(Widgets, ButtonsColourTheirTextByStateAndClickOnPress) {
  sonido_listo();
  auto& root = tree().root();
  auto& normal = root.add<UI::Boton>("Jugar");
  auto& oro = root.add<UI::Boton>("Comprar", true);
  oro.set_position({0, 100});
  frame();
  ASSERT_GT(normal.size().x, 0);
  auto centro = [](Control& c) { return c.global_rect().center(); };
  tree().input(InputEvent::mouse_motion(centro(normal)));
  EXPECT_EQ(normal.draw_state(), Button::State::Hover);
  EXPECT_EQ(*normal.font_hover_color, P::ORO);
  EXPECT_EQ(*normal.font_color, P::CREMA);
  EXPECT_EQ(*oro.font_hover_color, P::NOCHE);
  EXPECT_EQ(oro.style_hover->bg, P::ORO);
  EXPECT_EQ(normal.font_disabled_color->a, 0.35f);

  // The click sounds when the button goes down, before the press is confirmed on release.
  double antes = Sonido::since("ui_click");
  bool pulsado = false;
  normal.pressed.connect([&] { pulsado = true; });
  press(centro(normal));
  EXPECT_LT(Sonido::since("ui_click"), antes);
  EXPECT_FALSE(pulsado);
  release(centro(normal));
  EXPECT_TRUE(pulsado);
}

TEST_F(Widgets, AuraTagsRoundDown) {
  EXPECT_EQ(UI::bb_aura(20), "[img=26x26]assets/ui/aura.png[/img]");
  EXPECT_EQ(UI::bb_aura(22), "[img=28x28]assets/ui/aura.png[/img]");
  UI::Auras a("120");
  EXPECT_EQ(a.etiqueta().text(), "120");
  EXPECT_EQ(a.child(0), &a.etiqueta());
  EXPECT_FLOAT_EQ(static_cast<Control*>(a.child(1))->custom_minimum_size.x, 1.35f * 16);
}

TEST_F(Widgets, ScreenFrameMarginsAndStructure) {
  struct Caso {
    bool telefono;
    Vec2 pedido, usado;
  } casos[] = {{true, {260, 60}, {14, 10}}, {true, {8, 6}, {8, 6}}, {false, {260, 60}, {260, 60}}};
  for (auto& c : casos) {
    features::force("mobile", c.telefono);
    EXPECT_EQ(UI::margen_pantalla(c.pedido), c.usado);
  }
  features::force("mobile", false);

  auto& root = tree().root();
  root.set_anchors_preset(Preset::FullRect);
  int detras = 0;
  auto& fondo = root.add<Button>("detrás");
  fondo.set_anchors_preset(Preset::FullRect);
  fondo.pressed.connect([&] { ++detras; });
  auto p = UI::pantalla(root, "Ajustes");
  ASSERT_TRUE(p.raiz && p.cuerpo && p.cerrar);
  EXPECT_EQ(p.raiz->head->child(0), p.raiz->titulo);
  EXPECT_EQ(p.raiz->head->child(p.raiz->head->child_count() - 1), p.cerrar);
  EXPECT_TRUE(p.raiz->titulo->uppercase);
  EXPECT_EQ(p.raiz->modulate.a, 0.f);
  run_for(0.25);
  EXPECT_EQ(p.raiz->modulate.a, 1.f);
  EXPECT_EQ(p.raiz->panel->global_rect(), (Rect{{40, 30}, {1600 - 80, 900 - 60}}));
  EXPECT_GT(p.cuerpo->size().y, 500);
  press({10, 10});  // on the veil, outside the panel: nothing behind the frame hears it
  release({10, 10});
  EXPECT_EQ(detras, 0);
  // The frame does not close itself.
  press(p.cerrar->global_rect().center());
  release(p.cerrar->global_rect().center());
  frame();
  EXPECT_TRUE(Weak<Node>(p.raiz).valid());
}

// Escape presses the close button of the last screen opened only; while that button is off the
// screen stays and the one below does not close in its place.
TEST_F(Widgets, EscapeClosesTheLastScreenOpenedFirst) {
  auto& root = tree().root();
  root.set_anchors_preset(Preset::FullRect);
  auto abajo = UI::pantalla(root, "Abajo");
  auto arriba = UI::pantalla(root, "Arriba");
  int cierres_abajo = 0, cierres_arriba = 0;
  abajo.cerrar->pressed.connect([&, r = abajo.raiz] { ++cierres_abajo, r->queue_free(); });
  arriba.cerrar->pressed.connect([&, r = arriba.raiz] { ++cierres_arriba, r->queue_free(); });
  Weak<Node> w_abajo(abajo.raiz), w_arriba(arriba.raiz);
  auto escape = [] {
    tree().input(InputEvent::key_event(Key::Escape, true));
    tree().input(InputEvent::key_event(Key::Escape, false));
    frame();
  };
  arriba.cerrar->disabled = true;
  escape();
  EXPECT_EQ(cierres_arriba + cierres_abajo, 0) << "a close button turned off is not pressed, nor the one below";
  EXPECT_TRUE(w_arriba.valid());
  arriba.cerrar->disabled = false;
  escape();
  EXPECT_EQ(cierres_arriba, 1);
  EXPECT_EQ(cierres_abajo, 0) << "one Escape, one screen";
  EXPECT_FALSE(w_arriba.valid());
  EXPECT_TRUE(w_abajo.valid());
  escape();
  EXPECT_EQ(cierres_abajo, 1);
  EXPECT_FALSE(w_abajo.valid());
  escape();  // nothing left open
  EXPECT_EQ(cierres_arriba + cierres_abajo, 2);
}

TEST_F(Widgets, ToastTimelineAndPlace) {
  auto& root = tree().root();
  root.set_anchors_preset(Preset::FullRect);
  Weak<UI::Aviso> a(&UI::aviso(root, "Guardado"));
  frame(2);
  Rect r = a->global_rect();
  EXPECT_NEAR(r.center().x, 800, 1);
  EXPECT_NEAR(r.top(), 900 - 120, 0.5);
  run_for(0.2);
  EXPECT_NEAR(a->modulate.a, 1.f, 0.02);
  run_for(1.85);
  ASSERT_TRUE(a.valid());
  EXPECT_NEAR(a->modulate.a, 1.f, 0.02);
  run_for(0.55);  // 2.55 s in all, give or take the frame that placed it
  EXPECT_FALSE(a.valid());
}

TEST_F(Widgets, ToastsShownTogetherStackInsteadOfOverlapping) {
  auto& root = tree().root();
  root.set_anchors_preset(Preset::FullRect);
  std::vector<Weak<UI::Aviso>> v;
  for (const char* t : {"Uno", "Dos, más largo que el primero", "Tres"}) v.emplace_back(&UI::aviso(root, t));
  frame(2);
  for (std::size_t i = 0; i < v.size(); ++i)
    for (std::size_t j = i + 1; j < v.size(); ++j)
      EXPECT_FALSE(v[i]->global_rect().intersects(v[j]->global_rect())) << i << " " << j;
  EXPECT_NEAR(v[0]->global_rect().top(), 780, 0.5);  // the first keeps its place
  EXPECT_LT(v[1]->global_rect().bottom(), v[0]->global_rect().top());
  // Each still runs its own life.
  run_for(2.6);
  for (auto& w : v) EXPECT_FALSE(w.valid());
  // Once they are gone the next one takes the first place again.
  Weak<UI::Aviso> otro(&UI::aviso(root, "Cuatro"));
  frame(2);
  EXPECT_NEAR(otro->global_rect().top(), 780, 0.5);
}

TEST_F(Widgets, GiftToastsEnterInTurnAndStack) {
  sonido_listo();
  auto& root = tree().root();
  root.set_anchors_preset(Preset::FullRect);
  Json regalo = {{"carta", "leonhart"}, {"version", "e"}, {"nota", 9.5}, {"para", "Lyra"}, {"fecha", "hoy"}};
  std::vector<Weak<UI::AvisoRegalo>> v;
  for (int i = 0; i < 3; ++i) v.emplace_back(&UI::aviso_regalo(root, regalo, i));
  frame(2);
  float h = v[0]->size().y;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i]->position().y, 90 + i * (h + 12), 0.5);
  EXPECT_NEAR(v[2]->position().x, 1620, 0.5);  // waiting beyond the right edge
  // The first chimes and slides at once; the others follow 0.35 s apart.
  EXPECT_LT(Sonido::since("chime"), 0.1);
  run_for(0.2);
  EXPECT_LT(v[0]->position().x, 1600);
  EXPECT_NEAR(v[1]->position().x, 1620, 0.5);
  run_for(0.3);
  EXPECT_LT(Sonido::since("chime"), 0.2);
  run_for(0.5);
  EXPECT_NEAR(v[0]->global_rect().right(), 1600 - 24, 0.5);
  run_for(0.5);
  EXPECT_NEAR(v[2]->global_rect().right(), 1600 - 24, 0.5);
  run_for(8.5);
  for (auto& w : v) EXPECT_FALSE(w.valid());
}

TEST_F(Widgets, GiftToastsOfUnequalHeightDoNotOverlap) {
  auto& root = tree().root();
  root.set_anchors_preset(Preset::FullRect);
  Json corto = {{"carta", "x"}, {"para", "A"}};
  Json largo = {{"carta", "x"}, {"para", std::string(300, 'n') + " " + std::string(200, 'm')}};
  Weak<UI::AvisoRegalo> a(&UI::aviso_regalo(root, largo, 0));
  Weak<UI::AvisoRegalo> b(&UI::aviso_regalo(root, corto, 1));
  frame(2);
  ASSERT_GT(a->size().y, b->size().y);
  EXPECT_NEAR(a->position().y, 90, 0.5);
  EXPECT_GE(b->position().y, a->global_rect().bottom() + 12 - 0.5);
}

TEST_F(Widgets, ClickedGiftToastGoesAtOnceAndPlaysNothingMore) {
  sonido_listo();
  auto& root = tree().root();
  root.set_anchors_preset(Preset::FullRect);
  Weak<UI::AvisoRegalo> a(&UI::aviso_regalo(root, Json::object(), 1));
  frame(2);
  run_for(0.5);  // sliding in
  ASSERT_LT(a->global_rect().left(), 1600);
  double chime = Sonido::since("chime");
  press(a->global_rect().center(), MouseButton::Right);
  frame();
  EXPECT_FALSE(a.valid());
  run_for(1);
  EXPECT_GT(Sonido::since("chime"), chime);
}

// The kit's widgets that draw only from their fields (button, label, aura icon, ornate panel,
// separator) are played back from their last recording when nothing they draw from changed, and
// recorded again after any change that shows: the list then equals a fresh recording.
TEST_F(Widgets, KitWidgetsPlayedBackDrawAsFreshlyRecorded) {
  auto record = [](bool cached) {
    tree().draw_cache_enabled = cached;
    DrawList dl;
    tree().draw(dl);
    tree().draw_cache_enabled = true;
    return dl;
  };
  auto same = [](const DrawList& a, const DrawList& b) {
    return a.vertices().size() == b.vertices().size() && a.indices() == b.indices() &&
           std::memcmp(a.vertices().data(), b.vertices().data(), a.vertices().size() * sizeof(Vertex)) == 0;
  };
  struct Kit {
    UI::PanelOrnado* panel;
    UI::Boton* boton;
    UI::Etiqueta* etiqueta;
    UI::IconoAura* icono;
    UI::Separador* separador;
  };
  struct Caso {
    const char* que;
    std::function<void(Kit&)> cambio;
  };
  const Caso casos[] = {
      {"nothing", nullptr},
      {"button text", [](Kit& k) { k.boton->set_text("Salir"); }},
      {"button hover", [](Kit& k) { tree().input(InputEvent::mouse_motion(k.boton->global_rect().center())); }},
      {"button disabled", [](Kit& k) { k.boton->set_disabled(true); }},
      {"label text", [](Kit& k) { k.etiqueta->set_text("Marea baja"); }},
      {"label colour", [](Kit& k) { k.etiqueta->color = P::CIAN; }},
      {"icon flipped", [](Kit& k) { k.icono->flip_h = true; }},
      {"panel style", [](Kit& k) { k.panel->style.bg = Color(0.3f, 0.1f, 0.1f, 1); }},
      {"separator wider", [](Kit& k) { k.separador->set_custom_minimum_size({400, 0}); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    TearDown();
    SetUp();
    Kit k;
    k.panel = &tree().root().add<UI::PanelOrnado>();
    k.panel->style.bg = Color(0.1f, 0.1f, 0.2f, 1);
    k.panel->style.set_content_margin(20);
    auto& col = k.panel->add<VBoxContainer>();
    k.boton = &col.add<UI::Boton>("Jugar");
    k.etiqueta = &col.add<UI::Etiqueta>("Marea alta", 20);
    k.etiqueta->set_custom_minimum_size({240, 0});  // a new text keeps the size: only the key sees it
    k.icono = &col.add<UI::IconoAura>(22);
    k.separador = &col.add<UI::Separador>();
    frame();
    DrawList antes = record(true);
    if (c.cambio) {
      c.cambio(k);
      frame();
    }
    DrawList guardada = record(true);
    if (!c.cambio) EXPECT_EQ(tree().replayed_controls(), 5);
    if (c.cambio) EXPECT_FALSE(same(antes, guardada)) << "the change shows nowhere: the case tests nothing";
    EXPECT_TRUE(same(guardada, record(false)));
  }
}
