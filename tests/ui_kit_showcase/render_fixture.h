// A private X server (Xvfb with Mesa) and one GL window for the whole suite, a fresh tree under the
// manual clock per case, and helpers to draw the tree, sample pixels and keep the frame as a PNG.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/gfx/image.h"
#include "platform/ui/tree.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"

class RenderVitrina : public ::testing::Test {
 protected:
  static constexpr int ANCHO = 1280, ALTO = 800;
  static void SetUpTestSuite() {
    if (!platform::ui::VirtualDisplay::available()) return;
    display_ = platform::ui::VirtualDisplay::start(ANCHO, ALTO).release();
    if (!display_) return;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    platform::ui::WindowSettings ws;
    ws.width = ANCHO;
    ws.height = ALTO;
    ws.resizable = false;
    ws.vsync = false;
    window_ = platform::ui::Window::open(ws).release();
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
    // The display lives until the process ends (exit handlers of GL and X may still use it).
  }
  void SetUp() override {
    if (!platform::ui::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(display_, nullptr) << "Xvfb did not start";
    ASSERT_NE(window_, nullptr) << "no GL window on the virtual display";
    platform::set_log_quiet(true);
    platform::Loop::get().reset();
    platform::Loop::get().set_manual_clock(true);
    platform::ui::SceneTree::reset();
    platform::ui::SceneTree::get().set_viewport_size(window_->size());
  }
  void TearDown() override { platform::ui::SceneTree::reset(); }
  // Steps the loop and draws the tree n times; the picture of the last frame.
  static platform::gfx::Image frames(int n = 1, double dt = 1.0 / 60.0) {
    platform::gfx::Image img;
    for (int i = 0; i < n; ++i) {
      platform::Loop::get().step(dt);
      platform::gfx::DrawList dl;
      platform::ui::SceneTree::get().draw(dl);
      window_->render(dl, platform::gfx::Color(0.03f, 0.035f, 0.07f, 1));
      img = window_->capture();
      window_->present();
      platform::ui::SceneTree::get().frame_drawn.emit();
    }
    return img;
  }
  static void guardar(const platform::gfx::Image& img, const std::string& nombre) {
    platform::gfx::save_image(img, nombre);
  }
  static float lum(platform::gfx::Color c) { return (c.r + c.g + c.b) / 3.f; }
  static platform::ui::VirtualDisplay* display_;
  static platform::ui::Window* window_;
};
inline platform::ui::VirtualDisplay* RenderVitrina::display_ = nullptr;
inline platform::ui::Window* RenderVitrina::window_ = nullptr;
