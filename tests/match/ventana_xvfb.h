// The match fixture with a 1600 x 900 GL window on a private X server (Xvfb, Mesa), shared by the
// suite's tests; a test is skipped where Xvfb is not installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture.h"
#include "platform/ui/tree.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"

class MesaRender : public MesaTest {
 protected:
  static void SetUpTestSuite() {
    using namespace platform::ui;
    if (!VirtualDisplay::available()) return;
    display_ = VirtualDisplay::start(1600, 900).release();
    if (!display_) return;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    WindowSettings ws;
    ws.width = 1600;
    ws.height = 900;
    ws.resizable = false;
    ws.vsync = false;
    window_ = Window::open(ws).release();
  }
  static void TearDownTestSuite() {
    platform::ui::SceneTree::reset();
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!platform::ui::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(display_, nullptr) << "Xvfb did not start";
    ASSERT_NE(window_, nullptr) << "no GL window on the virtual display";
    MesaTest::SetUp();
    platform::ui::SceneTree::get().set_viewport_size(window_->size());
  }
  static inline platform::ui::VirtualDisplay* display_ = nullptr;
  static inline platform::ui::Window* window_ = nullptr;
};
