// What the X server shows of the current GL window, read back from it (not from GL).
#pragma once

#include <string>

// The pixel at x, y (from the window's top left) as "r,g,b" (0..255), or "nothing".
std::string shown_on_window(int x, int y);
