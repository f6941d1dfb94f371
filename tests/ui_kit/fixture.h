// A fresh tree, loop, settings and kit state under the manual clock for each case, with the log
// lines captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/ui/tree.h"
#include "player_data/ajustes.h"
#include "ui_kit/recursos.h"

struct KitFixture : ::testing::Test {
  std::vector<std::string> logs;
  void SetUp() override {
    platform::Loop::get().reset();
    platform::Loop::get().set_manual_clock(true);
    platform::ui::SceneTree::reset();
    platform::ui::SceneTree::get().set_viewport_size({1600, 900});
    platform::features::clear_forced();
    Ajustes::reiniciar_para_pruebas();
    recursos::olvidar_para_pruebas();
    platform::set_log_sink([this](std::string_view l) { logs.emplace_back(l); });
    platform::set_log_quiet(true);
  }
  void TearDown() override {
    platform::ui::SceneTree::reset();
    platform::features::clear_forced();
    platform::set_log_sink(nullptr);
    platform::set_log_quiet(false);
  }
  static void frame(int n = 1, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) platform::Loop::get().step(dt);
  }
  // Steps whole frames of dt until `seconds` have gone by.
  static void run_for(double seconds, double dt = 1.0 / 60.0) {
    int n = static_cast<int>(seconds / dt + 0.5);
    frame(n, dt);
  }
  int count_logs(const std::string& part) const {
    int n = 0;
    for (auto& l : logs)
      if (l.find(part) != std::string::npos) ++n;
    return n;
  }
};
