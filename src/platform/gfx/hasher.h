// A fast 64-bit hash of words (not for anything an attacker chooses), shared by the draw list (what
// an element's triangles are) and FrameDiff (what a frame's elements are).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::gfx {

struct Hasher {
  std::uint64_t h = 0x6a09e667f3bcc909ull;
  static std::uint64_t mix(std::uint64_t h, std::uint64_t w) {
    h ^= w + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdull;
    return h ^ (h >> 29);
  }
  void word(std::uint64_t w) { h = mix(h, w); }
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    std::size_t i = 0;
    // Long runs (a frame's vertices) in four independent lanes folded in at the end: one chain of
    // multiplications would wait on each step.
    if (n >= 64) {
      std::uint64_t lane[4] = {h, h ^ 0x243f6a8885a308d3ull, h ^ 0x13198a2e03707344ull, h ^ 0xa4093822299f31d0ull};
      for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
          std::uint64_t w;
          std::memcpy(&w, b + i + 8 * k, 8);
          lane[k] = mix(lane[k], w);
        }
      for (std::uint64_t l : lane) word(l);
    }
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, b + i, 8);
      word(w);
    }
    if (i < n) {
      std::uint64_t w = 0;
      std::memcpy(&w, b + i, n - i);
      word(w ^ (static_cast<std::uint64_t>(n - i) << 56));
    }
  }
  void f(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    word(u);
  }
};

}  // namespace platform::gfx
