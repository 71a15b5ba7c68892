// The game's random numbers. The static calls draw from the one seedable generator; Seed() makes
// a run repeatable. General() is a separate generator seeded from the clock, for draws that must
// not disturb a seeded sequence. Both start clock-seeded.
#pragma once

#include <cstdint>

#include "engine/platform/Rng.h"

namespace eng {

class Random {
public:
    static void Seed(uint32_t seed);
    // Uniform in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform in [min, max], both bounds included.
    static float Range(float min, float max);
    // Uniform in [0, 1], both bounds included.
    static float Value();

    // The seedable generator behind the static calls.
    static Rng& Game();
    // The clock-seeded general generator.
    static Rng& General();
    // A seed from the clock and the system's entropy source.
    static uint32_t ClockSeed();
};

}  // namespace eng
