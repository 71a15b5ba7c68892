/*
 * Seeds two separate generators from the clock and system entropy, and passes the static draws on
 * to the one that Seed() can reset.
 */
#include "engine/platform/Random.h"

#include <chrono>
#include <exception>
#include <random>

namespace eng {

uint32_t Random::ClockSeed() {
    uint64_t t = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // Folds the high half of the tick count into the low half, so the cast does not simply discard
    // the upper bits.
    uint32_t seed = static_cast<uint32_t>(t ^ (t >> 32));
    try {
        std::random_device device;
        seed ^= device();
    } catch (const std::exception&) {
        // No entropy source: the clock alone will do.
    }
    return seed;
}

Rng& Random::Game() {
    static Rng rng(ClockSeed());
    return rng;
}

Rng& Random::General() {
    static Rng rng(ClockSeed());
    return rng;
}

void Random::Seed(uint32_t seed) {
    Game().Seed(seed);
}
int Random::Range(int minInclusive, int maxExclusive) {
    return Game().Range(minInclusive, maxExclusive);
}
float Random::Range(float min, float max) {
    return Game().Range(min, max);
}
float Random::Value() {
    return Game().Value();
}

}  // namespace eng
