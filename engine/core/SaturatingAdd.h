#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace spy {

/// a + b taken in 64 bits and held to the 32-bit range, for stocks and counters: a wrapped sum
/// would turn a large stock into a negative one. Callers apply their own bounds after it.
constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int64_t b)
{
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // b beyond the 32-bit range would overflow the 64-bit sum only near its own limits.
    const std::int64_t step = std::clamp(b, 2 * kMin, 2 * kMax);
    return static_cast<std::int32_t>(std::clamp(std::int64_t{a} + step, kMin, kMax));
}

} // namespace spy
