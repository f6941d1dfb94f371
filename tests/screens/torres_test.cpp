// The towers screen: which towers are open and what their cards say, a tower's overlay (floors,
// prizes, the deck offered or fixed), abandoning with its confirmation, Escape, and starting or
// continuing a climb into the match scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../match/fixture.h"
#include "arbol.h"
#include "../recursos_sin_arte.h"
#include "engine/mazos.h"
#include "match/entrega.h"
#include "menus/servicios.h"
#include "platform/core/json.h"
#include "platform/ui/label.h"
#include "platform/ui/widgets.h"
#include "player_data/cartas.h"
#include "player_data/torres.h"
#include "screens/pantalla_torres.h"
#include "ui_kit/ui.h"

namespace {

namespace ui = platform::ui;
using arbol::todos;
using platform::Json;
using screens::PantallaTorres;

// Reads the first node of that name, whether a label or a button. A missing node and one of
// another type both give "", so an expected empty text doesn't prove that the node exists.
std::string texto(ui::Node& n, const std::string& nombre) {
  auto v = todos(n, nombre);
  if (v.empty()) return "";
  if (auto* l = dynamic_cast<ui::Label*>(v[0])) return l->text();
  if (auto* b = dynamic_cast<ui::Button*>(v[0])) return b->text();
  return "";
}
// Searches depth first for a label with exactly this text. Only descendants are looked at, not n
// itself, and button captions don't count.
bool tiene_texto(ui::Node& n, const std::string& t) {
  for (int i = 0; i < n.child_count(); ++i) {
    if (auto* l = dynamic_cast<ui::Label*>(n.child(i)); l && l->text() == t) return true;
    if (tiene_texto(*n.child(i), t)) return true;
  }
  return false;
}
// Emits the signal directly, without going through the mouse, so neither the position nor what
// covers the button matters. The cast to a reference throws std::bad_cast if the control isn't a
// button.
void pulsar(ui::Control& c) {
  dynamic_cast<ui::Button&>(c).pressed.emit();
}
void escape() {
  ui::tree().input(ui::InputEvent::key_event(ui::Key::Escape, true));
  ui::tree().input(ui::InputEvent::key_event(ui::Key::Escape, false));
}

// The towers and the menu's choices are static, so they are reset before and after each test.
// State that a test wants on the first painting has to be set before abrir(); later changes need
// _pintar() or a newly opened overlay.
class TorresTest : public MesaTest {
 protected:
  PantallaTorres* p = nullptr;
  void SetUp() override {
    MesaTest::SetUp();
    Torres::reiniciar_para_pruebas();
    MainMenu::chosen_deck.clear();
    // Starts as true so that the last test can see that climbing turns it off.
    MainMenu::tutorial_mode = true;
  }
  void TearDown() override {
    Torres::reiniciar_para_pruebas();
    MainMenu::chosen_deck.clear();
    MainMenu::tutorial_mode = false;
    MainMenu::rival_deck = Json();
    MesaTest::TearDown();
  }
  PantallaTorres& abrir() {
    p = &ui::tree().root().add<PantallaTorres>();
    frame(2);
    return *p;
  }
  std::vector<ui::Control*> tarjetas() { return todos(*p->rejilla, "TarjetaTorre"); }
  // An overlay already queued for deletion counts as closed, although its node still exists until
  // a later frame. Without this, a check right after closing could find the old one.
  ui::Control* detalle() { return p->detalle.get() && !p->detalle->is_queued_for_deletion() ? p->detalle.get() : nullptr; }
  static std::string nombre(int i) { return Cartas::nombre(Torres::ORDEN[std::size_t(i)]); }
};

TEST_F(TorresTest, OnlyTheFirstTowerIsOpenAtFirstAndLockedOnesSayWhatOpensThem) {
  abrir();
  auto t = tarjetas();
  ASSERT_EQ(t.size(), Torres::ORDEN.size());
  EXPECT_EQ(texto(*t[0], "Estado"), "Lista para subir");
  for (std::size_t i = 1; i < t.size(); ++i) {
    SCOPED_TRACE(i);
    // Each locked tower names the one before it in Torres::ORDEN, so card 3 asks for floor 5 of
    // tower 2.
    EXPECT_EQ(texto(*t[i], "Estado"), "Gana el piso 5 de " + nombre(int(i) - 1));
    EXPECT_EQ(t[i]->cursor, ui::CursorShape::Forbidden);
  }
  // A locked tower answers with its status as a toast and opens nothing.
  pulsar(*t[3]);
  frame(2);
  EXPECT_EQ(detalle(), nullptr);
  auto avisos = todos(*p, "Aviso");
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_TRUE(tiene_texto(*avisos[0], "Gana el piso 5 de " + nombre(2)));
  // Floor 5 of the first tower paid: the second opens, and stays open after the climb is lost.
  Torres::estado(Torres::ORDEN[0])["cobrados"] = Json::array({1, 2, 3, 4, 5});
  // The paid floors are recorded first and the climb dropped afterwards, which shows that the next
  // tower depends on what was paid and not on the current climb.
  Torres::abandonar(Torres::ORDEN[0]);
  p->_pintar();
  frame(1);
  // The cards are looked up again because painting may replace them, and the pointers taken before
  // would then dangle.
  t = tarjetas();
  ASSERT_EQ(t.size(), Torres::ORDEN.size());
  EXPECT_EQ(texto(*t[1], "Estado"), "Lista para subir");
  EXPECT_EQ(texto(*t[2], "Estado"), "Gana el piso 5 de " + nombre(1));
}

TEST_F(TorresTest, CardsTellTheClimbBeforeTheConquestsAndMarkThePaidFloors) {
  // The reference leads into the stored state, so these writes are what the screen reads when it
  // opens. No climb is started yet, which lets the conquests show.
  Json& e = Torres::estado(Torres::ORDEN[0]);
  e["completa"] = 2;
  e["cobrados"] = Json::array({1, 2, 3});
  abrir();
  ui::Control* t = tarjetas()[0];
  EXPECT_EQ(texto(*t, "Estado"), "Conquistada ×2");
  auto* m = dynamic_cast<screens::MarcasTorre*>(todos(*t, "MarcasTorre").at(0));
  EXPECT_EQ(m->cobrados, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(m->actual, 0) << "no outline without a climb";
  Torres::empezar(Torres::ORDEN[0], "Alba");
  Torres::estado(Torres::ORDEN[0])["piso"] = 4;
  p->_pintar();
  frame(1);
  t = tarjetas()[0];
  // The two conquests are still recorded, but a climb in progress takes their place in the status.
  EXPECT_EQ(texto(*t, "Estado"), "Piso 4 de 8 · subiendo");
  EXPECT_EQ(dynamic_cast<screens::MarcasTorre*>(todos(*t, "MarcasTorre").at(0))->actual, 4);
}

TEST_F(TorresTest, TheOverlayListsTheFloorsFromTheTopWithTheirPrizesAndMarks) {
  const std::string id = Torres::ORDEN[0];
  Torres::empezar(id, "Crepúsculo");
  Json& e = Torres::estado(id);
  e["piso"] = 3;
  e["cobrados"] = Json::array({1, 2});
  abrir();
  pulsar(*tarjetas()[0]);
  frame(2);
  ASSERT_NE(detalle(), nullptr);
  auto pisos = todos(*detalle(), "Piso");
  ASSERT_EQ(pisos.size(), std::size_t(Torres::PISOS));
  for (int k = 0; k < Torres::PISOS; ++k) {
    // The list runs from the top down: with 8 floors, row 0 is floor 8 and row 7 is floor 1.
    int piso = Torres::PISOS - k;
    SCOPED_TRACE(piso);
    ui::Control& f = *pisos[std::size_t(k)];
    EXPECT_EQ(texto(f, "Etiqueta"), "Piso " + std::to_string(piso));
    EXPECT_EQ(texto(f, "Nivel"), Torres::nombre_nivel(piso));
    auto* nivel = todos(f, "Nivel").at(0);
    // A starting life of 10 is the ordinary case and gets no tooltip; only a floor that differs
    // from it explains itself.
    if (Torres::vida_ia(piso) != 10)
      EXPECT_EQ(nivel->tooltip, "La IA empieza con " + std::to_string(Torres::vida_ia(piso)) + " de Vida.");
    else
      EXPECT_TRUE(nivel->tooltip.empty());
    // Floors 1 and 2 are paid, floor 3 is where the climb stands, and floors 4 to 8 carry no mark.
    EXPECT_EQ(texto(f, "Marca"), piso <= 2 ? "✓" : piso == 3 ? "◀" : "");
  }
  EXPECT_EQ(texto(*pisos[0], "Premio"), Torres::texto_premio(id, 8));
  EXPECT_EQ(texto(*pisos[1], "Premio"), Torres::texto_premio(id, 7));
  // A climb in progress fixes the deck and offers to continue.
  EXPECT_EQ(texto(*detalle(), "MazoFijo"), Mazos::nombre_visible("Crepúsculo"));
  EXPECT_TRUE(todos(*detalle(), "ListaMazos").empty());
  EXPECT_EQ(texto(*detalle(), "Subir"), "CONTINUAR · PISO 3");
  // Without the tower's art, floor 8 promises the leader's art instead of its prize.
  {
    RaizSinArte sin_arte(base_ / "sin_arte");
    // Confirms that the art really is out of reach before the overlay is opened again; otherwise
    // the check below would be looking at the ordinary prize.
    ASSERT_EQ(Torres::tex_arte(id), "");
    p->_ver_torre(id);
    frame(2);
    auto premio8 = todos(*todos(*detalle(), "Piso").at(0), "Premio");
    ASSERT_EQ(premio8.size(), 1u);
    // Here the prize is a row made of several labels, which texto() can't read, so the labels that
    // are its direct children are gathered in order.
    std::vector<std::string> partes;
    for (int i = 0; i < premio8[0]->child_count(); ++i)
      if (auto* l = dynamic_cast<ui::Label*>(premio8[0]->child(i))) partes.push_back(l->text());
    EXPECT_EQ(partes, (std::vector<std::string>{"Arte exclusivo de " + Cartas::nombre(id), " · próximamente"}));
  }
}

TEST_F(TorresTest, TheDeckListOffersStartersThenCompleteOwnDecksAndFallsBackToTheFirst) {
  Mazos::cargar();
  // An incomplete own deck, active: the list holds only the starter decks and selects the first.
  Json propio = Json{{"nombre", "Mío"}, {"adalid", Torres::ORDEN[0]}, {"basicas", Json::array()}, {"elites", Json::array()}};
  // Guards the test's premise: with no basicas or elites this deck must be invalid, or the
  // expected list would have to contain it.
  ASSERT_FALSE(Mazos::valido(propio));
  Perfil::datos()["mazos"] = Json::array({propio});
  Perfil::datos()["mazo_activo"] = "Mío";
  std::vector<std::string> esperados;
  // The starters are expected in the order in which the container yields them, so the test needs
  // no names of its own and follows any change to the set.
  for (auto it = Mazos::preconstruidos().begin(); it != Mazos::preconstruidos().end(); ++it) esperados.push_back(it.key());
  EXPECT_EQ(PantallaTorres::_mazos_validos(), esperados);
  abrir();
  pulsar(*tarjetas()[0]);
  frame(2);
  auto* lista = dynamic_cast<ui::OptionButton*>(todos(*detalle(), "ListaMazos").at(0));
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(lista->item_count(), int(esperados.size()));
  EXPECT_EQ(lista->selected(), 0);
  EXPECT_EQ(texto(*detalle(), "Subir"), "SUBIR · PISO 1");
  // Choosing another deck and climbing fixes that one, and hands the match its tower and deck.
  ASSERT_GE(lista->item_count(), 2);
  // Index 1 is the second starter, deliberately not the default 0, so the deck stored with the
  // climb can only come from this choice.
  lista->item_selected.emit(1);
  pulsar(*todos(*detalle(), "Subir").at(0));
  EXPECT_EQ(platform::json::get_str(Torres::estado(Torres::ORDEN[0]), "mazo"), esperados[1]);
}

TEST_F(TorresTest, AbandonAsksOnceThenSendsTheClimbBackToTheFirstFloor) {
  const std::string id = Torres::ORDEN[0];
  Torres::empezar(id, "Alba");
  Torres::estado(id)["piso"] = 6;
  Torres::estado(id)["cobrados"] = Json::array({1, 2, 3, 4, 5});
  abrir();
  p->_ver_torre(id);
  frame(2);
  ui::Control* ab = todos(*detalle(), "Abandonar").at(0);
  pulsar(*ab);
  // The button is looked up again after the press, so the check holds whether the caption changes
  // in place or the button is rebuilt.
  EXPECT_EQ(texto(*detalle(), "Abandonar"), "¿SEGURO? CONFIRMAR");
  EXPECT_TRUE(Torres::en_curso(id)) << "the first press changes nothing";
  // Closing and opening again asks from the start.
  pulsar(*todos(*detalle(), "Cerrar").at(0));
  frame(1);
  EXPECT_EQ(detalle(), nullptr);
  p->_ver_torre(id);
  frame(2);
  EXPECT_EQ(texto(*detalle(), "Abandonar"), "ABANDONAR");
  // Opening the overlay again has cleared the pending question, so two presses are needed once
  // more: the first asks and the second abandons.
  pulsar(*todos(*detalle(), "Abandonar").at(0));
  pulsar(*todos(*detalle(), "Abandonar").at(0));
  frame(2);
  EXPECT_FALSE(Torres::en_curso(id));
  EXPECT_EQ(Torres::estado(id)["piso"], 1);
  EXPECT_EQ(Torres::estado(id)["cobrados"].size(), 5u) << "paid prizes stay";
  ASSERT_NE(detalle(), nullptr) << "the tower's overlay opens again";
  EXPECT_EQ(texto(*detalle(), "Subir"), "SUBIR · PISO 1");
  // With no climb left the deck is free again, so the list is back and there is nothing to
  // abandon.
  EXPECT_EQ(todos(*detalle(), "ListaMazos").size(), 1u);
  EXPECT_TRUE(todos(*detalle(), "Abandonar").empty());
}

TEST_F(TorresTest, EscapeClosesTheOverlayFirstThenTheScreenAndTheVeilClosesTheOverlay) {
  abrir();
  p->_ver_torre(Torres::ORDEN[0]);
  frame(2);
  escape();
  frame(1);
  EXPECT_EQ(detalle(), nullptr);
  // Must be an ASSERT: the first Escape may close only the overlay, and the rest of the test goes
  // on using the screen.
  ASSERT_FALSE(p->is_queued_for_deletion());
  p->_ver_torre(Torres::ORDEN[0]);
  frame(2);
  ui::Control* velo = todos(*detalle(), "Velo").at(0);
  // The event goes straight to the veil, with the right button to show that closing isn't tied to
  // the left one.
  velo->gui_input(ui::InputEvent::mouse_button({5, 5}, ui::MouseButton::Right, true));
  frame(1);
  EXPECT_EQ(detalle(), nullptr) << "any mouse button on the veil";
  escape();
  // Checked without running a frame, since a frame would free the screen and leave p dangling.
  EXPECT_TRUE(p->is_queued_for_deletion());
}

TEST_F(TorresTest, ContinuingKeepsTheClimbsDeckAndGoesToTheMatchScene) {
  const std::string id = Torres::ORDEN[0];
  Torres::empezar(id, "Crepúsculo");
  // The active deck differs from the climb's on purpose, so the chosen deck below shows which of
  // the two wins.
  Perfil::datos()["mazo_activo"] = "Alba";
  bool partida = false;
  // A bare control stands in for the match scene, and its factory notes the moment when the scene
  // is really created.
  ui::register_scene(menus::ESCENA_PARTIDA, [&partida] {
    partida = true;
    return std::make_unique<ui::Control>("Partida");
  });
  abrir();
  p->_ver_torre(id);
  frame(2);
  pulsar(*todos(*detalle(), "Subir").at(0));
  // The match's settings are checked before any frame runs, so they are already in place while the
  // screen is still fading.
  EXPECT_EQ(MainMenu::chosen_deck, "Crepúsculo");
  EXPECT_FALSE(MainMenu::tutorial_mode);
  EXPECT_EQ(MainMenu::rival_deck, Json(""));
  EXPECT_EQ(Torres::activa, id);
  // Ten frames fall within the fade, and the 120 that follow are enough for it to end and for the
  // scene to be created.
  frame(10);
  EXPECT_FALSE(partida) << "the screen fades to black first";
  frame(120);
  EXPECT_TRUE(partida) << "then the scene changes behind the wipe";
}

}  // namespace
