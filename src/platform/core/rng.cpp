/*
 * Expands one 64-bit seed into the generator's four state words and derives bounded integers and
 * fractions from its raw 64-bit output. The same seed followed by the same calls repeats the same
 * values, so an added or removed draw shifts those after it.
 */
#include "platform/core/rng.h"

#include <chrono>
#include <random>

namespace platform {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
inline std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

std::uint64_t random_seed() {
  static std::uint64_t counter = 0;
  std::random_device rd;
  std::uint64_t a = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  a ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The counter sets apart two seeds taken within the same clock tick.
  a ^= ++counter * 0x9e3779b97f4a7c15ULL;
  return a;
}

Rng::Rng() { seed_with(random_seed()); }

void Rng::seed_with(std::uint64_t seed) {
  seed_ = seed;
  std::uint64_t x = seed;
  // The four words come from different splitmix states and so differ from each other; an all-zero
  // state, which would yield zeros for ever, cannot arise.
  for (auto& s : s_) s = splitmix(x);
}

void Rng::randomize() { seed_with(random_seed()); }

std::uint64_t Rng::next_u64() {
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

std::uint64_t Rng::below(std::uint64_t n) {
  if (n == 0) return 0;
  // Lemire's nearly divisionless method: unbiased.
  __uint128_t m = static_cast<__uint128_t>(next_u64()) * n;
  std::uint64_t l = static_cast<std::uint64_t>(m);
  if (l < n) {
    // This is 2^64 mod n, the count of surplus low halves to reject. For n = 6 it is 4, so l from
    // 0 to 3 draws again. The outer test avoids the division in most calls when n is small.
    std::uint64_t t = (0 - n) % n;
    while (l < t) {
      m = static_cast<__uint128_t>(next_u64()) * n;
      l = static_cast<std::uint64_t>(m);
    }
  }
  return static_cast<std::uint64_t>(m >> 64);
}

int Rng::randi_range(int a, int b) {
  if (a > b) std::swap(a, b);
  // Widened before subtracting, as the full int range would overflow: from -1 to 2 the span is 4,
  // and the result is -1 plus 0 to 3.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(below(span)));
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53; the largest
// result stays just below 1.
double Rng::randf() { return static_cast<double>(next_u64() >> 11) * (1.0 / 9007199254740992.0); }

Rng& global_rng() {
  static Rng r;
  return r;
}

}  // namespace platform
