// A private per-user folder and resource root for each case, empty picture caches, and a fresh
// node tree under the manual clock.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/paths.h"
#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"
#include "platform/ui/tree.h"
#include "player_data/ajustes.h"
#include "player_data/perfil.h"
#include "player_data/ui/perfil_imagenes.h"

namespace fs = std::filesystem;
namespace gfx = platform::gfx;

// Base fixture: SetUp gives each case its own folder tree and resets the shared profile, settings,
// caches, loop and node tree. A derived fixture that overrides SetUp must call this one first,
// because recurso and archivo write below base_.
class PlayerDataUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int contador = 0;
    // The process id separates test programs running at the same time, and the counter separates
    // cases within one process, so no two cases share a folder.
    base_ = fs::temp_directory_path() / ("lmr_pdui_" + std::to_string(::getpid()) + "_" + std::to_string(++contador));
    fs::remove_all(base_);
    fs::create_directories(base_ / "user");
    fs::create_directories(base_ / "res");
    platform::paths::set_user_dir((base_ / "user").string());
    platform::paths::set_resource_root((base_ / "res").string());
    platform::set_log_quiet(true);
    reiniciar();
    platform::Loop::get().reset();
    platform::Loop::get().set_manual_clock(true);
    platform::ui::SceneTree::reset();
    platform::ui::SceneTree::get().set_viewport_size({800, 600});
  }
  void TearDown() override {
    // The node tree is dropped before the profile, settings and texture caches are emptied, and
    // the folder goes last, once nothing from the case is using it.
    platform::ui::SceneTree::reset();
    reiniciar();
    fs::remove_all(base_);
  }
  static void reiniciar() {
    Perfil::reiniciar_para_pruebas();
    Ajustes::reiniciar_para_pruebas();
    PerfilUI::olvidar_para_pruebas();
    gfx::texture_cache::clear();
  }
  // Advances the manual clock by n steps of dt seconds; without these calls no time passes in a
  // test.
  static void frame(int n = 1, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) platform::Loop::get().step(dt);
  }
  // A packaged picture, stored losslessly so that its pixels come back exact.
  void recurso(const std::string& rel, const gfx::Image& img) {
    fs::path p = base_ / "res" / rel;
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // picture is complete on disk before the test asks for it. The same holds in archivo.
    std::ofstream(p, std::ios::binary) << gfx::encode_webp(img, 100.f, true);
  }
  // Writes raw bytes directly under base_, outside the user and resource folders, and returns the
  // path. Parent folders are not created, so nombre must be a plain file name; empty bytes give an
  // empty file.
  std::string archivo(const std::string& nombre, const std::string& bytes) {
    fs::path p = base_ / nombre;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  fs::path base_;
};

inline const gfx::Color ROJO = gfx::Color::rgb8(220, 30, 30);
inline const gfx::Color AZUL = gfx::Color::rgb8(30, 60, 220);
inline const gfx::Color VERDE = gfx::Color::rgb8(40, 200, 60);
inline const gfx::Color GRIS = gfx::Color::rgb8(120, 120, 120);

// A picture of one colour with a rectangle of another.
inline gfx::Image con_rect(int w, int h, gfx::Color fondo, int x, int y, int rw, int rh, gfx::Color dentro) {
  gfx::Image img(w, h, fondo);
  for (int j = y; j < y + rh; ++j)
    for (int i = x; i < x + rw; ++i) img.set_pixel(i, j, dentro);
  return img;
}

// Channel by channel within tol (0..255).
inline ::testing::AssertionResult cerca(gfx::Color a, gfx::Color b, int tol = 24) {
  // Distance on the 0..255 scale: channels 0.50 and 0.58 differ by 0.08 * 255 = 20.4, rounded to
  // 20, which passes the default tolerance of 24. Alpha is not compared.
  auto d = [](float x, float y) { return std::abs(static_cast<int>(std::lround((x - y) * 255))); };
  if (d(a.r, b.r) <= tol && d(a.g, b.g) <= tol && d(a.b, b.b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.r * 255 << ", " << a.g * 255 << ", " << a.b * 255 << ") vs ("
                                       << b.r * 255 << ", " << b.g * 255 << ", " << b.b * 255 << ")";
}
