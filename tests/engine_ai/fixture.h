// Shared set-up of the computer-opponent tests: the real card file, loaded once, and a table that
// each test lays out by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/game.h"

namespace engine::prueba {

inline const std::string CARTAS = std::string(LMR_SOURCE_ROOT) + "/data/cartas.json";

struct Catalogo {
  std::shared_ptr<const CardDb> db;
  DeckMap decks;
};

inline const Catalogo& catalogo() {
  static const Catalogo c = [] {
    Catalogo out;
    auto db = std::make_shared<CardDb>();
    EXPECT_TRUE(db->load_file(CARTAS, &out.decks)) << CARTAS;
    out.db = std::move(db);
    return out;
  }();
  return c;
}

// A deck drawn at random from the whole catalogue (any Adalid, domain and units), so that long
// runs meet every card.
// With `vaini`, four of its units are Vaini, whose copies may stay standing in a battle zone.
inline DeckRecord mazo_al_azar(platform::Rng& rng, bool vaini = false) {
  std::vector<const CardData*> adalides, dominios, basicas, elites;
  for (const CardData* c : catalogo().db->all()) {
    if (c->tipo == Tipo::Adalid) adalides.push_back(c);
    if (c->tipo == Tipo::Dominio) dominios.push_back(c);
    if (c->tipo == Tipo::Unidad && c->basica) basicas.push_back(c);
    if (c->tipo == Tipo::Unidad && c->elite) elites.push_back(c);
  }
  auto una = [&](const std::vector<const CardData*>& v) { return v[rng.below(v.size())]->id; };
  DeckRecord d;
  d.nombre = "Azar";
  d.has_basicas = true;
  d.adalid = una(adalides);
  d.dominio = una(dominios);
  for (int i = 0; i < 14; ++i) {
    d.basicas.push_back(una(basicas));
    d.elites.push_back(una(elites));
  }
  if (vaini)
    for (int i = 0; i < 2; ++i) d.basicas[i] = d.elites[i] = "vaini";
  return d;
}

// A new match of two random decks, seeded.
inline void preparar_al_azar(Game& g, std::int64_t semilla, bool vaini = false) {
  platform::Rng rng(std::uint64_t(semilla) * 7919);
  g.load_db(catalogo().db, &catalogo().decks);
  (*g.decks)["Azar0"] = mazo_al_azar(rng, vaini);
  (*g.decks)["Azar1"] = mazo_al_azar(rng, vaini);
  ASSERT_TRUE(g.setup("Azar0", "Azar1", "Ana", "Bruno", semilla));
}

// A new match of the starter decks, seeded.
inline void preparar(Game& g, std::int64_t semilla, const std::string& n0 = "Ana", const std::string& n1 = "Bruno") {
  g.load_db(catalogo().db, &catalogo().decks);
  ASSERT_TRUE(g.setup("Alba", "Crepúsculo", n0, n1, semilla));
}

inline void sync(Task<void> t) {
  t.start();
  ASSERT_TRUE(t.done()) << "a coroutine waited with no pacer";
}
template <typename T>
T sync(Task<T> t) {
  t.start();
  EXPECT_TRUE(t.done()) << "a coroutine waited with no pacer";
  return t.result();
}

// A match in round 3, seat 0's turn, with empty hands and fields (the decks stay for drawing).
struct Mesa {
  Game g;
  Mesa() {
    preparar(g, 5);
    for (auto& p : g.players) {
      p.hand.clear();
      p.field.clear();
    }
    g.round_num = 3;
    g.turn_count = 5;
    g.current = 0;
  }
  int campo(int seat, const std::string& id, bool elite = false) {
    int u = g.new_card(id, seat, elite);
    EXPECT_NE(u, 0) << id;
    g.players[seat].field.push_back(u);
    return u;
  }
  int mano(int seat, const std::string& id, bool elite = false) {
    int u = g.new_card(id, seat, elite);
    EXPECT_NE(u, 0) << id;
    g.players[seat].hand.push_back(u);
    return u;
  }
};

}  // namespace engine::prueba
