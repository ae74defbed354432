#pragma once
// Seeded random numbers, so that runs repeat exactly.
//
// The game's one stream (--seed) serves the scripts' draws. What is made from an id (a sound
// clip, a picture) draws from a Stream of its own, seeded by that id: it comes out the same on
// every machine and in every run, whatever the game drew before.

#include <cstdint>
#include <string_view>

namespace platform::random {

void seed(std::uint32_t seed);
// A whole number in [min, max); min itself when max <= min.
int range(int min, int max);
// A number in [min, max], both ends included.
float range(float min, float max);
// A number in [0, 1].
float value();

// splitmix64: small, fast and the same everywhere.
class Stream {
  public:
    explicit Stream(std::uint64_t seed) : state_(seed) {}
    // Seeded by the FNV-1a hash of an id.
    explicit Stream(std::string_view id);

    std::uint64_t next();
    // In [0, 1): 53 bits.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // In [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // In [0, 1): 24 bits.
    float unit() { return static_cast<float>(next() >> 40) / 16777216.f; }
    // In [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    // A whole number in [0, n), for n > 0.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // True with probability p.
    bool chance(float p) { return unit() < p; }

  private:
    std::uint64_t state_;
};

} // namespace platform::random
