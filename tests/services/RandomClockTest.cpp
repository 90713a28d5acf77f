/*
 * Pins down seeded random draws, UUID form, and the clock that a World drives. The random tests
 * build their generators from fixed seeds, so the checks on sets of drawn values see the same
 * numbers on each run. The clock test installs a Clock in a world, steps that world and reads the
 * time back, then puts texts through the parser and formatter as a pair.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/World.h"
#include "engine/services/Clock.h"
#include "engine/services/Random.h"

using namespace spy;

TEST(RandomTest, TheSameSeedReplaysAndRangesAreHalfOpen)
{
    Random a(42), b(42), c(43);
    std::vector<int> fromA, fromB, fromC;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        fromA.push_back(a.Range(-3, 4));
        fromB.push_back(b.Range(-3, 4));
        fromC.push_back(c.Range(-3, 4));
        seen.insert(fromA.back());
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
    EXPECT_EQ(seen, (std::set<int>{-3, -2, -1, 0, 1, 2, 3})) << "every value of [-3, 4) and nothing else";
    // An end at or below the start also gives the start, so callers need no check of their own.
    EXPECT_EQ(a.Range(5, 5), 5) << "an empty range gives its start";
    EXPECT_EQ(a.Range(5, 1), 5);
    for (int i = 0; i < 1000; ++i) {
        float v = a.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
    std::set<int> extremes;
    // The span from INT32_MIN to INT32_MAX is 2^32 - 1, more than an int holds; seeing both signs
    // shows the draws aren't stuck in one half.
    for (int i = 0; i < 200; ++i) extremes.insert(a.Range(INT32_MIN, INT32_MAX) > 0 ? 1 : 0);
    EXPECT_EQ(extremes.size(), 2u) << "the widest range works without overflow";
}

TEST(RandomTest, UuidsAreVersionFourInTheCanonicalForm)
{
    Random r(7);
    std::set<std::string> all;
    for (int i = 0; i < 100; ++i) {
        std::string u = r.NewUuid();
        ASSERT_EQ(u.size(), 36u);
        EXPECT_EQ(u[8], '-');
        EXPECT_EQ(u[13], '-');
        EXPECT_EQ(u[14], '4') << u;
        // Index 19 opens the fourth group, whose top two bits are fixed at binary 10, leaving 8,
        // 9, a or b.
        EXPECT_NE(std::string("89ab").find(u[19]), std::string::npos) << u;
        all.insert(u);
    }
    EXPECT_EQ(all.size(), 100u);
}

TEST(ClockTest, AScriptedClockStartsWhereItIsSetAndAdvancesWithUnscaledGameTime)
{
    World world;
    world.Time().SetFixedStep(0.5f);
    std::int64_t start = 0;
    ASSERT_TRUE(Clock::ParseIsoUtc("2026-12-23T23:59:59Z", start));
    Clock& clock = world.Install(std::make_unique<Clock>(start, 180));
    // With scaled time at zero, just the unscaled steps can move the clock: two of 0.5 s add 1000
    // ms and carry 23:59:59 over midnight. The offset of 180 minutes then shows as 03:00 local.
    world.Time().SetTimeScale(0.0f);
    world.Step();
    world.Step();
    EXPECT_EQ(clock.UtcMilliseconds(), start + 1000) << "a paused game still moves the device's clock";
    EXPECT_EQ(Clock::FormatDateTime(clock.UtcMilliseconds()), "2026-12-24 00:00:00");
    EXPECT_EQ(Clock::FormatDateTime(clock.LocalMilliseconds()), "2026-12-24 03:00:00");

    struct Case {
        const char* text;
        bool ok;
        const char* formatted;
    } cases[] = {{"2026-12-23T10:00:00Z", true, "2026-12-23 10:00:00"},
                 {"2026-12-23T10:00:00.250Z", true, "2026-12-23 10:00:00"},
                 {"2026-12-23T13:00:00+03:00", true, "2026-12-23 10:00:00"},
                 {"23.12.2026 10:00", false, ""},
                 {"2026-12-23T10:00:00Z junk", false, ""}};
    // An offset is taken off to reach UTC, so 13:00+03:00 becomes 10:00. The .250 is accepted but
    // doesn't show in the formatted text, and trailing junk fails the whole parse.
    for (const Case& c : cases) {
        std::int64_t ms = 0;
        EXPECT_EQ(Clock::ParseIsoUtc(c.text, ms), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(Clock::FormatDateTime(ms), c.formatted) << c.text;
        }
    }
}
