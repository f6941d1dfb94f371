// The browser shows the whole canvas after every frame and clears it: frames are drawn whole.
#include "platform/ui/present.h"

namespace platform::ui::present {

bool partial_available() { return false; }
bool window_size(int&, int&) { return false; }
void copy_to_window(int, int, int, int) {}

}  // namespace platform::ui::present
