// Small value types of 2D drawing: vectors (GLM), rectangles, affine transforms and colours.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::gfx {

using Vec2 = glm::vec2;

struct Rect {
  Vec2 pos{0, 0};
  Vec2 size{0, 0};

  float left() const { return pos.x; }
  float top() const { return pos.y; }
  float right() const { return pos.x + size.x; }
  float bottom() const { return pos.y + size.y; }
  Vec2 end() const { return pos + size; }
  Vec2 center() const { return pos + size * 0.5f; }
  bool has_point(Vec2 p) const { return p.x >= pos.x && p.y >= pos.y && p.x < right() && p.y < bottom(); }
  bool empty() const { return size.x <= 0 || size.y <= 0; }
  Rect grown(float l, float t, float r, float b) const {
    return {{pos.x - l, pos.y - t}, {size.x + l + r, size.y + t + b}};
  }
  Rect grown(float a) const { return grown(a, a, a, a); }
  Rect intersection(const Rect& o) const {
    float x0 = std::max(left(), o.left()), y0 = std::max(top(), o.top());
    float x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
    return {{x0, y0}, {std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)}};
  }
  bool intersects(const Rect& o) const { return !intersection(o).empty(); }
  bool operator==(const Rect&) const = default;
};

// 2D affine transform: p' = x * p.x + y * p.y + origin (columns, as in most 2D engines).
struct Transform2D {
  Vec2 x{1, 0};
  Vec2 y{0, 1};
  Vec2 origin{0, 0};

  static Transform2D translation(Vec2 t) { return {{1, 0}, {0, 1}, t}; }
  static Transform2D scaling(Vec2 s) { return {{s.x, 0}, {0, s.y}, {0, 0}}; }
  static Transform2D rotation(float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {{c, s}, {-s, c}, {0, 0}};
  }
  // Translate to pos, then rotate and scale around pivot (in local coordinates).
  static Transform2D make(Vec2 pos, float rotation, Vec2 scale, Vec2 pivot) {
    float c = std::cos(rotation), s = std::sin(rotation);
    Transform2D t{{c * scale.x, s * scale.x}, {-s * scale.y, c * scale.y}, {0, 0}};
    t.origin = pos + pivot - t.basis(pivot);
    return t;
  }
  Vec2 basis(Vec2 p) const { return x * p.x + y * p.y; }
  Vec2 apply(Vec2 p) const { return x * p.x + y * p.y + origin; }
  Transform2D operator*(const Transform2D& o) const { return {basis(o.x), basis(o.y), apply(o.origin)}; }
  float determinant() const { return x.x * y.y - x.y * y.x; }
  Transform2D inverse() const {
    float d = determinant();
    if (d == 0) return {};
    float id = 1.f / d;
    Transform2D r{{y.y * id, -x.y * id}, {-y.x * id, x.x * id}, {0, 0}};
    r.origin = -r.basis(origin);
    return r;
  }
  bool is_axis_aligned() const { return x.y == 0 && y.x == 0; }
  bool operator==(const Transform2D&) const = default;
};

// Linear (not premultiplied) RGBA colour; channels may exceed 1 for over-bright tints.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}

  // "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" (the '#' is optional); nullopt when malformed.
  static std::optional<Color> parse_hex(std::string_view s);
  // Like parse_hex, with a fallback.
  static Color hex(std::string_view s, Color fallback = Color(1, 1, 1, 1)) { return parse_hex(s).value_or(fallback); }
  static constexpr Color rgb8(int r, int g, int b, int a = 255) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }

  Color with_alpha(float na) const { return {r, g, b, na}; }
  // Each channel moved toward white (lightened) or black (darkened) by the fraction k; alpha kept.
  Color lightened(float k) const { return {r + (1 - r) * k, g + (1 - g) * k, b + (1 - b) * k, a}; }
  Color darkened(float k) const { return {r * (1 - k), g * (1 - k), b * (1 - k), a}; }
  Color lerp(const Color& o, float t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
  }
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
  Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  bool operator==(const Color&) const = default;
  // Packed 0xAABBGGRR (bytes R, G, B, A in memory), clamped.
  std::uint32_t to_rgba8() const {
    auto q = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return q(r) | (q(g) << 8) | (q(b) << 16) | (q(a) << 24);
  }
  std::string to_hex(bool with_alpha = false) const;
};

// Intersection of a polygon with a convex one (Sutherland-Hodgman): the part of `subject` inside
// `convex_clip`, empty when they do not overlap. Either winding works.
std::vector<Vec2> clip_polygon(const std::vector<Vec2>& subject, const std::vector<Vec2>& convex_clip);
std::vector<Vec2> clip_polygon(const std::vector<Vec2>& subject, const Rect& r);
// Signed area (positive when counter-clockwise in y-up terms, i.e. clockwise on screen).
float polygon_area(const std::vector<Vec2>& p);

}  // namespace platform::gfx
