/*
 * Joins prefix and text into one line, passes it to the sink and then, unless quiet, writes it to
 * standard output and flushes.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <string>

namespace platform {

namespace {
// A function-local static is built on first use, so logging also works during static
// initialisation.
std::function<void(std::string_view)>& sink() {
  static std::function<void(std::string_view)> s;
  return s;
}
bool g_quiet = false;
}  // namespace

void log(std::string_view prefix, std::string_view text) {
  std::string line;
  line.reserve(prefix.size() + text.size() + 1);
  line.append(prefix).append(text);
  if (sink()) sink()(line);
  if (g_quiet) return;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void set_log_sink(std::function<void(std::string_view)> s) { sink() = std::move(s); }
void set_log_quiet(bool quiet) { g_quiet = quiet; }

}  // namespace platform
