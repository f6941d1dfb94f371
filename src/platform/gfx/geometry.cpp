#include "platform/gfx/geometry.h"

#include <string>

namespace platform::gfx {

std::optional<Color> Color::parse_hex(std::string_view s) {
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  int v[8];
  for (std::size_t i = 0; i < s.size() && i < 8; ++i)
    if ((v[i] = nib(s[i])) < 0) return std::nullopt;
  if (s.size() == 3 || s.size() == 4) {
    Color c(v[0] * 17 / 255.f, v[1] * 17 / 255.f, v[2] * 17 / 255.f, 1.f);
    if (s.size() == 4) c.a = v[3] * 17 / 255.f;
    return c;
  }
  if (s.size() == 6 || s.size() == 8) {
    Color c((v[0] * 16 + v[1]) / 255.f, (v[2] * 16 + v[3]) / 255.f, (v[4] * 16 + v[5]) / 255.f, 1.f);
    if (s.size() == 8) c.a = (v[6] * 16 + v[7]) / 255.f;
    return c;
  }
  return std::nullopt;
}

std::string Color::to_hex(bool alpha) const {
  static const char* d = "0123456789abcdef";
  std::uint32_t p = to_rgba8();
  std::string out = "#";
  for (int i = 0; i < (alpha ? 4 : 3); ++i) {
    unsigned byte = (p >> (8 * i)) & 0xff;
    out += d[byte >> 4];
    out += d[byte & 15];
  }
  return out;
}

}  // namespace platform::gfx
