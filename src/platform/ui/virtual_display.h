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

}  // namespace platform::ui
