// Random: seeding and the mapping of raw draws to ranges (Random.h says why the mapping is ours).
// nextUpTo() throws back the draws above the last whole multiple of the span, so every value is equally
// likely; nextFloat() uses the top 24 bits, so each result is an exact float below 1. The clock seed
// mixes the wall clock with the steady clock, so two starts within one wall-clock tick still differ.
#include "engine/base/Random.h"

#include <chrono>
#include <cstdint>
#include <limits>

namespace stage {

Random& Random::getInstance() {
    static Random instance(seedFromClock());
    return instance;
}

uint32_t Random::seedFromClock() {
    // Two clocks, so that two starts within one tick of the wall clock still differ.
    const auto wall = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const auto steady = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const uint64_t mixed = wall ^ (steady * 0x9E3779B97F4A7C15ull);
    return static_cast<uint32_t>(mixed ^ (mixed >> 32));
}

Random::Random(uint32_t seed) { this->seed(seed); }

void Random::seed(uint32_t seed) {
    seed_ = seed;
    engine_.seed(seed);
}

uint32_t Random::nextUpTo(uint32_t bound) {
    if (bound == std::numeric_limits<uint32_t>::max()) return static_cast<uint32_t>(engine_());
    // Draws above the last whole multiple of (bound + 1) are thrown back, so every value is equally likely.
    const uint64_t span = uint64_t{bound} + 1;
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t draw;
    do {
        draw = engine_();
    } while (draw >= limit);
    return static_cast<uint32_t>(draw % span);
}

int Random::nextInt(int low, int high) {
    if (high <= low) return low;
    const auto bound = static_cast<uint32_t>(static_cast<int64_t>(high) - static_cast<int64_t>(low));
    return static_cast<int>(static_cast<int64_t>(low) + static_cast<int64_t>(nextUpTo(bound)));
}

float Random::nextFloat() {
    // The top 24 bits: every float of [0, 1) this can give is exact, and 1.0 is never reached.
    return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f);
}

float Random::nextFloat(float low, float high) {
    if (!(high > low)) return low;
    const float value = low + (high - low) * nextFloat();
    // Rounding can land on `high` itself when the range is wide; the range stays half-open.
    return value < high ? value : low;
}

}  // namespace stage
