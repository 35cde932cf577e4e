#include <random>

#include "engine/base/base.h"

namespace engine::random {

namespace {
std::mt19937_64& Generator() {
    static std::mt19937_64 gen(0x5eedu);
    return gen;
}
}  // namespace

void Seed(std::uint64_t seed) {
    Generator().seed(seed);
}

int Range(int min, int max) {
    if (max <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Multiply-shift on the top 32 bits keeps the draw independent of the
    // library's distributions, so a seed gives the same sequence everywhere.
    const std::uint64_t draw = Generator()() >> 32;
    return static_cast<int>(min + static_cast<std::int64_t>((draw * span) >> 32));
}

float Value() {
    constexpr std::uint64_t kSteps = (1ull << 24) - 1;
    return static_cast<float>(Generator()() >> 40) / static_cast<float>(kSteps);
}

float Range(float min, float max) {
    return min + (max - min) * Value();
}

}  // namespace engine::random
