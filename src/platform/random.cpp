/*
 * The free functions share one process-wide generator, so the order of calls decides what each
 * draw returns, while a Stream carries its own 64-bit state that they never touch.
 */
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
    // The distribution includes its upper end, hence max - 1, which cannot overflow because max >
    // min here: range(0, 3) gives 0, 1 or 2.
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

Stream::Stream(std::string_view id) {
    std::uint64_t h = 1469598103934665603ull;
    for (const unsigned char c : id) {
        h ^= c;
        h *= 1099511628211ull;
    }
    state_ = h;
}

std::uint64_t Stream::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace platform::random
