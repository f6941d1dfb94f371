// A fresh tree under the manual clock for each case.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/loop.h"
#include "platform/ui/tree.h"

// Gives each case a reset loop on a manual clock, stepped by frame(), and a fresh 800x600 tree,
// which TearDown drops so that its nodes do not outlive the case.
struct UiFixture : ::testing::Test {
  void SetUp() override {
    platform::Loop::get().reset();
    platform::Loop::get().set_manual_clock(true);
    platform::ui::SceneTree::reset();
    platform::ui::SceneTree::get().set_viewport_size({800, 600});
  }
  void TearDown() override { platform::ui::SceneTree::reset(); }
  static void frame(int n = 1, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) platform::Loop::get().step(dt);
  }
};
