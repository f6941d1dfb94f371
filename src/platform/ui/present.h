// Showing a frame by parts, where the platform can: the window's back buffer is copied to the
// screen rectangle by rectangle and is never swapped, so it keeps its picture from frame to frame
// and a frame draws again only what changed (gfx/damage.h). Desktop X11 with a software renderer
// (GLX_MESA_copy_sub_buffer); elsewhere frames are swapped whole.
#pragma once

namespace platform::ui::present {

// Whether the current GL context can show parts of its back buffer (and does not lose it).
bool partial_available();
// The size of the window's drawable as the X server has it (false when it cannot say).
bool window_size(int& w, int& h);
// Shows a rectangle of the back buffer, in GL's pixels (rows from the bottom).
void copy_to_window(int x, int y, int w, int h);

}  // namespace platform::ui::present
