#include "red/version.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace red::version {

const std::vector<std::string>& COMPATIBLES() {
  static const std::vector<std::string> v;
  return v;
}

bool compatible(std::string_view v, const platform::Json& p) {
  // A whole number is compared as it is, without going through its text.
  if (p.is_number_integer()) return p.get<std::int64_t>() == PROTOCOLO;
  std::string ptext;
  if (p.is_string()) {
    ptext = p.get<std::string>();
  } else if (p.is_number()) {
    ptext = platform::json::dump(p);
  }
  if (!ptext.empty()) {
    // The protocol number decides alone, whatever the version text.
    char* end = nullptr;
    double d = std::strtod(ptext.c_str(), &end);
    // Compared as a number, never converted: a peer's 1e300 must not reach an integer cast.
    if (end == ptext.c_str() || !std::isfinite(d)) return false;
    return std::trunc(d) == static_cast<double>(PROTOCOLO);
  }
  if (v == TEXTO) return true;
  const auto& c = COMPATIBLES();
  return std::find(c.begin(), c.end(), v) != c.end();
}

}  // namespace red::version
