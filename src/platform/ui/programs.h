// Finding helper programs (Xvfb, the desktop's dialogs) on PATH.
#pragma once

#include <string>

namespace platform::ui {

// Full path of an executable found on PATH, or "" when there is none.
std::string find_program(const char* name);

}  // namespace platform::ui
