// A fresh node tree under the manual clock, a private per-user folder, empty picture caches, and
// a match engine loaded with the real card file for making cards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/game.h"
#include "match/card_view.h"
#include "match/ficha.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/damage.h"
#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"
#include "platform/ui/tree.h"
#include "player_data/ajustes.h"
#include "player_data/perfil.h"
#include "player_data/ui/perfil_imagenes.h"
#include "ui_kit/recursos.h"

namespace fs = std::filesystem;
namespace gfx = platform::gfx;

class MesaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    base_ = fs::temp_directory_path() / ("lmr_match_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::remove_all(base_);
    fs::create_directories(base_ / "user");
    platform::paths::set_user_dir((base_ / "user").string());
    platform::paths::set_resource_root(LMR_SOURCE_ROOT);
    platform::set_log_quiet(true);
    platform::options::set({});
    olvidar();
    platform::Loop::get().reset();
    platform::Loop::get().set_manual_clock(true);
    platform::ui::SceneTree::reset();
    platform::ui::SceneTree::get().set_viewport_size({1600, 900});
    game_ = std::make_unique<engine::Game>();
    ASSERT_TRUE(game_->load_data(std::string(LMR_SOURCE_ROOT) + "/data/cartas.json"));
  }
  void TearDown() override {
    platform::ui::SceneTree::reset();
    platform::Loop::get().reset();
    game_.reset();
    olvidar();
    platform::options::set({});
    platform::paths::set_resource_root(LMR_SOURCE_ROOT);
    fs::remove_all(base_);
  }
  static void olvidar() {
    Perfil::reiniciar_para_pruebas();
    Ajustes::reiniciar_para_pruebas();
    PerfilUI::olvidar_para_pruebas();
    match::CardView::olvidar_para_pruebas();
    match::Ficha::olvidar_para_pruebas();
    recursos::olvidar_para_pruebas();
    gfx::texture_cache::clear();
    platform::fx::clear_shader_cache();
  }
  static void frame(int n = 1, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) platform::Loop::get().step(dt);
  }
  // Of the next n frames, on how many the node's own drawing changed (what a frame drawn in part
  // would draw again of it).
  static int cuadros_cambiados(platform::ui::Control& n, int cuadros) {
    gfx::FrameDiff diff;
    gfx::FrameDiff::Inputs in;
    in.stamp = [](const gfx::Texture&) { return std::uint64_t(0); };
    int cambiados = 0;
    for (int f = 0; f <= cuadros; ++f) {
      frame(1);
      gfx::DrawList dl;
      dl.push_transform(n.global_transform());
      n.draw(dl);
      dl.pop_transform();
      in.time = platform::Loop::get().real_time();
      bool cambio = diff.compare(dl, 1600, 900, in).area(1600, 900) > 0;
      if (f > 0 && cambio) ++cambiados;
    }
    return cambiados;
  }
  // A card of the real catalogue, owned by seat 0.
  engine::CardInst carta(const std::string& id, bool elite = false, int owner = 0) {
    int uid = game_->new_card(id, owner, elite);
    EXPECT_GT(uid, 0) << id;
    return game_->card(uid);
  }
  // A private resource root holding the given pictures (paths relative to it), for the lookups
  // that fall back picture by picture.
  void raiz_con(const std::vector<std::string>& imagenes, int w = 60, int h = 84) {
    fs::path r = base_ / "res";
    for (auto& rel : imagenes) {
      fs::path p = r / rel;
      fs::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << gfx::encode_webp(gfx::Image(w, h, gfx::Color(0.2f, 0.4f, 0.6f)), 100.f, true);
    }
    fs::create_directories(r);
    platform::paths::set_resource_root(r.string());
    olvidar();
  }
  fs::path base_;
  std::unique_ptr<engine::Game> game_;
};
