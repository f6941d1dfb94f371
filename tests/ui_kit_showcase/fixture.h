// A private per-user folder for each case (the profile is read from there), the catalogue of the
// source tree, and a fresh node tree under the manual clock.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/gfx/texture.h"
#include "platform/ui/tree.h"
#include "player_data/perfil.h"

namespace fs = std::filesystem;

class Vitrina : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    base_ = fs::temp_directory_path() / ("lmr_vitrina_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::remove_all(base_);
    fs::create_directories(base_ / "user");
    platform::paths::set_user_dir((base_ / "user").string());
    platform::set_log_quiet(true);
    Perfil::reiniciar_para_pruebas();
    platform::features::clear_forced();
    platform::Loop::get().reset();
    platform::Loop::get().set_manual_clock(true);
    platform::ui::SceneTree::reset();
    platform::ui::SceneTree::get().set_viewport_size({800, 600});
  }
  void TearDown() override {
    platform::ui::SceneTree::reset();
    platform::features::clear_forced();
    Perfil::reiniciar_para_pruebas();
    fs::remove_all(base_);
  }
  static void frame(int n = 1, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) platform::Loop::get().step(dt);
  }
  static platform::ui::Control& root() { return platform::ui::SceneTree::get().root(); }
  fs::path base_;
};

// While it lives, the user's pictures folder is `fotos` (HOME and the XDG configuration point into
// `base`); the environment is put back afterwards.
class CarpetaFotos {
 public:
  CarpetaFotos(const fs::path& base, const fs::path& fotos) {
    for (const char* v : {"HOME", "XDG_CONFIG_HOME"})
      if (const char* x = std::getenv(v)) antes_[v] = x;
    fs::create_directories(base / "casa" / ".config");
    fs::create_directories(fotos);
    setenv("HOME", (base / "casa").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base / "casa" / ".config").c_str(), 1);
    std::ofstream(base / "casa" / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << fotos.string() << "\"\n";
  }
  ~CarpetaFotos() {
    for (const char* v : {"HOME", "XDG_CONFIG_HOME"})
      if (antes_.count(v))
        setenv(v, antes_[v].c_str(), 1);
      else
        unsetenv(v);
  }

 private:
  std::map<std::string, std::string> antes_;
};
