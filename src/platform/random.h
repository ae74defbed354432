#pragma once
// The one seeded random generator of the game (--seed), so runs repeat exactly.

#include <cstdint>

namespace platform::random {

void seed(std::uint32_t seed);
// A whole number in [min, max); min itself when max <= min.
int range(int min, int max);
// A number in [min, max], both ends included.
float range(float min, float max);
// A number in [0, 1].
float value();

} // namespace platform::random
