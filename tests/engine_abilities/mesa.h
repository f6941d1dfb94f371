// A bare table for card-ability tests: two seats ("Ana" and "Bruno") with empty zones, round 3,
// turn 5, Ana to play, over a card file where every rule-coded id has a plain record (strength 3,
// a region and class no rule knows) plus a few fillers. Cards are placed where a test wants them
// and every question is answered from per-seat queues.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../engine/sync.h"
#include "engine/game.h"
#include "platform/core/json.h"

namespace engine::prueba {

inline const std::string FIXTURE =
    std::string(LMR_SOURCE_ROOT) + "/tests/engine_abilities/fixtures/cartas_habilidades.json";

using sim::sync;

// Answers from queues; an empty queue answers "no" or null.
class Guion : public Controller {
 public:
  std::deque<int> cards;
  std::deque<bool> yes_no;
  std::deque<std::vector<int>> defensores;
  std::vector<std::string> prompts;
  std::vector<std::vector<int>> options;  // the options of every card question, in order

  Task<bool> choose_parity(Game&, int) override { co_return true; }
  Task<bool> choose_cycle(Game&, int) override { co_return true; }
  Task<Action> choose_action(Game&, int) override { co_return Action{}; }
  Task<int> choose_veloz_attack(Game&, int, int) override { co_return -1; }
  Task<std::vector<int>> choose_defenders(Game&, int, const std::vector<int>&) override {
    std::vector<int> v;
    if (!defensores.empty()) {
      v = defensores.front();
      defensores.pop_front();
    }
    co_return v;
  }
  Task<int> choose_card(Game&, int, const std::string& prompt, const std::vector<int>& opts, bool, ChoiceKind,
                        int) override {
    prompts.push_back(prompt);
    options.push_back(opts);
    if (cards.empty()) co_return 0;
    int v = cards.front();
    cards.pop_front();
    co_return v;
  }
  Task<bool> choose_yes_no(Game&, int, const std::string& prompt, int) override {
    prompts.push_back(prompt);
    if (yes_no.empty()) co_return false;
    bool v = yes_no.front();
    yes_no.pop_front();
    co_return v;
  }
  bool asked(const std::string& prompt) const {
    return std::find(prompts.begin(), prompts.end(), prompt) != prompts.end();
  }
};

// The fixture, read once; `retoque` edits records before a private copy is loaded.
inline std::shared_ptr<const CardDb> base_de_prueba(const std::function<void(platform::Json&)>& retoque = {}) {
  static const std::optional<platform::Json> file = platform::json::read_file(FIXTURE);
  static std::shared_ptr<const CardDb> shared;
  EXPECT_TRUE(file.has_value()) << FIXTURE;
  if (!file) return std::make_shared<CardDb>();
  if (!retoque && shared) return shared;
  platform::Json j = *file;
  if (retoque) retoque(j);
  auto db = std::make_shared<CardDb>();
  EXPECT_TRUE(db->load_json(j));
  if (!retoque) shared = db;
  return db;
}

// Replaces the text of every effect of one record.
inline std::function<void(platform::Json&)> con_texto(std::string id, std::string texto) {
  return [id, texto](platform::Json& j) {
    for (auto& c : j["cartas"])
      if (c["id"] == id)
        for (auto& e : c["efectos"]) e["texto"] = texto;
  };
}

struct Mesa {
  Game g;
  Guion c[2];
  std::vector<Event> eventos;
  // For the victory rows: the loser and its strength in the battle.
  int perdedor = 0;
  int fuerza_perdedor = 0;

  explicit Mesa(std::shared_ptr<const CardDb> db = base_de_prueba()) {
    g.load_db(std::move(db));
    g.players.resize(2);
    const char* names[2] = {"Ana", "Bruno"};
    for (int s = 0; s < 2; ++s) {
      g.players[s].idx = s;
      g.players[s].nombre = names[s];
    }
    g.round_num = 3;
    g.turn_count = 5;
    g.current = 0;
    g.rng.seed_with(1);
    g.controllers = {&c[0], &c[1]};
    g.evento.connect([this](Event e) { eventos.push_back(e); });
  }
  Mesa(const Mesa&) = delete;

  int nueva(int seat, const char* id, bool elite) {
    int u = g.new_card(id, seat, elite);
    EXPECT_NE(u, 0) << id;
    return u;
  }
  int campo(int seat, const char* id, bool elite = false) {
    int u = nueva(seat, id, elite);
    g.players[seat].field.push_back(u);
    return u;
  }
  int mano(int seat, const char* id, bool elite = false) {
    int u = nueva(seat, id, elite);
    g.players[seat].hand.push_back(u);
    return u;
  }
  // Onto the top of the deck.
  int mazo(int seat, const char* id, bool elite = false) {
    int u = nueva(seat, id, elite);
    g.players[seat].deck.push_back(u);
    return u;
  }
  int cementerio(int seat, const char* id, bool elite = false) {
    int u = nueva(seat, id, elite);
    g.players[seat].grave.push_back(u);
    return u;
  }
  int dominio(int seat, int zone, const char* id) {
    int u = nueva(seat, id, false);
    g.players[seat].dominios[zone] = u;
    return u;
  }
  const CardData* dom(const char* id) const { return g.db->find(id); }

  // A combat of `side` with up to two slots {attacker, defender or 0, zone}.
  void combate(int side, std::vector<CombatSlot> slots) {
    g.combat = Combat{};
    g.combat.active = true;
    g.combat.side = side;
    for (const auto& s : slots) g.combat.slots[g.combat.n++] = s;
  }

  // Seeds the match's generator so that its next die rolls show these faces.
  void dados(std::vector<int> faces) {
    for (std::uint64_t seed = 1; seed < 1000000; ++seed) {
      platform::Rng r(seed);
      bool ok = true;
      for (int f : faces) ok = ok && r.randi_range(1, 6) == f;
      if (ok) {
        g.rng.seed_with(seed);
        return;
      }
    }
    ADD_FAILURE() << "no seed for those faces";
  }

  bool logged(const std::string& line) const {
    return std::find(g.history.begin(), g.history.end(), line) != g.history.end();
  }
  std::string log_text() const {
    std::string s;
    for (const auto& l : g.history) s += "  " + l + "\n";
    return s;
  }
  int count(EventType t) const {
    int n = 0;
    for (const auto& e : eventos) n += e.type == t;
    return n;
  }
  bool in(const std::vector<int>& v, int u) const { return std::find(v.begin(), v.end(), u) != v.end(); }
  const PlayerState& pl(int s) const { return g.players[s]; }
  CardInst& k(int u) { return g.card(u); }
};

// One row of an ability table.
using Paso = std::function<void(Mesa&, int)>;
struct Fila {
  const char* id;                     // the card id the row exercises
  const char* caso;                   // what the row shows
  std::function<int(Mesa&)> prepara;  // lays out the table; returns the card under test
  std::vector<std::string> lineas;    // lines the log must hold
  Paso comprueba = [](Mesa&, int) {};
  Paso corre = nullptr;  // when set, runs instead of the table's step
};

inline void correr(const std::vector<Fila>& filas, const Paso& paso) {
  for (const auto& f : filas) {
    SCOPED_TRACE(std::string(f.id) + ": " + f.caso);
    Mesa m;
    int c = f.prepara(m);
    ASSERT_NE(c, 0);
    (f.corre ? f.corre : paso)(m, c);
    for (const auto& l : f.lineas) EXPECT_TRUE(m.logged(l)) << "missing line: " << l << "\nlog:\n" << m.log_text();
    f.comprueba(m, c);
  }
}

}  // namespace engine::prueba

// The tables, one per resolver or trigger family.
std::vector<engine::prueba::Fila> filas_auto();
std::vector<engine::prueba::Fila> filas_cmb();
std::vector<engine::prueba::Fila> filas_vic();
std::vector<engine::prueba::Fila> filas_der();
std::vector<engine::prueba::Fila> filas_sac();
std::vector<engine::prueba::Fila> filas_inicio_turno();
std::vector<engine::prueba::Fila> filas_entrada();
std::vector<engine::prueba::Fila> filas_estado();
std::vector<engine::prueba::Fila> filas_tras_batalla();
std::vector<engine::prueba::Fila> filas_tras_derrota();
std::vector<engine::prueba::Fila> filas_salvadas();
std::vector<engine::prueba::Fila> filas_pasivas();
std::vector<engine::prueba::Fila> filas_marco();
