// Runs an engine coroutine to its end inside the call, failing the test if it ever waits: with
// no pacer nothing in the rules may suspend.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "engine/game.h"

namespace engine::sim {

inline void sync(Task<void> t) {
  t.start();
  ASSERT_TRUE(t.done()) << "a coroutine waited with no pacer";
}
inline Task<void> awaiting(MaybeTask m) {
  co_await m;
}
inline void sync(MaybeTask m) {
  sync(awaiting(std::move(m)));
}
template <typename T>
T sync(Task<T> t) {
  t.start();
  EXPECT_TRUE(t.done());
  return t.result();
}

}  // namespace engine::sim
