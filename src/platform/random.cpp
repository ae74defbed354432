#include "platform/random.h"

#include <random>

namespace platform::random {
namespace {
std::mt19937& generator() {
    static std::mt19937 g(1);
    return g;
}
} // namespace

void seed(std::uint32_t s) {
    generator().seed(s);
}

int range(int min, int max) {
    if (max <= min)
        return min;
    return std::uniform_int_distribution<int>(min, max - 1)(generator());
}

float range(float min, float max) {
    if (max <= min)
        return min;
    // Both ends included: draw on a fine integer grid.
    constexpr std::uint32_t kSteps = 1u << 24;
    const auto k = std::uniform_int_distribution<std::uint32_t>(0, kSteps)(generator());
    return min + (max - min) * static_cast<float>(k) / static_cast<float>(kSteps);
}

float value() {
    return range(0.0f, 1.0f);
}

} // namespace platform::random
