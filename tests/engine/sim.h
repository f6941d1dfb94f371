// Simulation helpers shared by the engine tests and the engine benchmark: controllers that answer
// at random (legally, or with garbage mixed in) and a check of the match invariants.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/game.h"
#include "engine/mazos.h"
#include "platform/core/json.h"
#include "platform/core/paths.h"

namespace engine::sim {

// Answers every question at once. With `chaos` above 0, that share of the answers is garbage:
// null, a uid of the rival's cards, one past the pool, negative, duplicated, or an odd type.
class RandomController : public Controller {
 public:
  explicit RandomController(std::uint64_t seed, double chaos = 0.0) : rng_(seed), chaos_(chaos) {}

  Task<bool> choose_parity(Game&, int) override { co_return rng_.chance(0.5); }
  Task<bool> choose_cycle(Game&, int) override { co_return rng_.chance(0.5); }

  Task<Action> choose_action(Game& g, int p) override {
    Action a;
    if (bad()) {
      a.type = ActionType(rng_.randi_range(0, 4));
      a.card = junk(g, p);
      a.zone = rng_.randi_range(-2, 3);
      for (int i = rng_.randi_range(0, 4); i > 0; --i)
        a.cards.push_back(rng_.chance(0.5) ? junk(g, p) : any_field(g, p));
      for (int i = rng_.randi_range(0, 3); i > 0; --i) a.zones.push_back(rng_.randi_range(-1, 2));
      co_return a;
    }
    std::vector<int> play = g.playable_cards(p);
    std::array<int, 2> doms{};
    std::size_t n_doms = 0;
    for (int u : play)
      if (g.card(u).is_dominio() && n_doms < 2) doms[n_doms++] = u;
    std::erase_if(play, [&](int u) { return g.card(u).is_dominio(); });
    auto att = g.available_attackers(p);
    if (n_doms && rng_.chance(0.5)) {
      a.type = ActionType::Dominio;
      a.card = doms[rng_.below(n_doms)];
      a.zone = g.players[p].dominios[0] == 0 ? 0 : 1;
      co_return a;
    }
    if (!att.empty() && (play.empty() || rng_.chance(0.45))) {
      a.type = ActionType::Attack;
      rng_.shuffle(att);
      a.cards.assign(att.begin(), att.begin() + std::min<std::size_t>(att.size(), rng_.randi_range(1, 2)));
      a.zones.resize(2);
      a.zones[0] = rng_.randi_range(0, 1);
      a.zones[1] = rng_.randi_range(0, 1);
      co_return a;
    }
    if (!play.empty()) {
      a.type = ActionType::Play;
      a.card = pick(play);
      co_return a;
    }
    a.type = ActionType::Pass;
    co_return a;
  }

  Task<int> choose_veloz_attack(Game&, int, int) override {
    if (bad()) co_return rng_.randi_range(-3, 5);
    co_return rng_.randi_range(-1, 1);
  }

  Task<std::vector<int>> choose_defenders(Game& g, int p, const std::vector<int>& attackers) override {
    std::vector<int> out;
    if (bad()) {
      for (int i = rng_.randi_range(0, 3); i > 0; --i) out.push_back(rng_.chance(0.5) ? junk(g, p) : any_field(g, p));
      if (!out.empty() && rng_.chance(0.5)) out.push_back(out[0]);  // the same card twice
      co_return out;
    }
    for (int a : attackers) {
      auto e = g.eligible_defenders(p, a);
      std::erase_if(e, [&](int u) { return std::find(out.begin(), out.end(), u) != out.end(); });
      out.push_back(!e.empty() && rng_.chance(0.7) ? pick(e) : 0);
    }
    co_return out;
  }

  Task<int> choose_card(Game& g, int p, const std::string&, const std::vector<int>& options, bool can_skip, ChoiceKind,
                        int) override {
    ++asked_cards;
    if (bad()) co_return junk(g, p);
    if (options.empty() || (can_skip && rng_.chance(0.2))) co_return 0;
    co_return pick(options);
  }

  Task<bool> choose_yes_no(Game&, int, const std::string&, int) override { co_return rng_.chance(0.5); }

  int asked_cards = 0;

 private:
  bool bad() { return chaos_ > 0 && rng_.chance(chaos_); }
  int pick(const std::vector<int>& v) { return v[rng_.below(v.size())]; }
  int junk(Game& g, int p) {
    switch (rng_.randi_range(0, 4)) {
      case 0:
        return 0;
      case 1:
        return int(g.pool.size()) + rng_.randi_range(1, 100);
      case 2:
        return -rng_.randi_range(1, 100);
      case 3:
        return any_field(g, 1 - p);
      default:
        return g.players[p].deck.empty() ? 0 : g.players[p].deck.back();
    }
  }
  int any_field(Game& g, int p) {
    const auto& f = g.players[p].field;
    return f.empty() ? 0 : f[rng_.below(f.size())];
  }

  platform::Rng rng_;
  double chaos_;
};

// Returns "" when every invariant holds, else what broke.
inline std::string check_invariants(const Game& g) {
  if (g.players.size() != 2) return "players";
  std::vector<int> seen(g.pool.size() + 1, 0);
  auto mark = [&](int u, const char* where) -> std::string {
    if (!g.valid(u)) return std::string("invalid uid in ") + where;
    if (seen[u]++) return "card " + std::to_string(u) + " in two places (" + where + ")";
    return "";
  };
  for (int s = 0; s < 2; ++s) {
    const auto& pl = g.players[s];
    if (int(pl.field.size()) > MAX_FIELD) return "field over capacity";
    const std::vector<int>* lists[] = {&pl.deck, &pl.hand, &pl.field, &pl.grave, &pl.exhausted};
    const char* names[] = {"deck", "hand", "field", "grave", "exhausted"};
    for (int i = 0; i < 5; ++i)
      for (int u : *lists[i])
        if (auto e = mark(u, names[i]); !e.empty()) return e;
    for (int d : pl.dominios)
      if (d)
        if (auto e = mark(d, "dominio"); !e.empty()) return e;
    for (int u : pl.field)
      if (g.card(u).controller != s) return "field card with another controller";
    for (int u : pl.exhausted)
      if (g.card(u).controller != s) return "exhausted card with another controller";
    // Life only goes up through a few gains of a point or three; anything far off is a fault.
    if (pl.life > START_LIFE + 200 || pl.life < -200) return "life out of bounds";
  }
  for (int u = 1; u <= g._uid; ++u)
    if (!seen[u]) return "card " + std::to_string(u) + " in no place";
  if (g.round_num < 0 || g.round_num > MAX_ROUNDS) return "round out of bounds";
  if (g.winner < -1 || g.winner > 2) return "winner out of bounds";
  return "";
}

// The packaged card file as the engine reads it, with a pool of random legal decks built by
// `Mazos::aleatorio` (named "r0", "r1", ...). Empty `db` when the file cannot be read.
struct RandomDecks {
  std::shared_ptr<CardDb> db;
  std::shared_ptr<DeckMap> decks = std::make_shared<DeckMap>();
  std::vector<std::string> names;
  int illegal = 0;  // decks that `Mazos::valido` refused
};

inline RandomDecks random_decks(int count, std::uint64_t seed) {
  RandomDecks out;
  Mazos::cargar();
  auto text = platform::paths::read_resource(Mazos::ARCHIVO);
  auto file = text ? platform::json::parse(*text) : std::nullopt;
  auto db = std::make_shared<CardDb>();
  if (!file || !Mazos::cargado() || !db->load_json(*file)) return out;
  out.db = db;
  platform::Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    platform::Json m = Mazos::aleatorio(rng);
    if (!Mazos::valido(m)) ++out.illegal;
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'r');
    (*out.decks)[name] = DeckRecord::from_json(Mazos::para_motor(m), name);
    out.names.push_back(name);
  }
  return out;
}

// Plays one whole match between two random-answer controllers over the given decks; returns ""
// or what broke. `g` is left at the end of the match.
inline std::string play_random(Game& g, const RandomDecks& r, std::uint64_t seed, double chaos = 0.0) {
  g.load_db(r.db, r.decks);
  g.quiet = true;
  platform::Rng pick(seed);
  const std::string& d0 = r.names[pick.below(r.names.size())];
  const std::string& d1 = r.names[pick.below(r.names.size())];
  if (!g.setup(d0, d1, "A", "B", std::int64_t(seed & 0x7fffffffffffffffULL))) return "setup refused " + d0 + " " + d1;
  RandomController c0(seed * 2 + 1, chaos), c1(seed * 2 + 2, chaos);
  g.controllers = {&c0, &c1};
  auto t = g.run();
  t.start();
  g.controllers = {nullptr, nullptr};
  if (!t.done()) return "unfinished";
  if (g.winner < 0) return "no winner";
  return check_invariants(g);
}

}  // namespace engine::sim
