// A fresh tree, loop, settings and kit state under the manual clock for each case, with the log
// lines captured.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/ui/tree.h"
#include "player_data/ajustes.h"
#include "platform/ui/theme.h"
#include "ui_kit/recursos.h"
#include "ui_kit/sonido.h"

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
    platform::audio::init(platform::audio::Backend::Silent);
    // Every sound "exists" as half a second of silence unless a case says otherwise.
    Sonido::reiniciar_para_pruebas([this](const std::string& ruta) -> platform::audio::StreamPtr {
      ++cargas[ruta];
      for (auto& f : faltan)
        if (ruta.find(f) != std::string::npos) return nullptr;
      auto it = largos.find(ruta);
      return platform::audio::make_silence(it == largos.end() ? 0.5 : it->second);
    });
    auto& th = platform::ui::theme();
    th.scroll_v.reset();
    th.scroll_h.reset();
    th.marks.clear();
  }
  std::vector<std::string> faltan;       // parts of paths whose files are missing
  std::map<std::string, double> largos;  // lengths of some sounds, by path
  std::map<std::string, int> cargas;     // loads by path
  void TearDown() override {
    platform::ui::SceneTree::reset();
    Sonido::reiniciar_para_pruebas();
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
  // Makes the sound holder and lets it enter the tree.
  static void sonido_listo() {
    Sonido::preparar();
    frame();
  }
  static void press(platform::gfx::Vec2 p, platform::ui::MouseButton b = platform::ui::MouseButton::Left) {
    platform::ui::tree().input(platform::ui::InputEvent::mouse_motion(p));
    platform::ui::tree().input(platform::ui::InputEvent::mouse_button(p, b, true, platform::ui::button_bit(b)));
  }
  static void release(platform::gfx::Vec2 p, platform::ui::MouseButton b = platform::ui::MouseButton::Left) {
    platform::ui::tree().input(platform::ui::InputEvent::mouse_button(p, b, false, 0));
  }
  int count_logs(const std::string& part) const {
    int n = 0;
    for (auto& l : logs)
      if (l.find(part) != std::string::npos) ++n;
    return n;
  }
};
