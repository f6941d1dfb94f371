// Seedable random generator (xoshiro256**), small and fast enough to copy into every match clone.
#pragma once

#include <cstdint>
#include <utility>

namespace platform {

class Rng {
 public:
  Rng();                               // seeded at random
  explicit Rng(std::uint64_t seed) { seed_with(seed); }

  void seed_with(std::uint64_t seed);
  void randomize();                    // a fresh random seed
  std::uint64_t seed() const { return seed_; }

  std::uint64_t next_u64();
  std::uint32_t randi() { return static_cast<std::uint32_t>(next_u64() >> 32); }
  // Uniform integer in [a, b] inclusive (the bounds may come in either order).
  int randi_range(int a, int b);
  // Uniform integer in [0, n) for n > 0; 0 otherwise.
  std::uint64_t below(std::uint64_t n);
  double randf();                                  // [0, 1)
  double randf_range(double a, double b) { return a + (b - a) * randf(); }
  bool chance(double p) { return randf() < p; }

  // For each index i from the last down to 1, draws j in [0, i] and swaps i and j.
  template <typename V>
  void shuffle(V& v) {
    if (v.size() < 2) return;
    for (std::size_t i = v.size() - 1; i >= 1; --i) {
      std::size_t j = static_cast<std::size_t>(below(i + 1));
      using std::swap;
      swap(v[i], v[j]);
    }
  }

 private:
  std::uint64_t s_[4];
  std::uint64_t seed_ = 0;
};

// The platform's global generator (bot personas, mission draws, effects).
Rng& global_rng();

// A seed from the operating system's random source.
std::uint64_t random_seed();

}  // namespace platform
