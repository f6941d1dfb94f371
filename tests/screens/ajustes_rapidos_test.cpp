// The match table's quick settings: where the gear and its panel stand and slide, what each row
// writes and keeps, the surrender and the controls table it opens, and the controls table itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../match/fixture.h"
#include "arbol.h"
#include "match/capas.h"
#include "match/main_screen.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/widgets.h"
#include "screens/ajustes_rapidos.h"
#include "screens/controles.h"
#include "screens/instalar.h"
#include "ui_kit/ui.h"

namespace {

namespace ui = platform::ui;
using arbol::todos;
using gfx::Rect;
using gfx::Vec2;
using screens::AjustesRapidos;

// Replaces the table's own start with preparar() alone, so the screen is built without the rest of
// what ready() would do.
class Quieta : public match::Main {
 public:
  void ready() override { preparar(); }
};


// Sends motion, press and release at one point, in the order a real mouse gives them, so the tree
// knows what is under the pointer before the press.
void clic(Vec2 p) {
  ui::tree().input(ui::InputEvent::mouse_motion(p));
  ui::tree().input(ui::InputEvent::mouse_button(p, ui::MouseButton::Left, true));
  ui::tree().input(ui::InputEvent::mouse_button(p, ui::MouseButton::Left, false));
}
// The centre is taken at the moment of the call, so a sliding control must have come to rest
// first; that is why the tests run 30 frames before clicking.
void clic(const ui::Control& c) { clic(c.global_rect().center()); }

class AjustesRapidosTest : public MesaTest {
 protected:
  AjustesRapidos* a = nullptr;
  int rendiciones = 0;
  void SetUp() override {
    MesaTest::SetUp();
    Ajustes::cargar();
  }
  // The factories are global and one test installs them. They are emptied here so that the next
  // test doesn't build its table with them.
  void TearDown() override {
    match::fabricas() = {};
    MesaTest::TearDown();
  }
  // Adds the settings to the tree, which owns them; a only points at the latest. With false the
  // surrender callback is an empty function. The two frames let the layout settle before anything
  // is measured.
  AjustesRapidos& crear(bool con_rendirse = true) {
    std::function<void()> r;
    if (con_rendirse) r = [this] { ++rendiciones; };
    a = &ui::tree().root().add<AjustesRapidos>(r);
    frame(2);
    return *a;
  }
  // alternar() is a toggle, so the state is checked first: calling it on an open panel would close
  // it.
  void abrir() {
    if (!a->abierto) a->alternar();
    frame(30);
  }
  Vec2 V() const { return ui::tree().viewport_size(); }
  // Expected places are worked out from the panel's own minimum size, so they still hold when its
  // rows change.
  Vec2 m() const { return a->panel->combined_minimum_size(); }
};

TEST_F(AjustesRapidosTest, GearAndPanelStandWhereTheGearIsFixed) {
  crear();
  struct Caso {
    const char* que;
    Vec2 fija;
  };
  // A negative x means that no place was fixed. The high one leaves too little room above the gear
  // for the panel, which brings in the 10 px limit.
  const Caso casos[] = {{"not fixed", {-1, -1}}, {"left half, low", {172, 760}}, {"left half, high", {172, 120}},
                        {"right half", {1400, 600}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    // Each case starts closed, so that _ubicar() sets the waiting place and the slide begins from
    // there.
    if (a->abierto) a->alternar();
    frame(30);
    a->pos_fija = c.fija;
    a->_ubicar();
    bool fija = c.fija.x >= 0;
    bool derecha = fija && c.fija.x > V().x / 2;
    Vec2 boton = fija ? c.fija : Vec2(6, V().y / 2 - 29);
    EXPECT_EQ(a->boton->position(), boton);
    // The panel waits 20 px beyond the edge on the gear's side: on the left its right edge is at
    // -20, on the right its left edge is 20 past the viewport.
    float cerrado = derecha ? V().x + 20 : -m().x - 20;
    EXPECT_FLOAT_EQ(a->panel->position().x, cerrado) << "waiting off the screen";
    EXPECT_FALSE(a->panel->visible());
    a->alternar();
    frame(30);
    // For a gear at {172, 760} the panel starts at x = 166 and ends at y = 748, above it. For
    // {1400, 600} it stands to the left, with its right edge at 1388 and its bottom at 658.
    float x = !fija ? 72 : derecha ? c.fija.x - m().x - 12 : c.fija.x - 6;
    float y = !fija ? V().y / 2 - m().y / 2 : derecha ? c.fija.y + 58 - m().y : c.fija.y - m().y - 12;
    EXPECT_FLOAT_EQ(a->panel->position().x, x);
    // With the gear at y = 120 the formula gives 108 minus the panel's height, so any panel taller
    // than 98 px is held at 10.
    EXPECT_FLOAT_EQ(a->panel->position().y, std::max(10.f, y)) << "never above 10 px from the top";
    EXPECT_TRUE(a->panel->visible());
    EXPECT_FLOAT_EQ(a->panel->modulate.a, 1.f);
  }
}

TEST_F(AjustesRapidosTest, PressesElsewhereCloseThePanelAndTheGearTogglesIt) {
  crear();
  a->pos_fija = {172, 760};
  a->_ubicar();
  clic(*a->boton);
  frame(30);
  ASSERT_TRUE(a->abierto);
  // A press on the panel itself keeps it open.
  clic(a->panel->global_position() + Vec2(6, 6));
  frame(2);
  EXPECT_TRUE(a->abierto);
  // The gear closes it once, not closing and opening again.
  clic(*a->boton);
  frame(30);
  EXPECT_FALSE(a->abierto);
  EXPECT_FALSE(a->panel->visible());
  clic(*a->boton);
  frame(30);
  ASSERT_TRUE(a->abierto);
  clic(Vec2(1200, 300));
  frame(30);
  EXPECT_FALSE(a->abierto);
  // A window resized while open moves the panel to its new place at once.
  clic(*a->boton);
  frame(30);
  ui::tree().set_viewport_size({1280, 1000});
  a->set_size({1280, 1000});
  a->pos_fija = {120, 900};
  a->_ubicar();
  // One frame instead of 30: a panel that slid to its new place would still be on its way. The
  // expected x is 120 - 6 = 114.
  frame(1);
  EXPECT_FLOAT_EQ(a->panel->position().x, 114);
  EXPECT_FLOAT_EQ(a->panel->position().y, 900 - m().y - 12);
}

TEST_F(AjustesRapidosTest, EachSwitchWritesItsSettingAndKeepsIt) {
  crear();
  abrir();
  auto pastillas = todos(*a->panel, "Pastilla");
  ASSERT_EQ(pastillas.size(), 5u);
  // The order has to match that of the pills in the panel, since each is paired with its setting
  // by index.
  bool* ajustes[] = {&Ajustes::musica_activa, &Ajustes::sonido_activo, &Ajustes::voces_cartas,
                     &Ajustes::efectos_completos, &Ajustes::defensa_arrastrando};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    auto* b = dynamic_cast<ui::Button*>(pastillas[std::size_t(i)]);
    ASSERT_NE(b, nullptr);
    bool antes = *ajustes[i];
    EXPECT_EQ(b->text(), antes ? "Sí" : "No");
    clic(*b);
    frame(1);
    EXPECT_EQ(*ajustes[i], !antes);
    EXPECT_EQ(b->text(), !antes ? "Sí" : "No") << "the pill shows the value read again";
    EXPECT_TRUE(a->abierto) << "a row does not close the panel";
  }
  // Saved: a fresh start reads every switch as it was left.
  bool ahora[5];
  for (int i = 0; i < 5; ++i) ahora[i] = *ajustes[i];
  // Drops the values in memory before loading; otherwise the comparison would pass even if nothing
  // had been saved.
  Ajustes::reiniciar_para_pruebas();
  Ajustes::cargar();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(*ajustes[i], ahora[i]) << i;
}

TEST_F(AjustesRapidosTest, SlidersSetTheLevelsAndOnlyTheVoicesLevelIsKept) {
  // Set before crear(), because the slider takes its value when the panel is built.
  Ajustes::voces_nivel = 7;
  crear();
  abrir();
  auto barras = todos(*a->panel, "Barra");
  ASSERT_EQ(barras.size(), 3u);
  auto slider = [&](int i) { return dynamic_cast<ui::Slider*>(todos(*barras[std::size_t(i)], "Slider").at(0)); };
  auto cifra = [&](int i) { return dynamic_cast<ui::Label*>(todos(*barras[std::size_t(i)], "Nivel").at(0))->text(); };
  // The cast gives null if the node is another kind of control, so it is checked before the first
  // use.
  ASSERT_NE(slider(0), nullptr);
  EXPECT_EQ(slider(2)->value(), 7) << "the level of the moment the panel was built";
  EXPECT_EQ(cifra(2), "7");
  EXPECT_EQ(slider(0)->min_value, Ajustes::VOL_MIN);
  EXPECT_EQ(slider(0)->max_value, Ajustes::VOL_MAX);
  slider(0)->set_value(9);
  slider(1)->set_value(2);
  slider(2)->set_value(3);
  EXPECT_EQ(Ajustes::musica_nivel, 9);
  EXPECT_EQ(Ajustes::volumen_nivel, 2);
  EXPECT_EQ(Ajustes::voces_nivel, 3);
  EXPECT_EQ(cifra(0), "9");
  EXPECT_EQ(cifra(1), "2");
  // 40 is above the range and is brought down to VOL_MAX before it reaches the setting.
  slider(1)->set_value(40);
  EXPECT_EQ(Ajustes::volumen_nivel, Ajustes::VOL_MAX) << "whole steps within the range";
  Ajustes::reiniciar_para_pruebas();
  Ajustes::cargar();
  EXPECT_EQ(Ajustes::musica_nivel, Ajustes::VOL_INICIAL) << "lost at the next start";
  EXPECT_EQ(Ajustes::volumen_nivel, Ajustes::VOL_INICIAL);
  EXPECT_EQ(Ajustes::voces_nivel, 3) << "stored";
}

TEST_F(AjustesRapidosTest, SurrenderClosesThePanelThenAsksTheScreen) {
  crear();
  abrir();
  auto r = todos(*a->panel, "Rendirse");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0]->tooltip.empty());
  clic(*r[0]);
  EXPECT_EQ(rendiciones, 1);
  EXPECT_FALSE(a->abierto);
  // Without a surrender to call, there is no entry.
  a->queue_free();
  frame(1);
  crear(false);
  EXPECT_TRUE(todos(*a->panel, "Rendirse").empty());
  // Only the surrender depends on the callback; the controls entry stays.
  EXPECT_EQ(todos(*a->panel, "VerControles").size(), 1u);
}

TEST_F(AjustesRapidosTest, SeeControlsOpensTheTableOverTheTableAndItsCloseButtonFreesIt) {
  crear();
  abrir();
  clic(*todos(*a->panel, "VerControles").at(0));
  frame(2);
  EXPECT_FALSE(a->abierto);
  // The search starts at the settings node and not at its panel: the table of controls has to stay
  // up although the panel has just closed.
  auto pantallas = todos(*a, "Pantalla");
  ASSERT_EQ(pantallas.size(), 1u);
  auto* raiz = dynamic_cast<UI::RaizPantalla*>(pantallas[0]);
  ASSERT_NE(raiz, nullptr);
  EXPECT_EQ(raiz->mouse_filter, ui::MouseFilter::Stop) << "it catches the mouse while open";
  EXPECT_EQ(raiz->global_rect().size, V());
  EXPECT_EQ(todos(*raiz, "Fila").size(), 16u);
  clic(*raiz->cerrar);
  // Freeing waits for the frame, so the screen is looked for only after two of them.
  frame(2);
  EXPECT_TRUE(todos(*a, "Pantalla").empty());
}

TEST_F(AjustesRapidosTest, TheMatchTableBuildsTheGearNearItsBottomLeftCorner) {
  // Has to come before the table is added, because the table builds its gear while it prepares
  // itself.
  screens::instalar();
  auto& m = ui::tree().root().add<Quieta>();
  frame(3);
  auto* q = dynamic_cast<AjustesRapidos*>(m.ajustes_rapidos);
  ASSERT_NE(q, nullptr);
  Rect g = q->boton->global_rect();
  EXPECT_EQ(g.size, Vec2(48, 48));
  // The gear is compared with the table's rectangle and the viewport, not with fixed pixels, so
  // small layout changes don't break the test.
  Rect mesa = m.mesa->global_rect();
  EXPECT_LT(g.center().x, V().x / 2);
  EXPECT_GT(g.center().y, mesa.center().y) << "in the table's lower half";
  // It opens above the gear, and its surrender is the screen's.
  q->alternar();
  frame(30);
  EXPECT_LT(q->panel->global_rect().bottom(), g.top());
  EXPECT_EQ(todos(*q->panel, "Rendirse").size(), 1u);
}

TEST_F(AjustesRapidosTest, ControlsTableKeepsItsGroupsRowsAndColumns) {
  auto& caja = ui::tree().root().add<ui::VBoxContainer>();
  caja.set_size({900, 0});
  controles::llenar(caja, 16);
  frame(2);
  std::vector<std::string> titulos;
  // Only direct children that are labels count as titles; the labels inside the rows are one level
  // further down and are skipped.
  for (int i = 0; i < caja.child_count(); ++i)
    if (auto* l = dynamic_cast<ui::Label*>(caja.child(i))) titulos.push_back(l->text());
  EXPECT_EQ(titulos, (std::vector<std::string>{"En la partida", "En los menús"}));
  auto filas = todos(caja, "Fila");
  ASSERT_EQ(filas.size(), 16u);
  // k runs on through all the groups, because filas is one flat list, while i starts again in each
  // group.
  int k = 0;
  bool envuelta = false;
  for (const auto& g : controles::LISTA)
    for (int i = 0; i < g.n; ++i, ++k) {
      SCOPED_TRACE(g.filas[i].control);
      auto* c = dynamic_cast<ui::Label*>(todos(*filas[std::size_t(k)], "Control").at(0));
      auto* x = dynamic_cast<ui::Label*>(todos(*filas[std::size_t(k)], "Accion").at(0));
      EXPECT_EQ(c->text(), g.filas[i].control);
      EXPECT_EQ(x->text(), g.filas[i].accion);
      EXPECT_FLOAT_EQ(c->size().x, controles::ANCHO_CONTROL) << "long controls wrap in their column";
      EXPECT_FLOAT_EQ(x->position().x, controles::ANCHO_CONTROL + 16) << "the action is never pushed aside";
      // Remembers whether any control really wrapped. Without a long one, the width checks above
      // would pass and prove nothing about wrapping.
      envuelta = envuelta || c->line_count() > 1;
    }
  EXPECT_TRUE(envuelta) << "at size 16 the longest controls take two lines";
}

}  // namespace
