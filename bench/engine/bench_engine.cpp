// Headless match simulator: plays N seeded matches between two random-answer controllers with no
// pacer and prints the throughput. Every match is also checked against the state invariants.
//
//   bench_engine [N=10000] [seed=1] [cards file]
//   bench_engine aleatorio [N=10000] [seed=1]
//     the packaged catalogue with random legal decks from `Mazos::aleatorio` (a pool of 400,
//     paired at random per match).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../../tests/engine/sim.h"
#include "engine/game.h"

using namespace engine;

namespace {

// Writes db and decks only when every check has passed, so a rejected file leaves db null, which
// is what main tests after trying its candidates.
bool usable(const std::string& path, std::shared_ptr<CardDb>& db, DeckMap& decks) {
  auto d = std::make_shared<CardDb>();
  DeckMap m;
  if (!d->load_file(path, &m) || !m.count("Alba") || !m.count("Crepúsculo")) return false;
  // The file must build both starter decks.
  Game g;
  g.load_db(d, &m);
  if (!g.setup("Alba", "Crepúsculo", "A", "B", 1)) return false;
  db = d;
  decks = std::move(m);
  return true;
}

// Matches with the packaged catalogue and random legal decks.
int bench_aleatorio(long n, long seed) {
  // An existing resource root is kept only when LUMAREST_RECURSOS is set as well; in the other
  // cases the source tree is used.
  if (platform::paths::resource_root().empty() || !std::getenv("LUMAREST_RECURSOS"))
    platform::paths::set_resource_root(LMR_SOURCE_ROOT);
  auto t_decks = std::chrono::steady_clock::now();
  // Timed apart from the matches, so the cost of building decks doesn't lower matches_per_second.
  sim::RandomDecks r = sim::random_decks(400, std::uint64_t(seed));
  double deck_secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t_decks).count();
  if (!r.db) {
    std::fprintf(stderr, "bench_engine: the packaged card file could not be read\n");
    return 1;
  }
  long rounds = 0, broken = 0, draws = 0;
  long wins[2] = {0, 0};
  auto t0 = std::chrono::steady_clock::now();
  for (long i = 0; i < n; ++i) {
    Game g;
    // Match seeds are spaced by 1000003 per run seed: seed 1 starts at 1000003 and seed 2 at
    // 2000006, so neighbouring runs share no match until n passes that distance.
    std::string fault = sim::play_random(g, r, std::uint64_t(seed) * 1000003 + std::uint64_t(i));
    // The counter goes up for every faulty match, but only the first five are printed.
    if (!fault.empty() && broken++ < 5) std::fprintf(stderr, "match %ld: %s\n", i, fault.c_str());
    rounds += g.round_num;
    // 2 is a draw and 0 or 1 a seat. A negative winner is counted nowhere, so wins and draws can
    // add up to less than n.
    if (g.winner == 2)
      ++draws;
    else if (g.winner >= 0)
      ++wins[g.winner];
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("mode: aleatorio\n");
  std::printf("cards_file: %s\n", platform::paths::res(Mazos::ARCHIVO).c_str());
  std::printf("catalogue_cards: %zu\n", r.db->size());
  std::printf("random_decks: %zu\n", r.names.size());
  std::printf("illegal_decks: %d\n", r.illegal);
  std::printf("deck_build_seconds: %.3f\n", deck_secs);
  std::printf("matches: %ld\n", n);
  std::printf("seconds: %.3f\n", secs);
  std::printf("matches_per_second: %.0f\n", n / secs);
  std::printf("rounds_per_match: %.2f\n", double(rounds) / n);
  std::printf("wins_seat0: %ld\nwins_seat1: %ld\ndraws: %ld\n", wins[0], wins[1], draws);
  std::printf("broken_matches: %ld\n", broken);
  return broken || r.illegal ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "aleatorio") {
    long n = argc > 2 ? std::atol(argv[2]) : 10000;
    long seed = argc > 3 ? std::atol(argv[3]) : 1;
    // atol gives 0 for text that isn't a number, so such an argument runs one match, and the
    // divisions by n stay defined.
    return bench_aleatorio(n <= 0 ? 1 : n, seed);
  }
  long n = argc > 1 ? std::atol(argv[1]) : 10000;
  long seed = argc > 2 ? std::atol(argv[2]) : 1;
  if (n <= 0) n = 1;
  std::shared_ptr<CardDb> db;
  DeckMap decks;
  std::string used;
  // Tried in this order, and an empty entry means no file was given. An unusable file from the
  // command line falls through to the next one, so the cards_file line printed at the end tells
  // which was really played.
  std::string candidates[] = {argc > 3 ? argv[3] : "", std::string(LMR_SOURCE_ROOT) + "/data/cartas.json",
                              std::string(LMR_SOURCE_ROOT) + "/tests/engine/fixtures/cartas_prueba.json"};
  for (const auto& c : candidates)
    if (!c.empty() && usable(c, db, decks)) {
      used = c;
      break;
    }
  if (!db) {
    std::fprintf(stderr, "bench_engine: no usable card file\n");
    return 1;
  }

  auto shared_decks = std::make_shared<DeckMap>(decks);
  long rounds = 0, broken = 0, draws = 0;
  long wins[2] = {0, 0};
  auto t0 = std::chrono::steady_clock::now();
  for (long i = 0; i < n; ++i) {
    Game g;
    g.load_db(db, shared_decks);
    g.quiet = true;
    // The two decks are chosen independently, so four matches in a row cover all four pairings,
    // including each deck against itself.
    g.setup(i % 2 ? "Crepúsculo" : "Alba", (i / 2) % 2 ? "Crepúsculo" : "Alba", "A", "B", seed * 1000003 + i);
    // Consecutive seeds keep the two controllers apart: with seed 1, match 3 gets 7926 and 7927,
    // and match 4 goes on from 7928.
    sim::RandomController c0(seed * 7919 + i * 2 + 1), c1(seed * 7919 + i * 2 + 2);
    g.controllers = {&c0, &c1};
    auto t = g.run();
    t.start();
    // Invariants are checked only on a match that ran to its end; one left waiting counts as
    // broken.
    std::string fault = t.done() ? sim::check_invariants(g) : "unfinished";
    if (!fault.empty() && broken++ < 5) std::fprintf(stderr, "match %ld: %s\n", i, fault.c_str());
    rounds += g.round_num;
    if (g.winner == 2)
      ++draws;
    else if (g.winner >= 0)
      ++wins[g.winner];
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Copies of a match in the middle of its play, as the computer opponent makes for rollouts.
  double clone_us = 0;
  {
    Game g;
    g.load_db(db, shared_decks);
    g.quiet = true;
    g.setup("Alba", "Crepúsculo", "A", "B", seed);
    sim::RandomController c0(seed), c1(seed + 1);
    g.controllers = {&c0, &c1};
    // Stop the match at its sixth round by ending it from a listener, then copy that state.
    GameState mid;
    // The listener only copies the state, at the first change signalled in round 6, and the match
    // then plays on. An empty player list in mid means nothing has been captured yet.
    auto conn = g.changed.connect([&] {
      if (g.round_num == 6 && mid.players.empty()) mid = static_cast<const GameState&>(g);
    });
    auto t = g.run();
    t.start();
    conn.disconnect();
    // Puts back just the GameState part; the rest of g stays as the end of the match left it. If
    // round 6 never came, the final state is what gets copied below.
    if (!mid.players.empty()) static_cast<GameState&>(g) = mid;
    const int reps = 200000;
    std::size_t sink = 0;
    auto c0t = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
      auto copy = g.clonar();
      // The sum is tested after the loop, so the copies have a result that is used.
      sink += copy->pool.size();
    }
    clone_us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - c0t).count() / reps;
    if (sink == 0) std::printf("clone_empty: 1\n");
  }
  struct rusage ru {};
  // ru_maxrss is in kilobytes on Linux and is the peak of the whole process, so it covers loading,
  // the matches and the copies together.
  getrusage(RUSAGE_SELF, &ru);
  std::printf("cards_file: %s\n", used.c_str());
  std::printf("matches: %ld\n", n);
  std::printf("seconds: %.3f\n", secs);
  std::printf("matches_per_second: %.0f\n", n / secs);
  std::printf("rounds_per_match: %.2f\n", double(rounds) / n);
  std::printf("wins_seat0: %ld\nwins_seat1: %ld\ndraws: %ld\n", wins[0], wins[1], draws);
  std::printf("broken_matches: %ld\n", broken);
  std::printf("clone_us: %.3f\n", clone_us);
  std::printf("peak_rss_kb: %ld\n", ru.ru_maxrss);
  return broken ? 2 : 0;
}
