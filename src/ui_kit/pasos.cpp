#include "ui_kit/pasos.h"

#include <cmath>

#include "platform/core/loop.h"

namespace pasos {

std::int64_t paso() {
  // The nudge keeps a frame that ends exactly on a step from landing short of it by a rounding.
  return static_cast<std::int64_t>(std::floor(platform::Loop::get().real_time() / PASO + 1e-4));
}

double reloj() { return static_cast<double>(paso()) * PASO; }

}  // namespace pasos
