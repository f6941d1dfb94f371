// Touch as a mouse: the node "Tactil" under the root sees every input event before the interface
// and turns the first finger's gestures into mouse events, so that screens written for a mouse work
// by touch. A tap is a left click where the finger lifts; moving more than MOVER pixels is a left
// drag from where the finger went down; holding still for MANTENER seconds vibrates and right-clicks
// at once. Other fingers are ignored until the first one lifts; raw touches never reach the
// interface.
#pragma once

#include <optional>

#include "platform/gfx/geometry.h"
#include "platform/ui/input.h"
#include "platform/ui/node.h"

class Tactil : public platform::ui::Node {
 public:
  static constexpr double MANTENER = 0.45;
  static constexpr float MOVER = 14.f;
  static constexpr int VIBRACION_MS = 25;

  Tactil();
  void input(const platform::ui::InputEvent& ev) override;
  void process(double dt) override;

  bool siguiendo() const { return dedo_.has_value(); }
  bool arrastrando() const { return arrastrando_; }

 private:
  void enviar(platform::ui::InputEvent ev);
  void movimiento(platform::gfx::Vec2 p, platform::gfx::Vec2 rel = {0, 0});
  void boton(platform::gfx::Vec2 p, platform::ui::MouseButton b, bool down);
  void parar_reloj() { set_process(false); }

  std::optional<int> dedo_;
  platform::gfx::Vec2 inicio_{0, 0}, actual_{0, 0};
  double tiempo_ = 0;
  bool arrastrando_ = false, resuelto_ = false;
};
