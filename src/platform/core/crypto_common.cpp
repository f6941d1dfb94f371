// The parts of the cryptography helpers that need no library: shared by the desktop (OpenSSL,
// crypto.cpp) and the web build (crypto_web.cpp).
#include "platform/core/crypto.h"

#include <cstdint>

namespace platform::crypto {

std::string to_hex(std::string_view raw) {
  static const char* d = "0123456789abcdef";
  std::string s;
  s.reserve(raw.size() * 2);
  for (unsigned char c : raw) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

std::string random_hex(std::size_t n) {
  std::string h = to_hex(random_bytes((n + 1) / 2));
  h.resize(n);
  return h;
}

std::uint64_t random_below(std::uint64_t n) {
  if (n <= 1) return 0;
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  for (;;) {
    std::string b = random_bytes(8);
    if (b.size() != 8) return 0;
    std::uint64_t v = 0;
    for (unsigned char c : b) v = (v << 8) | c;
    if (v < limit) return v % n;
  }
}

std::uint32_t fnv1a(std::string_view data) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : data) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

}  // namespace platform::crypto
