// Logging to standard output, one line per call, with a bracketed prefix such as "[servidor] ".
#pragma once

#include <functional>
#include <string_view>

namespace platform {

void log(std::string_view prefix, std::string_view text);
// Tests capture log lines through a sink; the sink gets the whole line without the newline.
void set_log_sink(std::function<void(std::string_view)> sink);
// Silences standard output (the sink, if any, still receives every line).
void set_log_quiet(bool quiet);

}  // namespace platform
