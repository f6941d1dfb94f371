/*
 * Turns colours into hex text and back, and measures and clips polygons. Clipping takes the sign
 * of the clip outline's area to learn its winding, then cuts the subject by one clip edge after
 * another, the output of one cut being the input of the next. The rectangle form only builds a
 * four-corner outline for the general one.
 */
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
  // Reads at most eight digits to stay inside v; longer text is refused by the length tests below.
  for (std::size_t i = 0; i < s.size() && i < 8; ++i)
    if ((v[i] = nib(s[i])) < 0) return std::nullopt;
  if (s.size() == 3 || s.size() == 4) {
    // One digit counts as itself doubled: 8 * 17 = 136, the same as "88".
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

float polygon_area(const std::vector<Vec2>& p) {
  float a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vec2& u = p[i];
    const Vec2& v = p[(i + 1) % p.size()];
    a += u.x * v.y - u.y * v.x;
  }
  return a * 0.5f;
}

std::vector<Vec2> clip_polygon(const std::vector<Vec2>& subject, const std::vector<Vec2>& clip) {
  if (subject.size() < 3 || clip.size() < 3) return {};
  float orient = polygon_area(clip) >= 0 ? 1.f : -1.f;
  std::vector<Vec2> out = subject;
  for (std::size_t e = 0; e < clip.size() && !out.empty(); ++e) {
    Vec2 a = clip[e], b = clip[(e + 1) % clip.size()];
    // orient makes the inner side positive for either winding.
    auto side = [&](Vec2 p) { return orient * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)); };
    std::vector<Vec2> in = std::move(out);
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
      Vec2 cur = in[i], prev = in[(i + in.size() - 1) % in.size()];
      float sc = side(cur), sp = side(prev);
      if (sc >= 0) {
        // The distances place the crossing: sp = -1, sc = 3 gives -1 / -4 = 0.25, a quarter of the
        // way from prev to cur.
        if (sp < 0) out.push_back(prev + (cur - prev) * (sp / (sp - sc)));
        out.push_back(cur);
      } else if (sp >= 0) {
        out.push_back(prev + (cur - prev) * (sp / (sp - sc)));
      }
    }
  }
  // Slivers and mere contact count as no overlap.
  if (out.size() < 3 || std::abs(polygon_area(out)) < 1e-6f) return {};
  return out;
}

std::vector<Vec2> clip_polygon(const std::vector<Vec2>& subject, const Rect& r) {
  return clip_polygon(subject, {r.pos, {r.right(), r.top()}, r.end(), {r.left(), r.bottom()}});
}

}  // namespace platform::gfx
