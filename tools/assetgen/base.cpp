/*
 * Parses colours, hashes text into seeds and makes repeatable noise. ruido hashes the four corners
 * of a lattice cell into directions from a fixed table and blends their slopes; fbm and fbm_cresta
 * add up octaves of it, while hash01 uses the lattice hash directly. The table is the one shared
 * state, built on first use and only read afterwards.
 */
#include "base.h"

namespace assetgen {

namespace {
int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

inline std::uint32_t mix32(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}
inline std::uint32_t hash2(int x, int y, std::uint32_t s) {
  // Casting to unsigned wraps negative coordinates in a defined way, so the lattice continues on
  // both sides of zero.
  return mix32(std::uint32_t(x) * 0x8da6b343U ^ std::uint32_t(y) * 0xd8163841U ^ s * 0xcb1ab31fU);
}
// 256 unit gradient directions, so that no trigonometry runs per lookup.
struct Gradientes {
  float x[256], y[256];
  Gradientes() {
    for (int i = 0; i < 256; ++i) {
      double a = (double(i) + 0.5) * (2 * 3.14159265358979 / 256.0);
      x[i] = float(std::cos(a));
      y[i] = float(std::sin(a));
    }
  }
};
const Gradientes& gradientes() {
  static const Gradientes g;
  return g;
}
inline float grad(int ix, int iy, std::uint32_t s, float dx, float dy) {
  std::uint32_t h = hash2(ix, iy, s) & 255u;
  const Gradientes& g = gradientes();
  return g.x[h] * dx + g.y[h] * dy;
}
}  // namespace

Col hex(std::string_view s) {
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  if (s.size() != 6) return {1, 0, 1, 1};
  int v[6];
  for (int i = 0; i < 6; ++i)
    if ((v[i] = hexval(s[i])) < 0) return {1, 0, 1, 1};
  return {float(v[0] * 16 + v[1]) / 255.f, float(v[2] * 16 + v[3]) / 255.f, float(v[4] * 16 + v[5]) / 255.f, 1};
}

Col hsv(float h, float s, float v, float a) {
  // Only the fractional part of the hue counts, so 1.25 and -0.75 both act as 0.25.
  h = fract(h) * 6;
  int i = int(h);
  float f = h - float(i);
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      return {v, t, p, a};
    case 1:
      return {q, v, p, a};
    case 2:
      return {p, v, t, a};
    case 3:
      return {p, q, v, a};
    case 4:
      return {t, p, v, a};
    default:
      return {v, p, q, a};
  }
}

std::uint64_t semilla(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

float ruido(float x, float y, std::uint32_t sem) {
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  float fx = x - float(ix), fy = y - float(iy);
  // This quintic fade has zero first and second derivatives at 0 and 1, so neighbouring cells join
  // without a visible crease.
  float ux = fx * fx * fx * (fx * (fx * 6 - 15) + 10);
  float uy = fy * fy * fy * (fy * (fy * 6 - 15) + 10);
  float a = grad(ix, iy, sem, fx, fy);
  float b = grad(ix + 1, iy, sem, fx - 1, fy);
  float c = grad(ix, iy + 1, sem, fx, fy - 1);
  float d = grad(ix + 1, iy + 1, sem, fx - 1, fy - 1);
  return 1.41f * lerp(lerp(a, b, ux), lerp(c, d, ux), uy);
}

float fbm(float x, float y, int oct, std::uint32_t sem) {
  float s = 0, amp = 0.5f, norma = 0;
  for (int i = 0; i < oct; ++i) {
    s += amp * ruido(x, y, sem + std::uint32_t(i) * 131u);
    // Weights halve per octave, and dividing by their sum keeps the range the same for any count.
    // oct must be at least 1, or that sum is zero.
    norma += amp;
    // Each octave is turned a little so that lattice lines never stack up.
    float nx = 1.6f * x - 1.2f * y + 17.3f, ny = 1.2f * x + 1.6f * y - 9.1f;
    // The turn has length 2 (1.6² + 1.2² = 4), which doubles the frequency. Both results are
    // worked out first because ny still needs the old x.
    x = nx;
    y = ny;
    amp *= 0.5f;
  }
  return s / norma;
}

float fbm_cresta(float x, float y, int oct, std::uint32_t sem) {
  float s = 0, amp = 0.5f, norma = 0;
  for (int i = 0; i < oct; ++i) {
    // Crests lie where the noise crosses zero; squaring narrows them.
    float n = 1 - std::fabs(ruido(x, y, sem + std::uint32_t(i) * 71u));
    s += amp * n * n;
    norma += amp;
    float nx = 1.6f * x - 1.2f * y + 5.7f, ny = 1.2f * x + 1.6f * y + 3.3f;
    x = nx;
    y = ny;
    amp *= 0.5f;
  }
  return s / norma;
}

float hash01(int x, int y, std::uint32_t sem) {
  // The top 24 bits fit a float exactly, so the result stays below 1.
  return float(hash2(x, y, sem) >> 8) / float(1 << 24);
}

}  // namespace assetgen
