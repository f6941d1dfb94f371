// The generator's small maths: points, colours (linear floats, straight alpha), easing, seeded
// randomness keyed by text, and gradient noise. Everything here is pure and deterministic: the
// same inputs give the same bits on every run, so the files it feeds never change by chance.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace assetgen {

constexpr float PI = 3.14159265358979f;

struct V2 {
  float x = 0, y = 0;
  V2() = default;
  constexpr V2(float x_, float y_) : x(x_), y(y_) {}
  V2 operator+(V2 o) const { return {x + o.x, y + o.y}; }
  V2 operator-(V2 o) const { return {x - o.x, y - o.y}; }
  V2 operator*(float k) const { return {x * k, y * k}; }
  V2 operator/(float k) const { return {x / k, y / k}; }
  V2 operator-() const { return {-x, -y}; }
};
inline float dot(V2 a, V2 b) {
  return a.x * b.x + a.y * b.y;
}
inline float cross(V2 a, V2 b) {
  return a.x * b.y - a.y * b.x;
}
inline float len(V2 a) {
  return std::sqrt(a.x * a.x + a.y * a.y);
}
inline V2 norm(V2 a) {
  float l = len(a);
  return l > 1e-9f ? a / l : V2{0, 0};
}
inline V2 rot(V2 p, float a) {
  float c = std::cos(a), s = std::sin(a);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}
inline V2 lerp(V2 a, V2 b, float t) {
  return a + (b - a) * t;
}
inline V2 polar(float ang, float r) {
  return {std::cos(ang) * r, std::sin(ang) * r};
}

inline float clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
inline float smooth(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
inline float fract(float v) {
  return v - std::floor(v);
}

// Colour with straight (not premultiplied) alpha, channels 0..1 in display space.
struct Col {
  float r = 0, g = 0, b = 0, a = 1;
  Col() = default;
  constexpr Col(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  Col operator*(float k) const { return {r * k, g * k, b * k, a}; }
  Col operator+(Col o) const { return {r + o.r, g + o.g, b + o.b, a}; }
  Col operator*(Col o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  Col con_a(float na) const { return {r, g, b, na}; }
};
// "#rrggbb" -> colour; anything malformed gives magenta so that mistakes show.
Col hex(std::string_view s);
inline Col mezcla(Col a, Col b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}
inline Col oscurecer(Col c, float k) {
  return mezcla(c, Col(0, 0, 0, c.a), k);
}
inline Col aclarar(Col c, float k) {
  return mezcla(c, Col(1, 1, 1, c.a), k);
}
inline float luma(Col c) {
  return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}
inline Col saturar(Col c, float k) {
  float l = luma(c);
  return {l + (c.r - l) * k, l + (c.g - l) * k, l + (c.b - l) * k, c.a};
}
// Hue (0..1), saturation, value -> colour.
Col hsv(float h, float s, float v, float a = 1);

// 64-bit FNV-1a of a text: the seed of everything made for that text.
std::uint64_t semilla(std::string_view s);

// Small seeded generator (splitmix64): cheap to copy, one per picture or sound.
class Azar {
 public:
  explicit Azar(std::uint64_t s) : s_(s ? s : 0x9e3779b97f4a7c15ull) {}
  explicit Azar(std::string_view clave) : Azar(semilla(clave)) {}
  std::uint64_t u64() {
    std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  float f() { return float(u64() >> 40) / float(1 << 24); }  // [0, 1)
  float f(float a, float b) { return a + (b - a) * f(); }
  int i(int n) { return n > 0 ? int(u64() % std::uint64_t(n)) : 0; }  // [0, n)
  bool si(float p) { return f() < p; }
  Azar hijo(std::string_view clave) { return Azar(u64() ^ semilla(clave)); }

 private:
  std::uint64_t s_;
};

// Gradient noise in about -1..1, smooth, period-free; `sem` picks an independent field.
float ruido(float x, float y, std::uint32_t sem = 0);
// Fractal sum of `oct` octaves (lacunarity 2, gain 0.5), about -1..1.
float fbm(float x, float y, int oct, std::uint32_t sem = 0);
// Ridged variant (sharp crests), 0..1.
float fbm_cresta(float x, float y, int oct, std::uint32_t sem = 0);
// A hash of integer lattice coordinates, 0..1 (stars, sparkles, scattered props).
float hash01(int x, int y, std::uint32_t sem = 0);

}  // namespace assetgen
