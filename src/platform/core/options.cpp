/*
 * Keeps the command line as a flat list of words and scans it again for each lookup, so nothing is
 * parsed up front. A lookup finds nothing until init or set has filled the list, and either call
 * replaces the previous words. Feature tags are settled in order: a forced answer first, then the
 * platform of the build, with the headless tag read from the same command line.
 */
#include "platform/core/options.h"

#include <cstdlib>
#include <map>

#include "platform/core/page.h"

namespace platform {

namespace {
std::vector<std::string>& args() {
  static std::vector<std::string> a;
  return a;
}
std::map<std::string, bool, std::less<>>& forced() {
  static std::map<std::string, bool, std::less<>> m;
  return m;
}
// A single dash does not make a flag, so in "--n -5" the word -5 still counts as a value.
bool is_flag(std::string_view s) { return s.size() > 2 && s.substr(0, 2) == "--"; }
}  // namespace

namespace options {

void init(int argc, char** argv) {
  std::vector<std::string> a;
  for (int i = 1; i < argc; ++i) {
    std::string s = argv[i];
    if (s == "--") continue;  // separator before user options
    a.push_back(s);
  }
  args() = std::move(a);
}

void set(std::vector<std::string> a) { args() = std::move(a); }
const std::vector<std::string>& all() { return args(); }

bool has(std::string_view flag) {
  for (auto& a : args()) {
    if (a == flag) return true;
    // The = must come right after the name: --puerto=7777 matches --puerto, but --puertos=1 does
    // not.
    if (a.size() > flag.size() && a.compare(0, flag.size(), flag) == 0 && a[flag.size()] == '=') return true;
  }
  return false;
}

std::vector<std::string> values(std::string_view flag) {
  std::vector<std::string> out;
  auto& a = args();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == flag) {
      // In "--puerto --servidor" the next word is itself a flag, so --puerto contributes no value.
      if (i + 1 < a.size() && !is_flag(a[i + 1])) out.push_back(a[i + 1]);
    } else if (a[i].size() > flag.size() && a[i].compare(0, flag.size(), flag) == 0 && a[i][flag.size()] == '=') {
      out.push_back(a[i].substr(flag.size() + 1));
    }
  }
  return out;
}

std::string value(std::string_view flag, std::string_view def) {
  auto v = values(flag);
  return v.empty() ? std::string(def) : v.front();
}

long long int_value(std::string_view flag, long long def) {
  std::string v = value(flag);
  // Covers an absent flag and also "--puerto=", for which value() gives an empty string rather
  // than its default.
  if (v.empty()) return def;
  char* end = nullptr;
  long long n = std::strtoll(v.c_str(), &end, 10);
  // The whole word must be digits: 7777x stops at the x and yields def, not 7777.
  if (!end || *end != '\0') return def;
  return n;
}

}  // namespace options

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

namespace features {

bool has(std::string_view tag) {
  // A forced false wins too, so a tag that the build holds can be switched off.
  if (auto it = forced().find(tag); it != forced().end()) return it->second;
#ifdef __EMSCRIPTEN__
  if (tag == "web") return true;
  if (tag == "mobile") return page::mobile_browser();
  if (tag == "touchscreen") return page::touch_screen();
  if (tag == "desktop") return false;
#endif
  if (tag == "desktop") return true;
  if (tag == "headless") return options::has("--servidor") || options::has("--headless");
#ifdef LMR_EXPORTED_BUILD
  if (tag == "exported") return true;
#endif
  return false;  // mobile, android (and web outside the web build): not this build
}

void force(std::string_view tag, bool on) { forced()[std::string(tag)] = on; }
void clear_forced() { forced().clear(); }

}  // namespace features

}  // namespace platform
