// The table pieces that show a seat's state: the deck pile, the deck colour and the life heart.
#include "fixture2.h"
#include "match/widgets.h"

namespace prueba {

TEST_F(Pantalla2, TheDeckPileTakesItsCountFromItsTextOneLayerPerTwoCards) {
  struct Caso {
    std::string texto;
    int cantidad, capas;
  } casos[] = {
      {"0", 0, 0}, {"1", 1, 1}, {"2", 2, 1}, {"3", 3, 2}, {"19", 19, 10}, {"40", 40, 10}, {"-2", -2, 0},
  };
  PilaMazo pila;
  EXPECT_EQ(pila.cantidad, 16) << "until the first count arrives";
  for (const auto& c : casos) {
    pila.set_text(c.texto);
    EXPECT_EQ(pila.text(), c.texto);
    EXPECT_EQ(pila.cantidad, c.cantidad) << c.texto;
    EXPECT_EQ(PilaMazo::capas(pila.cantidad), c.capas) << c.texto;
  }
}

TEST_F(Pantalla2, TheDeckColourComesFromTheChampionsIdeals) {
  EXPECT_EQ(m->_deck_color(0).to_hex(), "#d9c38a") << "no match yet";
  engine::Game& g = mesa();
  // The screen's own copy of the decks, so the shared starter decks stay as they are.
  g.decks = std::make_shared<engine::DeckMap>(*g.decks);
  struct Caso {
    std::string adalid, color;
  } casos[] = {
      {"rokar", "#a887aa"},                // Ímpetu and Sabiduría, mixed and lightened
      {"ealdred", "#e0706b"},              // Ímpetu alone
      {"templo_de_luminaria", "#d9c38a"},  // no Ideal
      {"no_existe", "#d9c38a"},
  };
  for (const auto& c : casos) {
    g.decks->at(g.players[0].deck_name).adalid = c.adalid;
    EXPECT_EQ(m->_deck_color(0).to_hex(), c.color) << c.adalid;
  }
}

TEST_F(Pantalla2, TheLifeHeartPulsesOnlyWhenItsNumberDrops) {
  CorazonVida h;
  struct Paso {
    std::string texto;
    int vida;
    bool golpe;
  } pasos[] = {
      {"10", 10, false}, {"7", 7, true}, {"9", 9, false},  // a rise is no hit
      {"x", 9, false},   {"", 9, false},                   // a label without a number keeps the value
      {"1", 1, true},    {"0", 0, true},
  };
  for (const auto& p : pasos) {
    h.num->set_text(p.texto);
    h.process(0.0);
    EXPECT_EQ(h.vida, p.vida) << p.texto;
    EXPECT_EQ(h._golpe, p.golpe ? 1.f : 0.f) << p.texto;
    if (p.golpe) {
      EXPECT_GT(h.scale.x, 1.2f) << "the hit swells the heart";
    }
    h.process(1.0);  // the pulse fades in 0.4 s
    EXPECT_EQ(h._golpe, 0.f);
  }
}

}  // namespace prueba
