/*
 * Exercises coroutine tasks together with the frame loop, signals, timers and notifiers, on one
 * thread and a manual clock. A spawned task runs at once up to its first wait, and later calls to
 * step() resume it when its time, frame or notice has come. The TaskScope owns the tasks: when it
 * ends, they are destroyed along with the waits and signal connections they hold.
 */
#include <gtest/gtest.h>

#include "platform/core/loop.h"
#include "platform/core/signal.h"
#include "platform/core/task.h"

using namespace platform;

namespace {

// Resets the loop before and after each test, because loop() is shared and leftover waits, pauses
// or time scales would leak into the next one.
struct LoopFixture : ::testing::Test {
  void SetUp() override {
    loop().reset();
    loop().set_manual_clock(true);
  }
  void TearDown() override { loop().reset(); }
};

Task<int> add_one(int x) { co_return x + 1; }

Task<int> chain(int depth) {
  int v = 0;
  for (int i = 0; i < depth; ++i) v = co_await add_one(v);
  co_return v;
}

TEST(Task, RunsSynchronouslyWhenNothingSuspends) {
  // A long chain of awaits completes inside one start() with no loop and no stack growth.
  auto t = chain(1'000'000);
  // start() returns true when the task finished before it returned, and only then is the result
  // ready to read.
  EXPECT_TRUE(t.start());
  EXPECT_EQ(t.result(), 1'000'000);
}

TEST(Task, IsLazy) {
  bool ran = false;
  auto f = [&]() -> Task<void> {
    ran = true;
    co_return;
  };
  auto t = f();
  EXPECT_FALSE(ran);
  t.start();
  EXPECT_TRUE(ran);
}

TEST_F(LoopFixture, SleepFollowsGameTimeAndScale) {
  double woke = -1;
  // The coroutine reads its captures through the closure object, so f must outlive the task.
  // Declared before the scope, it is destroyed after it.
  auto f = [&]() -> Task<void> {
    co_await loop().seconds(1.0);
    woke = loop().time();
  };
  TaskScope scope;
  scope.spawn(f());
  loop().time_scale = 0.5;
  for (int i = 0; i < 120; ++i) loop().step(1.0 / 60);  // 2 s real = 1 s game
  EXPECT_NEAR(woke, 1.0, 1e-6);
}

TEST_F(LoopFixture, RealTimeSleepRunsWhilePaused) {
  int stage = 0;
  auto f = [&]() -> Task<void> {
    co_await loop().seconds(0.5, /*real_time=*/true);
    stage = 1;
    co_await loop().seconds(0.5);
    stage = 2;
  };
  TaskScope scope;
  scope.spawn(f());
  loop().paused = true;
  // One real second passes: the real-time wait ends halfway, and the game-time wait that follows
  // it stands still under the pause.
  for (int i = 0; i < 60; ++i) loop().step(1.0 / 60);
  EXPECT_EQ(stage, 1);  // the game-time wait does not advance while paused
  loop().paused = false;
  for (int i = 0; i < 60; ++i) loop().step(1.0 / 60);
  EXPECT_EQ(stage, 2);
}

TEST_F(LoopFixture, NextFrameWaitsExactlyNFrames) {
  std::vector<std::uint64_t> frames;
  auto f = [&]() -> Task<void> {
    co_await loop().next_frame();
    frames.push_back(loop().frame());
    co_await loop().next_frame(2);
    frames.push_back(loop().frame());
  };
  TaskScope scope;
  scope.spawn(f());
  for (int i = 0; i < 5; ++i) loop().step();
  // The count starts at 0 after the reset. The first wait ends in frame 1 and the wait for two
  // frames ends in frame 3.
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 3}));
}

TEST_F(LoopFixture, DestroyedOwnerIsNeverResumed) {
  int resumed = 0;
  auto f = [&]() -> Task<void> {
    co_await loop().seconds(0.1);
    ++resumed;
  };
  {
    TaskScope scope;
    scope.spawn(f());
    scope.spawn(f());
    // Both tasks are already suspended here, since spawn() runs each up to its first wait.
    EXPECT_EQ(loop().pending_waits(), 2u);
  }
  EXPECT_EQ(loop().pending_waits(), 0u);
  for (int i = 0; i < 30; ++i) loop().step();
  EXPECT_EQ(resumed, 0);
}

TEST_F(LoopFixture, SignalsWithListenersAndAwaiters) {
  Signal<int, std::string> sig;
  int sum = 0;
  auto c1 = sig.connect([&](int a, const std::string&) { sum += a; });
  // A listener that disconnects another during emission: the other is not called afterwards.
  Connection c3;
  // c3 is still empty at this point; the reference sees the connection assigned below. Listeners
  // run in the order they connected, so this one removes c3 before its turn in the first emission.
  auto c2 = sig.connect([&](int, const std::string&) { c3.disconnect(); });
  c3 = sig.connect([&](int, const std::string&) { sum += 1000; });
  std::string got;
  auto f = [&]() -> Task<void> {
    auto [n, s] = co_await sig.next();
    got = s + std::to_string(n);
  };
  TaskScope scope;
  scope.spawn(f());
  sig.emit(5, "x");
  sig.emit(7, "y");
  // Just the first listener adds to the sum, 5 + 7; one call to the third would have added 1000.
  EXPECT_EQ(sum, 12);
  EXPECT_EQ(got, "x5");  // the awaiter takes one emission and leaves
  // The two listeners still connected remain; the third was disconnected and the awaiter left
  // after its one emission.
  EXPECT_EQ(sig.listener_count(), 2u);
}

TEST_F(LoopFixture, DestroyedAwaiterDisconnectsFromSignal) {
  Signal<> sig;
  bool done = false;
  auto f = [&]() -> Task<void> {
    co_await sig.next();
    done = true;
  };
  {
    TaskScope scope;
    scope.spawn(f());
    // A task waiting on a signal counts as a listener until it is resumed or destroyed.
    EXPECT_EQ(sig.listener_count(), 1u);
  }
  EXPECT_EQ(sig.listener_count(), 0u);
  sig.emit();
  EXPECT_FALSE(done);
}

TEST_F(LoopFixture, TimersRepeatAndCancel) {
  int fired = 0;
  {
    Timer t;
    t.start(0.25, [&] { ++fired; }, /*repeat=*/true);
    for (int i = 0; i < 60; ++i) loop().step(1.0 / 60);
    // Sixty frames make one second, which holds four periods of 0.25 s.
    EXPECT_EQ(fired, 4);
  }
  for (int i = 0; i < 60; ++i) loop().step(1.0 / 60);
  // The timer's destructor cancelled it, so its callback no longer touches anything.
  EXPECT_EQ(fired, 4);
}

TEST_F(LoopFixture, ProcessAndDeferred) {
  double total = 0;
  std::vector<int> order;
  auto p = loop().on_process([&](double dt) { total += dt; });
  loop().call_deferred([&] {
    order.push_back(1);
    // A call deferred from inside a deferred call waits for the next step, so a function that
    // keeps queueing itself cannot hold up a frame.
    loop().call_deferred([&] { order.push_back(2); });
  });
  loop().step(0.5);
  EXPECT_EQ(order, std::vector<int>{1});
  loop().step(0.5);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  p.stop();
  loop().step(0.5);
  // Two frames of 0.5 s were counted; the third came after stop().
  EXPECT_DOUBLE_EQ(total, 1.0);
}

}  // namespace

// A loop that sleeps between frames asks how long it may: until the next timer or wait, not at
// all while a frame wait is pending, and a notifier ends a wait early.
TEST_F(LoopFixture, NextDueWaitAndNotifierEndingAWaitEarly) {
  EXPECT_GE(loop().until_next_wait(), 1e8) << "nothing waits";
  Timer t;
  t.start(2.0, [] {});
  EXPECT_NEAR(loop().until_next_wait(), 2.0, 1e-9);
  loop().time_scale = 2.0;
  // The answer is in real seconds: 2 s of game time at scale 2 pass in 1 s.
  EXPECT_NEAR(loop().until_next_wait(), 1.0, 1e-9) << "game time runs twice as fast";
  loop().time_scale = 1.0;

  Notifier aviso;
  int despertares = 0;
  auto espera = [&]() -> Task<void> {
    co_await aviso.wait(10.0);
    ++despertares;
    co_await aviso.wait(0.5);  // not notified: ends by time
    ++despertares;
  };
  TaskScope scope;
  scope.spawn(espera());
  loop().step(0.1);
  EXPECT_EQ(despertares, 0);
  aviso.notify();
  // notify() makes the wait due but leaves resuming to the next step. Had the task resumed inside
  // the call, its second wait would show 0.5 here.
  EXPECT_NEAR(loop().until_next_wait(), 0.0, 1e-9) << "a notified wait is due at once";
  loop().step(0.01);
  EXPECT_EQ(despertares, 1);
  // The second wait began in the step before, so 0.3 s is too early and 0.6 s is past its limit of
  // 0.5.
  loop().step(0.3);
  EXPECT_EQ(despertares, 1);
  loop().step(0.3);
  EXPECT_EQ(despertares, 2);

  // A notice with nobody waiting makes the next wait return at once.
  aviso.notify();
  bool listo = false;
  auto otra = [&]() -> Task<void> {
    co_await aviso.wait(100.0);
    listo = true;
  };
  scope.spawn(otra());
  // No step ran since spawn(): the stored notice let the wait finish without suspending.
  EXPECT_TRUE(listo);

  auto cuadro = [&]() -> Task<void> { co_await loop().next_frame(); };
  scope.spawn(cuadro());
  // The timer started above still has about 1.29 s to go, so the zero comes from the frame wait.
  EXPECT_EQ(loop().until_next_wait(), 0.0) << "a frame wait wants the next frame now";
}
