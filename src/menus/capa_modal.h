// A layer over a whole screen that takes every pointer event, drawn above the screen's other
// widgets, with a dark veil of the given opacity: the base of the menu's notices.
#pragma once

#include <string>

#include "platform/ui/control.h"

namespace menus {

platform::ui::Control& capa_modal(platform::ui::Control& padre, const std::string& nombre, float velo);

}  // namespace menus
