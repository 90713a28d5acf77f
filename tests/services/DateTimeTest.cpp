/*
 * Pins down the date arithmetic and text formats that the rest of the program's time handling
 * builds on. Instants are counted in milliseconds from 1970 in UTC, and the tests convert between
 * text, instants, day numbers and spans, mostly at the edges: leap days, the first and last year,
 * dates before 1970 and negative differences.
 */
#include <gtest/gtest.h>

#include "engine/services/DateTime.h"

using spy::DateTime;
using spy::TimeSpan;

TEST(DateTime, TheClaimPatternReadsBackToTheSameInstantAndNothingElseReads)
{
    // The rows cover the first and last accepted years, a leap day and the epoch itself, where the
    // millisecond count is zero and must not be mistaken for a failed parse.
    for (const char* text : {"2026-12-23 10:00:00", "0001-01-01 00:00:00", "9999-12-31 23:59:59", "2024-02-29 23:59:59",
                             "1970-01-01 00:00:00"}) {
        SCOPED_TRACE(text);
        auto t = spy::ParseDateTime(text);
        ASSERT_TRUE(t);
        EXPECT_EQ(spy::FormatDateTime(*t), text);
    }
    // Rejection covers shape as well as range: the ISO separator, missing seconds, a zone suffix
    // and trailing text all fail, as do February 30, hour 24 and year 0.
    for (const char* bad :
         {"", "2026-12-23", "2026-12-23T10:00:00", "2026-12-23 10:00", "23.12.2026 10:00:00", "2026-02-30 10:00:00",
          "2026-12-23 24:00:01", "2026-12-23 10:00:00Z", "2026-12-23 10:00:00 trailing", "0000-12-31 23:59:59"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(spy::ParseDateTime(bad));
    }
    // The one extension to the pattern: a fraction is accepted on reading, though formatting never
    // writes it back.
    EXPECT_EQ(spy::ParseDateTime("2026-12-23 10:00:00.750")->milliseconds % 1000, 750);
    EXPECT_EQ(spy::FormatDateTime(DateTime{spy::ParseDateTime("2026-12-23 10:00:00")->milliseconds + 999}),
              "2026-12-23 10:00:00")
        << "fractions are dropped, not rounded into the next second";
}

TEST(DateTime, IsoInstantsReadWithFractionsAndZones)
{
    // The third row crosses midnight: 01:30 at +03:00 is 22:30 UTC on the day before. The last row
    // has no zone and is read as UTC.
    struct Case {
        const char* text;
        const char* utc;
    } cases[] = {{"2026-12-23T10:00:00Z", "2026-12-23 10:00:00"},
                 {"2026-12-23T10:00:00.083417+00:00", "2026-12-23 10:00:00"},
                 {"2026-12-24T01:30:00+03:00", "2026-12-23 22:30:00"},
                 {"2026-12-23T10:00:00", "2026-12-23 10:00:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto t = spy::ParseIsoDateTime(c.text);
        ASSERT_TRUE(t);
        EXPECT_EQ(spy::FormatDateTime(*t), c.utc);
    }
    EXPECT_FALSE(spy::ParseIsoDateTime("yesterday"));
    EXPECT_EQ(spy::FormatIsoDateTime(*spy::ParseIsoDateTime("2026-12-23T10:00:00.083Z")), "2026-12-23T10:00:00.083Z");
}

TEST(DateTime, CalendarDatesAreUtcAndTheDayBeforeCrossesMonthsYearsAndTheEpoch)
{
    auto at = [](const char* text) { return *spy::ParseDateTime(text); };
    EXPECT_EQ(at("2026-12-23 00:00:00").Date(), at("2026-12-23 23:59:59").Date());
    EXPECT_EQ(at("2026-12-23 23:59:59").Date() + 1, at("2026-12-24 00:00:00").Date());
    // Half past midnight on January 1 minus one day is 00:30 on December 31, which shares its day
    // number with 23:00 that day.
    EXPECT_EQ(at("2027-01-01 00:30:00").AddDays(-1).Date(), at("2026-12-31 23:00:00").Date());
    EXPECT_EQ(at("2024-03-01 10:00:00").AddDays(-1), at("2024-02-29 10:00:00"));
    EXPECT_EQ(at("1970-01-01 00:00:00").AddDays(-1).Date(), -1);
    // One second before the epoch is -1000 ms. Truncating division would give day 0 and merge
    // December 31 with January 1.
    EXPECT_EQ(at("1969-12-31 23:59:59").Date(), -1) << "dates before 1970 round down, not toward zero";
    EXPECT_LT(DateTime::MinValue().Date(), at("0001-01-02 00:00:00").AddDays(-1).Date() + 1);
    EXPECT_EQ(spy::FormatDateTime(DateTime::MinValue()), "0001-01-01 00:00:00");
}

TEST(DateTime, TimeSpanPartsKeepTheSignAndLeaveWholeDaysOut)
{
    // The parts add up to 86,400 + 7,200 + 420 + 30.5 = 94,050.5 seconds. Hours() gives 2, not 26,
    // because whole days are split off, and the half second shows only in TotalSeconds().
    TimeSpan left =
        DateTime{0}.AddDays(1) + TimeSpan::FromHours(2) + TimeSpan::FromMinutes(7) + TimeSpan{30'500} - DateTime{0};
    EXPECT_EQ(left.Days(), 1);
    EXPECT_EQ(left.Hours(), 2);
    EXPECT_EQ(left.Minutes(), 7);
    EXPECT_EQ(left.Seconds(), 30);
    EXPECT_DOUBLE_EQ(left.TotalSeconds(), 94'050.5);
    // Minus 90 minutes splits into -1 hour and -30 minutes. Both parts carry the sign, so code
    // that prints them has to deal with it twice.
    TimeSpan back = DateTime{0} - (DateTime{0} + TimeSpan::FromMinutes(90));
    EXPECT_EQ(back.Hours(), -1);
    EXPECT_EQ(back.Minutes(), -30);
}
