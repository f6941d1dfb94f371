// A private X server (Xvfb) for drawing without a screen: render tests, benchmarks and the
// screenshot tools start one on a free display number and point DISPLAY at it.
#pragma once

#include <memory>
#include <string>

namespace platform::ui {

class VirtualDisplay {
 public:
  // Whether Xvfb is installed (found on PATH).
  static bool available();
  // Starts Xvfb on a free display of its own choosing and sets DISPLAY; null when it cannot.
  static std::unique_ptr<VirtualDisplay> start(int width = 1600, int height = 900);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& display() const { return display_; }

 private:
  VirtualDisplay() = default;
  int pid_ = -1;
  std::string display_;
  std::string old_display_;
  bool had_display_ = false;
};

class Window;

// A window of a fixed size on a private Xvfb, for render tests, benchmarks and screenshot tools:
// the display first (SDL is pointed at it), then a window without vsync that cannot be resized.
// `window` is null when either cannot be made, and `error` says which.
struct VirtualWindow {
  std::unique_ptr<VirtualDisplay> display;
  std::unique_ptr<Window> window;
  std::string error;
  VirtualWindow();
  VirtualWindow(VirtualWindow&&) noexcept;
  ~VirtualWindow();
};
VirtualWindow open_virtual_window(int width, int height);

}  // namespace platform::ui
