// Computer-opponent figures for this machine, headless and without a pacer: the cost of a match
// copy, level-1 matches per second, level-2 and level-3 decision times, and how often level 2
// beats level 1. Prints "key: value" lines.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/ai.h"
#include "engine/game.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Both globals are filled once by main before the first match, and each Game gets them through
// preparar, so no timed loop includes reading the card file.
std::shared_ptr<const CardDb> g_db;
DeckMap g_decks;

// The swap changes only which deck goes with which seat. The players' names keep their order, and
// the seed comes from the caller, so a match can be set up again from its number.
void preparar(Game& g, std::int64_t semilla, bool cambiar_mazos) {
  g.load_db(g_db, &g_decks);
  const char* a = cambiar_mazos ? "Crepúsculo" : "Alba";
  const char* b = cambiar_mazos ? "Alba" : "Crepúsculo";
  g.setup(a, b, "Uno", "Dos", semilla);
}

// With no pacer the whole match is expected to run inside start(). A match that is still waiting
// afterwards is only reported, and the caller goes on with the state it reached. The game holds
// plain pointers to both controllers, so they must outlive this call.
void jugar(Game& g, Controller& c0, Controller& c1) {
  g.controllers = {&c0, &c1};
  Task<void> t = g.run();
  t.start();
  if (!t.done()) std::fprintf(stderr, "a match waited with no pacer\n");
}

// Times every action and block decision that ran a search.
class Cronometrada : public AI {
 public:
  using AI::AI;
  std::vector<double> tiempos;
  // Counts the rollouts of the decisions kept in tiempos and no others, so dividing one by the
  // size of the other gives a true mean per timed decision.
  std::uint64_t rollouts_medidos = 0;

  Task<Action> choose_action(Game& g, int p) override {
    auto t0 = Clock::now();
    // The base class's counters run on from one decision to the next, so their values are taken
    // before the call and anotar works with the difference.
    std::uint64_t b = busquedas, r = rollouts;
    Action a = co_await AI::choose_action(g, p);
    anotar(t0, b, r);
    co_return a;
  }
  Task<std::vector<int>> choose_defenders(Game& g, int p, const std::vector<int>& attackers) override {
    auto t0 = Clock::now();
    std::uint64_t b = busquedas, r = rollouts;
    std::vector<int> out = co_await AI::choose_defenders(g, p, attackers);
    anotar(t0, b, r);
    co_return out;
  }

 private:
  void anotar(Clock::time_point t0, std::uint64_t b, std::uint64_t r) {
    // An unchanged search counter means the decision was answered without a search. Recording it
    // would pull the percentiles down with near-zero times.
    if (busquedas == b) return;
    tiempos.push_back(ms_since(t0));
    rollouts_medidos += rollouts - r;
  }
};

// Nearest-rank percentile, sorted on its own copy. With 5 values and q 0.5, ceil(2.5) is 3, so
// index 2, the middle one; with 60 values and q 0.99, ceil(59.4) is 60, so index 59, the largest.
// q must be above 0, because the rank is lowered by one before it becomes unsigned.
double percentil(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  std::size_t i = std::min(v.size() - 1, std::size_t(std::ceil(q * double(v.size())) - 1));
  return v[i];
}

struct Decisiones {
  std::vector<double> tiempos;
  std::uint64_t rollouts = 0;
  int partidas = 0;
};

// Matches of one searching level against level 1, seats and decks alternating.
Decisiones medir(int nivel, int partidas) {
  Decisiones d;
  for (int i = 0; i < partidas; ++i) {
    Game g;
    // i % 2 picks the searcher's seat and (i / 2) % 2 the deck order, so four matches in a row
    // cover the four combinations. Keep the number of matches a multiple of 4 for an even balance.
    preparar(g, 5000 + i, (i / 2) % 2);
    // Seeds depend on i alone, so a second level measured with this function meets the same setups
    // and the same opponent seeds.
    Cronometrada busca(nivel, 900 + std::uint64_t(i));
    AI normal(AI::NORMAL, 1900 + std::uint64_t(i));
    if (i % 2)
      jugar(g, normal, busca);
    else
      jugar(g, busca, normal);
    d.tiempos.insert(d.tiempos.end(), busca.tiempos.begin(), busca.tiempos.end());
    d.rollouts += busca.rollouts_medidos;
    ++d.partidas;
  }
  return d;
}

}  // namespace

int main() {
  const std::string path = std::string(LMR_SOURCE_ROOT) + "/data/cartas.json";
  auto db = std::make_shared<CardDb>();
  if (!db->load_file(path, &g_decks)) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  g_db = std::move(db);

  // A copy of a match in the middle of play (round 6 of a level-1 match).
  {
    Game g;
    preparar(g, 17, false);
    AI a0(AI::NORMAL, 1), a1(AI::NORMAL, 2);
    g.controllers = {&a0, &a1};
    g.quiet = true;
    std::unique_ptr<Game> medio;
    // Takes the copy at the first turn event of round 6; the test on medio keeps later turns of
    // that round from replacing it. The match itself then plays on to its end.
    g.evento.connect([&](const Event& e) {
      if (e.type == EventType::turno && g.round_num == 6 && !medio) medio = g.clonar();
    });
    Task<void> t = g.run();
    t.start();
    // A match that ended before round 6 leaves medio empty, and the finished match is copied
    // instead.
    const Game& base = medio ? *medio : g;
    const int n = 200000;
    std::size_t bytes = 0;
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
      std::unique_ptr<Game> c = base.clonar();
      // Despite its name this adds up cards, not bytes. Reading each copy gives the loop a result
      // that is used, and dividing by n below gives the cards in one copy.
      bytes += c->pool.size();
    }
    const double us = ms_since(t0) * 1000.0 / n;
    // An estimate added up by hand: the pool counts at its capacity, the players' card lists at
    // their present size, and other heap memory is left out.
    std::size_t tam = sizeof(Game) + base.pool.capacity() * sizeof(CardInst);
    for (const auto& pl : base.players)
      tam += sizeof(PlayerState) +
             sizeof(int) * (pl.deck.size() + pl.hand.size() + pl.field.size() + pl.grave.size() + pl.exhausted.size());
    std::printf("clone_us: %.3f\n", us);
    std::printf("clone_bytes: %zu\n", tam);
    std::printf("clone_cards: %zu\n", bytes / n);
  }

  // Level 1 against level 1, without a log (as in the rollouts) and with one.
  for (bool con_log : {false, true}) {
    // The two counts differ, but the figure is a rate, so they remain comparable. Building and
    // setting up each match falls inside the timed stretch.
    const int n = con_log ? 5000 : 20000;
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
      Game g;
      preparar(g, i + 1, i % 2);
      g.quiet = !con_log;
      // Seeds 2i and 2i + 1 never repeat within a pass, so no two controllers in it start from the
      // same seed.
      AI a0(AI::NORMAL, std::uint64_t(2 * i)), a1(AI::NORMAL, std::uint64_t(2 * i + 1));
      jugar(g, a0, a1);
    }
    const double s = ms_since(t0) / 1000.0;
    std::printf("%s: %.0f\n", con_log ? "l1_matches_per_second_logged" : "l1_matches_per_second", n / s);
  }

  // Decision times.
  {
    Decisiones d2 = medir(AI::DIFICIL, 60);
    std::printf("l2_decision_p50_ms: %.3f\n", percentil(d2.tiempos, 0.50));
    std::printf("l2_decision_p99_ms: %.3f\n", percentil(d2.tiempos, 0.99));
    std::printf("l2_decisions: %zu\n", d2.tiempos.size());
    std::printf("l2_rollouts_per_decision: %.1f\n", d2.tiempos.empty() ? 0.0 : double(d2.rollouts) / d2.tiempos.size());
    Decisiones d3 = medir(AI::MUY_DIFICIL, 12);
    std::printf("l3_decision_p50_ms: %.3f\n", percentil(d3.tiempos, 0.50));
    std::printf("l3_decision_p99_ms: %.3f\n", percentil(d3.tiempos, 0.99));
    std::printf("l3_decisions: %zu\n", d3.tiempos.size());
    std::printf("l3_rollouts_per_decision: %.1f\n", d3.tiempos.empty() ? 0.0 : double(d3.rollouts) / d3.tiempos.size());
  }

  // Level 2 against level 1: seats and decks alternate; the rate counts wins only.
  {
    const int n = 1000;
    int ganadas = 0, empates = 0;
    for (int i = 0; i < n; ++i) {
      Game g;
      preparar(g, 90000 + i, (i / 2) % 2);
      AI busca(AI::DIFICIL, 7000 + std::uint64_t(i)), normal(AI::NORMAL, 8000 + std::uint64_t(i));
      const int asiento = i % 2;
      if (asiento)
        jugar(g, normal, busca);
      else
        jugar(g, busca, normal);
      // The winner is a seat number, so it is compared with the seat the searcher took in this
      // match. The value 2 marks a draw, which stays in n and so lowers the win rate.
      if (g.winner == asiento) ++ganadas;
      if (g.winner == 2) ++empates;
    }
    const double p = double(ganadas) / n;
    const double z = 1.96;
    // Wilson score interval.
    const double den = 1 + z * z / n;
    const double centro = (p + z * z / (2 * n)) / den;
    // Here media is the half-width of the interval, not a mean. With 700 wins in 1000, centro is
    // about 0.699 and media about 0.028, which gives 0.671 to 0.728. The factor 4.0 makes the
    // product a double before n is multiplied in twice.
    const double media = z * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n)) / den;
    std::printf("l2_vs_l1_win_rate: %.3f\n", p);
    std::printf("l2_vs_l1_ci95_low: %.3f\n", centro - media);
    std::printf("l2_vs_l1_ci95_high: %.3f\n", centro + media);
    std::printf("l2_vs_l1_matches: %d\n", n);
    std::printf("l2_vs_l1_wins: %d\n", ganadas);
    std::printf("l2_vs_l1_draws: %d\n", empates);
  }
  return 0;
}
