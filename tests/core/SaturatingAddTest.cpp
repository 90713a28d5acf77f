/*
 * Checks SaturatingAdd, which adds a 64-bit amount to a 32-bit value and holds the result within
 * the 32-bit range, with a table of sums inside, at and beyond both ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/SaturatingAdd.h"

namespace {
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
} // namespace

TEST(SaturatingAdd, SumsInsideTheRangeAreExactAndOthersStopAtItsEnds)
{
    struct Case {
        const char* what;
        std::int32_t a;
        // Wider than the first operand, so that amounts such as 2^40 reach the function without
        // being narrowed on the way.
        std::int64_t b;
        std::int32_t sum;
    } cases[] = {
        {"an ordinary sum", 10, -1, 9},
        {"a sum that reaches the top exactly", kMax - 5, 5, kMax},
        {"one past the top", kMax, 1, kMax},
        {"one past the bottom", kMin, -1, kMin},
        {"a large stock plus a large reward", kMax - 1, kMax, kMax},
        {"the extremes cancel", kMax, kMin, -1},
        {"an amount beyond 32 bits", 0, std::int64_t{1} << 40, kMax},
        {"the largest 64-bit amount does not overflow the sum", kMax, kMax64, kMax},
        {"the smallest 64-bit amount does not overflow the sum", kMin, kMin64, kMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(spy::SaturatingAdd(c.a, c.b), c.sum);
    }
    // Signed overflow is not allowed in a constant expression, so this compiles only if the sum is
    // formed without it.
    static_assert(spy::SaturatingAdd(kMax, 1) == kMax, "usable in constant expressions");
}
