// The level slider of the settings: VOL_MIN to VOL_MAX in whole steps, without keyboard focus, the
// level in gold digits at its right. Every change while dragging updates the digits and calls
// back with the whole level; building it calls nothing.
#pragma once

#include <functional>

#include "platform/ui/containers.h"
#include "platform/ui/widgets.h"

namespace screens {

// Adds the slider and its digits (size `tam`) to the row `fila`; returns the slider.
platform::ui::Slider& barra_de_nivel(platform::ui::HBoxContainer& fila, int nivel, int tam,
                                     std::function<void(int)> cambio);

}  // namespace screens
