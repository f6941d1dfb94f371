// Desktop builds have no page: nothing runs, nothing calls back.
#include "platform/core/page.h"

namespace platform::page {

bool available() { return false; }
bool run_script(const std::string&) { return false; }
bool call_with_callback(const std::string&, const Callback&) { return false; }
bool download(const std::string&, std::string_view, const std::string&) { return false; }
std::string host_name() { return {}; }
bool mobile_browser() { return false; }
bool touch_screen() { return false; }

}  // namespace platform::page
