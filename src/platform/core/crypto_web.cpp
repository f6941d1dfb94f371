// Cryptography of the web build, without OpenSSL: SHA-256 and MD5 written out, HMAC over them,
// Base64, and random bytes from the browser's crypto.getRandomValues (through getentropy). RSA
// verification is not offered: the web build never checks signed update packages (the browser
// loads the page as published), so it reports every signature as unverified.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/core/crypto.h"

namespace platform::crypto {

namespace {

// For both rotations n must lie in 1 to 31, since shifting a 32-bit value by 32 is undefined. The
// callers here pass constants from 2 to 25.
std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Streaming SHA-256: update() collects input in block_ and compress() folds a full block into h_.
// finish() pads through update() and so changes the state, which means one object serves one
// digest.
class Sha256 {
 public:
  void update(const unsigned char* p, std::size_t n) {
    total_ += n;
    while (n > 0) {
      // Takes what still fits into the block. With 60 bytes waiting and 10 arriving, 4 complete
      // the block, it is compressed, and the other 6 start the next one.
      std::size_t take = std::min(n, 64 - used_);
      std::memcpy(block_ + used_, p, take);
      used_ += take;
      p += take;
      n -= take;
      if (used_ == 64) {
        compress();
        used_ = 0;
      }
    }
  }
  std::string finish() {
    // The length must be taken before padding, because update() adds the padding bytes to total_
    // as well.
    std::uint64_t bits = total_ * 8;
    unsigned char pad = 0x80;
    update(&pad, 1);
    // Zeros run up to byte 56 so that the 8 length bytes end the block exactly. "abc" needs 52
    // zeros and fits one block; a 60-byte message passes 56 with its 0x80 and spills into a second
    // block.
    unsigned char zero = 0;
    while (used_ != 56) update(&zero, 1);
    unsigned char len[8];
    // The length in bits goes in with the highest byte first: for "abc" it is 24, seven zero bytes
    // and then 0x18.
    for (int i = 0; i < 8; ++i) len[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    update(len, 8);
    std::string out(32, '\0');
    for (int i = 0; i < 8; ++i)
      for (int b = 0; b < 4; ++b) out[static_cast<std::size_t>(4 * i + b)] = static_cast<char>(h_[i] >> (24 - 8 * b));
    return out;
  }

 private:
  void compress() {
    static constexpr std::uint32_t K[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    std::uint32_t w[64];
    // Words are read highest byte first whatever the machine's byte order; md5_raw reads them the
    // other way round.
    for (int i = 0; i < 16; ++i)
      w[i] = std::uint32_t(block_[4 * i]) << 24 | std::uint32_t(block_[4 * i + 1]) << 16 |
             std::uint32_t(block_[4 * i + 2]) << 8 | block_[4 * i + 3];
    // Stretches the 16 input words to 64. An entry depends on those 2, 7, 15 and 16 places back,
    // so the loop has to run upwards.
    for (int i = 16; i < 64; ++i) {
      std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The rounds work on copies, because the old h_ is added back at the end.
    std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
      // The sums rely on unsigned 32-bit arithmetic wrapping around; a wider type would change the
      // digest.
      std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
      std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // The order matters: a variable is handed on before it is overwritten, so e is built from
      // the old d, and a comes last from t1 and t2.
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
    h_[5] += f;
    h_[6] += g;
    h_[7] += h;
  }
  // The starting state is set only by construction, so a new digest needs a new object.
  std::uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  unsigned char block_[64] = {};
  // Bytes waiting in block_; between update() calls this stays between 0 and 63, which leaves room
  // for the 0x80 in finish().
  std::size_t used_ = 0;
  std::uint64_t total_ = 0;
};

// Returns the 16 raw bytes of the MD5 digest. It works on a padded copy of the whole message, so
// memory use grows with the input.
std::string md5_raw(std::string_view data) {
  static constexpr int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
  static constexpr std::uint32_t K[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
      0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
      0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
      0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
      0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
      0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
      0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
  std::vector<unsigned char> m(data.begin(), data.end());
  std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
  // Pads to a multiple of 64 as in SHA-256, but with the lowest length byte first. A 56-byte
  // message grows to 57, then to 120 with zeros, and to 128 with the length.
  m.push_back(0x80);
  while (m.size() % 64 != 56) m.push_back(0);
  for (int i = 0; i < 8; ++i) m.push_back(static_cast<unsigned char>(bits >> (8 * i)));
  std::uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  for (std::size_t off = 0; off < m.size(); off += 64) {
    std::uint32_t w[16];
    for (int i = 0; i < 16; ++i)
      w[i] = m[off + 4 * i] | std::uint32_t(m[off + 4 * i + 1]) << 8 | std::uint32_t(m[off + 4 * i + 2]) << 16 |
             std::uint32_t(m[off + 4 * i + 3]) << 24;
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
    for (int i = 0; i < 64; ++i) {
      std::uint32_t f;
      int g;
      // Every 16 rounds the mixing function and the order of reading the words change. In the
      // second group g starts at 81 % 16 = 1 and goes on with 86 % 16 = 6.
      if (i < 16) {
        f = (b & c) | (~b & d);
        g = i;
      } else if (i < 32) {
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
      } else if (i < 48) {
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
      } else {
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
      }
      // The old d is saved as the next a. The new b still needs the old a, so a is assigned last.
      std::uint32_t t = d;
      d = c;
      c = b;
      b = b + rotl(a + f + K[i] + w[g], S[i]);
      a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
  }
  std::string out(16, '\0');
  // Lowest byte first: output byte 5 is h[1] shifted right by 8.
  for (int i = 0; i < 16; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(h[i / 4] >> (8 * (i % 4)));
  return out;
}

// The position of a character is its 6-bit value. Encoding indexes the table and decoding searches
// it, so the order binds both.
const char* B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string sha256_raw(std::string_view data) {
  Sha256 s;
  s.update(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return s.finish();
}

std::string sha256_hex(std::string_view data) { return to_hex(sha256_raw(data)); }

std::optional<std::string> sha256_file_hex(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  Sha256 s;
  std::vector<char> buf(1 << 16);
  while (f) {
    f.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    auto n = f.gcount();
    // update() accepts pieces of any size, so the digest equals that of the whole content in one
    // call. gcount covers the short last read.
    if (n > 0) s.update(reinterpret_cast<const unsigned char*>(buf.data()), static_cast<std::size_t>(n));
  }
  if (f.bad()) return std::nullopt;
  return to_hex(s.finish());
}

std::string md5_hex(std::string_view data) { return to_hex(md5_raw(data)); }

std::string hmac_sha256_hex(std::string_view key, std::string_view data) {
  // A key over 64 bytes is replaced by its 32-byte digest, and a shorter one is filled with zeros,
  // so the key always spans one SHA-256 block.
  std::string k = key.size() > 64 ? sha256_raw(key) : std::string(key);
  k.resize(64, '\0');
  std::string inner(64, '\0'), outer(64, '\0');
  for (std::size_t i = 0; i < 64; ++i) {
    inner[i] = static_cast<char>(k[i] ^ 0x36);
    outer[i] = static_cast<char>(k[i] ^ 0x5c);
  }
  // The inner digest goes into the outer hash as 32 raw bytes; its hexadecimal form would give a
  // different result.
  return to_hex(sha256_raw(outer + sha256_raw(inner + std::string(data))));
}

bool rsa_verify_sha256(std::string_view, std::string_view, std::string_view) { return false; }

std::string random_bytes(std::size_t n) {
  std::string s(n, '\0');
  // 600 bytes are fetched as 256, 256 and 88. If one call fails, the bytes already fetched are
  // dropped and the result is empty.
  for (std::size_t off = 0; off < n; off += 256) {
    std::size_t take = std::min<std::size_t>(256, n - off);  // getentropy's limit per call
    if (getentropy(s.data() + off, take) != 0) return {};
  }
  return s;
}

std::string base64_encode(std::string_view raw) {
  std::string out;
  out.reserve(4 * ((raw.size() + 2) / 3));
  for (std::size_t i = 0; i < raw.size(); i += 3) {
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the
    // neighbouring bits. The single byte "A" gives v = 0x410000, indices 16 and 16, and so "QQ==".
    std::uint32_t v = std::uint32_t(static_cast<unsigned char>(raw[i])) << 16;
    if (i + 1 < raw.size()) v |= std::uint32_t(static_cast<unsigned char>(raw[i + 1])) << 8;
    if (i + 2 < raw.size()) v |= static_cast<unsigned char>(raw[i + 2]);
    out += B64[(v >> 18) & 63];
    out += B64[(v >> 12) & 63];
    out += i + 1 < raw.size() ? B64[(v >> 6) & 63] : '=';
    out += i + 2 < raw.size() ? B64[v & 63] : '=';
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  std::string t;
  t.reserve(text.size());
  for (char c : text)
    if (c != '\n' && c != '\r' && c != ' ') t += c;
  if (t.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(t.size() / 4 * 3);
  for (std::size_t i = 0; i < t.size(); i += 4) {
    std::uint32_t v = 0;
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = t[i + static_cast<std::size_t>(k)];
      int d;
      // '=' counts as padding only in the last two places of the last group. It adds six zero
      // bits, so v still ends up with 24 bits.
      if (c == '=' && i + 4 == t.size() && k >= 2) {
        d = 0;
        ++pad;
      } else if (pad) {
        return std::nullopt;  // data after padding
      } else if (const char* p = c ? std::strchr(B64, c) : nullptr) {
        d = static_cast<int>(p - B64);
      } else {
        return std::nullopt;
      }
      v = v << 6 | static_cast<std::uint32_t>(d);
    }
    out += static_cast<char>(v >> 16);
    // One '=' leaves two bytes and two leave one: "QUI=" gives "AB", and "QQ==" gives "A".
    if (pad < 2) out += static_cast<char>(v >> 8 & 255);
    if (pad < 1) out += static_cast<char>(v & 255);
  }
  return out;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Differences are gathered with OR and there is no early exit, so the loop takes the same number
  // of steps wherever the texts differ. Two empty texts are equal.
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace platform::crypto
