// Integer sums that stop at the ends of the 32-bit range instead of wrapping. Coin balances and
// level numbers are added with these: a win at a balance near the limit keeps the limit, it never
// turns the balance negative.
#pragma once

#include <cstdint>
#include <limits>

namespace eng {

// a + b clamped to [INT32_MIN, INT32_MAX].
constexpr int ClampToInt(long long value) {
    constexpr long long lo = std::numeric_limits<int32_t>::min();
    constexpr long long hi = std::numeric_limits<int32_t>::max();
    return static_cast<int>(value < lo ? lo : value > hi ? hi : value);
}

constexpr int SaturatingAdd(int a, long long b) {
    // |b| beyond the int range only matters through its sign once a is added.
    constexpr long long limit = 1LL << 40;
    const long long bounded = b > limit ? limit : b < -limit ? -limit : b;
    return ClampToInt(static_cast<long long>(a) + bounded);
}

}  // namespace eng
