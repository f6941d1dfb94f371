// The lift of card tiles: while the pointer (or a finger) is on the element it grows about its
// centre with a widening drop shadow and draws above its neighbours; it settles when left.
#pragma once

#include <memory>

#include "platform/ui/containers.h"
#include "platform/ui/control.h"
#include "platform/ui/tween.h"

namespace elevar {

// The shadow panel added to a lifted element, behind it; it also holds the lift's state.
class SombraElevar : public platform::ui::Panel {
 public:
  explicit SombraElevar(float cuanto);
  float cuanto;
  float a = 0;  // 0 resting .. 1 lifted
  // Applies an amount to the element and its shadow.
  void aplicar(float amount);
  // Tweens the amount toward 1 (lift, 0.14 s) or 0 (settle, 0.2 s).
  void ir_a(float objetivo);

 private:
  std::shared_ptr<platform::ui::Tween> tw_;
};

// Gives the element the lift behaviour; returns its shadow.
SombraElevar& poner(platform::ui::Control& b, float cuanto = 1.07f);

}  // namespace elevar
