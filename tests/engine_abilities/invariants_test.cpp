// Whole matches with the packaged catalogue and random legal decks from `Mazos::aleatorio`,
// between random-answer controllers: every match ends, and the state invariants hold after every
// change the engine announces.
#include <gtest/gtest.h>

#include "../engine/sim.h"

using namespace engine;

TEST(EngineAbilities, RandomDecksKeepEveryInvariant) {
  platform::paths::set_resource_root(LMR_SOURCE_ROOT);
  Mazos::recargar();
  sim::RandomDecks r = sim::random_decks(400, 20261231);
  ASSERT_TRUE(r.db) << "the packaged card file could not be read";
  EXPECT_EQ(r.illegal, 0);
  EXPECT_GT(r.db->size(), 100u);
  const DeckRecord& first = r.decks->at(r.names[0]);
  EXPECT_EQ(first.basicas.size() + first.elites.size(), 28u);
  long rounds = 0;
  int faults = 0;
  for (std::uint64_t i = 0; i < 10000 && faults < 5; ++i) {
    Game g;
    std::string mid;
    auto conn = g.changed.connect([&] {
      if (mid.empty() && !g.players.empty()) mid = sim::check_invariants(g);
    });
    // One match in ten mixes garbage into the answers.
    std::string fault = sim::play_random(g, r, 7000 + i, i % 10 == 0 ? 0.2 : 0.0);
    conn.disconnect();
    rounds += g.round_num;
    if (fault.empty()) fault = mid;
    if (!fault.empty()) {
      ++faults;
      ADD_FAILURE() << "match " << i << ": " << fault;
    }
  }
  EXPECT_GT(rounds, 10000 * 3) << "matches that barely start play nothing";
}
