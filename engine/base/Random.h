// Random: the one source of the game's random draws, so that a run can be repeated from its seed.
//
// A Mersenne Twister (std::mt19937, whose output the C++ standard fixes for every library) behind a
// small API: a whole number in a closed range, a float in [0, 1) or in a range. The ranges are mapped
// here rather than by the standard distributions, whose results differ between standard libraries, so
// one seed gives the same draws on every machine the game is built on.
//
// Random::getInstance() is the source the game draws from. It is seeded from the clock when it is first
// used, so two plays on a device differ; a host that wants repeatable runs seeds it before the game
// starts (zigarden-sim does, with --seed N or its fixed default).
// Not here: cryptographic randomness, thread safety (main thread only, like the rest of the game).
// Depends on the C++ library only.
#pragma once

#include <cstdint>
#include <random>

namespace stage {

class Random {
public:
    // The game's source; seeded from the clock on first use.
    static Random& getInstance();
    // A seed that differs from run to run (the wall clock mixed with a monotonic clock).
    static uint32_t seedFromClock();

    explicit Random(uint32_t seed);

    // Starts the sequence of `seed` again from its beginning.
    void seed(uint32_t seed);
    // The seed the current sequence started from.
    uint32_t getSeed() const { return seed_; }

    // Uniform in [low, high], both ends included; low when high < low.
    int nextInt(int low, int high);
    // Uniform in [0, 1).
    float nextFloat();
    // Uniform in [low, high); low when high <= low.
    float nextFloat(float low, float high);

private:
    // Uniform in [0, bound], without the bias of a plain modulo.
    uint32_t nextUpTo(uint32_t bound);

    std::mt19937 engine_;
    uint32_t seed_ = 0;
};

}  // namespace stage
