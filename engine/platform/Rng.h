// A random generator built on std::mt19937 with its own range maths, so that one seed gives the
// same numbers with every standard library (the std distributions differ between them).
#pragma once

#include <cstdint>
#include <random>

namespace eng {

class Rng {
public:
    explicit Rng(uint32_t seed = std::mt19937::default_seed);

    void Seed(uint32_t seed);
    // Uniform in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    int Range(int minInclusive, int maxExclusive);
    // Uniform in [min, max], both bounds included (bounds given the other way round work too).
    float Range(float min, float max);
    // Uniform in [0, 1], both bounds included.
    float Value();
    // The next raw 32-bit draw.
    uint32_t NextU32();

    // The maths behind the draws, on one raw 32-bit value: 0 maps to 0 (or min) and 0xFFFFFFFF
    // to 1 (or max) exactly.
    static float UnitFromBits(uint32_t bits);
    static float RangeFromBits(uint32_t bits, float min, float max);

private:
    std::mt19937 engine_;
};

}  // namespace eng
