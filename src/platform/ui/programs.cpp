/*
 * Looks through the PATH directories in order and returns the first entry the process may execute,
 * as a joined path.
 */
#include "platform/ui/programs.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace platform::ui {

std::string find_program(const char* name) {
  const char* p = std::getenv("PATH");
  std::string_view path = p ? p : "/usr/bin:/bin";
  std::string_view file = name;
  while (true) {
    std::size_t end = path.find(':');
    std::string_view dir = path.substr(0, end);
    // An empty entry means the current directory: "/bin::/usr/bin" also tries "./name".
    std::string f = dir.empty() ? std::string(".") : std::string(dir);
    f += '/';
    f += file;
    if (access(f.c_str(), X_OK) == 0) return f;
    if (end == std::string_view::npos) return {};
    path.remove_prefix(end + 1);
  }
}

}  // namespace platform::ui
