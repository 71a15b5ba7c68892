#include "engine/platform/Rng.h"

#include <algorithm>
#include <cmath>

namespace eng {

Rng::Rng(uint32_t seed) : engine_(seed) {}

void Rng::Seed(uint32_t seed) {
    engine_.seed(seed);
}

uint32_t Rng::NextU32() {
    return static_cast<uint32_t>(engine_());
}

int Rng::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Reject the lowest 2^32 mod span values so that every remainder is equally likely.
    const uint32_t threshold = static_cast<uint32_t>(-span) % span;
    uint32_t u;
    do {
        u = NextU32();
    } while (u < threshold);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + u % span);
}

float Rng::UnitFromBits(uint32_t bits) {
    return static_cast<float>(bits / 4294967295.0);
}

float Rng::RangeFromBits(uint32_t bits, float min, float max) {
    if (std::isnan(min) || std::isnan(max)) return min;
    // The ends come out exact, and rounding in between never steps outside the bounds.
    if (bits == 0) return min;
    if (bits == 0xFFFFFFFFu) return max;
    const double t = bits / 4294967295.0;
    const double v = static_cast<double>(min) + (static_cast<double>(max) - min) * t;
    const double lo = std::min(min, max), hi = std::max(min, max);
    return static_cast<float>(std::clamp(v, lo, hi));
}

float Rng::Range(float min, float max) {
    return RangeFromBits(NextU32(), min, max);
}

float Rng::Value() {
    return UnitFromBits(NextU32());
}

}  // namespace eng
