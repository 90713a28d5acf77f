/*
 * Drives DailyRewardManager in a small test world with a scripted cloud backend and separate
 * trusted and device clocks. Opening the panel reads the trusted time, compares its date with the
 * stored claim, pays, stores and refreshes the labels, while a start-up check sets the badges
 * without paying. Unless a test says otherwise, the trusted clock starts at 2026-12-23 10:00:00,
 * with 10 clicks and 5 magnifiers in stock. Payment follows the trusted date, but the countdown
 * runs on the device clock, and several tests set the two apart to show it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/services/Analytics.h"
#include "engine/services/Clock.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"
#include "game/reward/DailyRewardManager.h"
#include "tests/support/RewardWorld.h"

using spy::LogLevel;
using spytest::RewardWorld;

namespace {
// Milliseconds, the unit shared by TimeSpan, PassTime, the device offset and the server offsets.
constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kDay = 24 * kHour;
} // namespace

// The label shows parts of a time, not totals. Seconds are cut off, so 5 h 7 min 59 s reads 05:07,
// and whole days are dropped, so 26 hours read 02:00. A negative time reads 00:00. The colon flag
// swaps the colon for a space, which keeps the text the same length.
TEST(DailyReward, TimerLabelShowsHoursAndMinutesPartsWithTheBlinkingColon)
{
    struct Case {
        std::int64_t ms;
        bool colon;
        const char* text;
    } cases[] = {
        {5 * kHour + 7 * 60'000 + 59'000, true, "05:07"},
        {5 * kHour + 7 * 60'000 + 59'000, false, "05 07"},
        {26 * kHour, true, "02:00"},
        {24 * kHour - 1000, true, "23:59"},
        {59'000, true, "00:00"},
        {-3 * kHour, true, "00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DailyRewardManager::TimerLabel(spy::TimeSpan{c.ms}, c.colon), c.text);
    }
}

TEST(DailyReward, OffsetsConvertFromWholeNumbersOnly)
{
    using nlohmann::json;
    // An empty ms means the value is refused, which differs from null, which converts to an offset
    // of 0. Doubles and strings pass if they hold a whole number, so -8.0 gives -8, while true is
    // refused and not read as 1. The smallest int64 converts here; whether an offset is plausible
    // is decided later, when the time is read.
    struct Case {
        json value;
        std::optional<std::int64_t> ms;
    } cases[] = {
        {nullptr, 0},
        {1500, 1500},
        {-86400000, -86400000},
        {-8.0, -8},
        {"123", 123},
        {"12a", std::nullopt},
        {true, std::nullopt},
        {json::object(), std::nullopt},
        {1e30, std::nullopt},
        {"", std::nullopt},
        // A fraction of a millisecond is no offset: never rounded to one.
        {-7.6, std::nullopt},
        {0.5, std::nullopt},
        {"1.5", std::nullopt},
        {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()},
        {std::numeric_limits<std::uint64_t>::max(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(DailyRewardManager::OffsetMilliseconds(c.value), c.ms);
    }
}

TEST(DailyReward, StreakTransitionsAtClaimProcessing)
{
    // T is 2026-12-23 10:00:00 on the trusted clock.
    struct Case {
        // An empty last or streak means the key is not stored at all. Dates are compared, not
        // elapsed hours: 23:59:59 on the 22nd counts as the day before 10:00 on the 23rd. A streak
        // of 1 to 5 from the previous date grows by one and 6 stays 6; a gap or a future date
        // restarts at 1. The payment belongs to the new day, so a stored 3 leads to day 4 and 30
        // clicks.
        const char* name;
        std::optional<std::string> last;
        std::optional<std::int32_t> streak;
        int streakAfter;
        int clicksPaid, magnifiersPaid;
        bool stores;
    } cases[] = {
        {"first run", std::nullopt, std::nullopt, 1, 0, 2, true},
        {"same date", "2026-12-23 00:30:00", 3, 3, 0, 0, false},
        {"previous date", "2026-12-22 23:59:59", 1, 2, 15, 0, true},
        {"previous date on day 3", "2026-12-22 08:00:00", 3, 4, 30, 0, true},
        {"previous date on day 4", "2026-12-22 08:00:00", 4, 5, 0, 10, true},
        {"a seventh day in a row repeats day 6", "2026-12-22 10:00:00", 6, 6, 45, 0, true},
        {"two dates back", "2026-12-21 10:00:00", 4, 1, 0, 2, true},
        {"a date after", "2026-12-24 00:00:00", 2, 1, 0, 2, true},
        {"stored streak 0 with the previous date", "2026-12-22 10:00:00", 0, 1, 0, 2, true},
        {"no stored streak with the previous date", "2026-12-22 10:00:00", std::nullopt, 1, 0, 2, true},
        {"a stored streak above 6 counts as 6", "2026-12-22 10:00:00", 9, 6, 45, 0, true},
        {"a negative stored streak counts as 0", "2026-12-22 10:00:00", -3, 1, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RewardWorld::Setup setup;
        if (c.last) setup.prefs["LastClaimDate"] = *c.last;
        if (c.streak) setup.prefs["DailyStreak"] = *c.streak;
        RewardWorld w(setup);
        w.OpenPanel();
        EXPECT_EQ(w.Count(LogLevel::Info, "?? Daily Reward Canvas открыт"), 1u);
        EXPECT_EQ(w.Clicks(), 10 + c.clicksPaid);
        EXPECT_EQ(w.Magnifiers(), 5 + c.magnifiersPaid);
        EXPECT_EQ(w.Text("Canvas/Clicks"), std::to_string(10 + c.clicksPaid)) << "the counters are refreshed";
        EXPECT_EQ(w.Text("Canvas/Magnifiers"), std::to_string(5 + c.magnifiersPaid));
        EXPECT_EQ(w.Count(LogLevel::Info, "?? Награда за день " + std::to_string(c.streakAfter)), c.stores ? 1u : 0u);
        std::string stored = w.Prefs().GetString("LastClaimDate");
        if (c.stores) {
            // Compares the date and the space after it, because the time of day depends on how
            // many frames have run.
            EXPECT_EQ(stored.substr(0, 11), "2026-12-23 ");
            // The default of -1 tells a missing key from a stored 0.
            EXPECT_EQ(w.Prefs().GetInt("DailyStreak", -1), c.streakAfter);
        } else {
            // The optionals can be dereferenced because the one case that stores nothing sets
            // both. A new case with stores false has to set both as well.
            EXPECT_EQ(stored, *c.last);
            EXPECT_EQ(w.Prefs().GetInt("DailyStreak", -1), *c.streak);
        }
        EXPECT_EQ(w.Text("Canvas/Panel/Streak"), "Твой наградной день: " + std::to_string(c.streakAfter));
        for (int day = 1; day <= 6; ++day) {
            SCOPED_TRACE(day);
            // Days before the current one are Claimed and later ones Idle. The current day plays
            // Claim when it has just been paid and Claimed when it was paid earlier. With a streak
            // of 4 just reached, tiles 1 to 3 are Claimed, 4 is Claim, and 5 and 6 are Idle.
            const char* clip = day < c.streakAfter   ? "Claimed"
                               : day > c.streakAfter ? "Idle"
                               : c.stores            ? "Claim"
                                                     : "Claimed";
            EXPECT_EQ(w.TileClip(day), clip);
        }
        EXPECT_TRUE(w.Active("Canvas/Timer"));
        EXPECT_FALSE(w.Active("Canvas/Ready"));
        EXPECT_FALSE(w.Text("Canvas/Timer/Text").empty());
    }
}

TEST(DailyReward, TheDayLineFollowsTheLanguageOfTheSettings)
{
    using Scripts::Core::Model::GlobalSetting;
    struct Case {
        const char* language;
        const char* line;
    } cases[] = {{"English", "Your reward day: 1 of 6, day 1"},
                 {"Русский", "Твой наградной день: 1"},
                 {"Deutsch", "Твой наградной день: 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        RewardWorld w({});
        // The English line stands first in the list, so the Deutsch case shows that the fallback
        // picks the Russian line and not simply the first one.
        w.scene.Get<DailyRewardManager>("Menu")->rewardTextFormats = {
            {{"English"}, "Your reward day: {0} of 6, day {0}"}, {{"Русский"}, "Твой наградной день: {0}"}};
        // The language is set after the world is built and before the panel opens, since opening
        // is what writes the line.
        GlobalSetting::CurrentLanguage = c.language;
        w.OpenPanel();
        EXPECT_EQ(w.Text("Canvas/Panel/Streak"), c.line) << "every {0} is the day; a language without a line shows the "
                                                            "Russian one";
    }
}

TEST(DailyReward, SixConsecutiveDaysPayTheTableThenAMissedDayStartsOver)
{
    RewardWorld w({});
    // Pairs of clicks and magnifiers for each day. The seventh entry repeats the sixth, because
    // the streak stops at 6 and goes on paying that day's reward.
    const std::pair<int, int> paid[] = {{0, 2}, {15, 0}, {0, 6}, {30, 0}, {0, 10}, {45, 0}, {45, 0}};
    int clicks = 10, magnifiers = 5;
    for (int day = 0; day < 7; ++day) {
        SCOPED_TRACE(day + 1);
        // The first round claims at the starting time; each later one moves exactly one day on, so
        // every claim falls on the date after the last.
        if (day > 0) w.PassTime(kDay);
        w.OpenPanel();
        clicks += paid[day].first;
        magnifiers += paid[day].second;
        EXPECT_EQ(w.Clicks(), clicks);
        EXPECT_EQ(w.Magnifiers(), magnifiers);
        EXPECT_EQ(w.Prefs().GetInt("DailyStreak"), std::min(day + 1, 6));
        // The panel has to be closed so that the next round is a new opening. The log count covers
        // the whole run and therefore grows by one per round.
        w.ClosePanel();
        EXPECT_EQ(w.Count(LogLevel::Info, "?? Daily Reward Canvas закрыт"), std::size_t(day + 1));
    }
    // Two days on from the seventh claim leaves one date without a claim, which breaks the streak.
    w.PassTime(2 * kDay);
    w.OpenPanel();
    EXPECT_EQ(w.Magnifiers(), magnifiers + 2) << "a skipped day pays day 1 again";
    EXPECT_EQ(w.Prefs().GetInt("DailyStreak"), 1);
}

TEST(DailyReward, AClaimAt2300PaysTheNextDayAt0030BeforeTheCountdownEnds)
{
    {
        // The inner block destroys this world before the restarted one is built, so the two do not
        // exist side by side.
        RewardWorld w({.trusted = "2026-12-23 23:00:00"});
        w.OpenPanel();
        w.ClosePanel();
        // Ninety minutes after 23:00 is 00:30 on the next date, with 22 h 30 min of the 24 hours
        // left. The second run afterwards takes the label to 22:29. Both colon phases are
        // accepted, since the blink may be in either.
        w.PassTime(90 * 60'000);
        w.scene.Seconds(1.0f);
        std::string label = w.Text("Canvas/Timer/Text");
        EXPECT_TRUE(label == "22:29" || label == "22 29") << label;
        w.OpenPanel();
        // The date has changed, so day 2 adds 15 clicks to the starting 10 even though the
        // countdown was still showing.
        EXPECT_EQ(w.Clicks(), 25) << "day 2 is paid at 00:30 UTC";
        EXPECT_EQ(w.Prefs().GetInt("DailyStreak"), 2);
        EXPECT_EQ(w.Prefs().GetString("LastClaimDate").substr(0, 16), "2026-12-24 00:30");
    }

    // Started afresh at 00:30 with the 23:00 claim stored, the start-up check shows the ready badge.
    RewardWorld restart(
        {.trusted = "2026-12-24 00:30:00", .prefs = {{"LastClaimDate", "2026-12-23 23:00:00"}, {"DailyStreak", 1}}});
    // A few frames let the start-up check finish without opening the panel. It looks at the date,
    // so the ready badge appears although less than 24 hours have passed since the claim.
    restart.scene.Frames(4);
    EXPECT_EQ(restart.Count(LogLevel::Info, "? Firebase готов"), 1u);
    EXPECT_TRUE(restart.Active("Canvas/Ready"));
    EXPECT_FALSE(restart.Active("Canvas/Timer"));
}

TEST(DailyReward, StartupShowsTheCountdownForTodaysClaimAndItBlinks)
{
    // 5 h 7 min 30 s left of the 24 hours after the claim.
    RewardWorld w({.trusted = "2026-12-23 23:45:00", .prefs = {{"LastClaimDate", "2026-12-23 04:52:30"}}});
    EXPECT_FALSE(w.Active("Canvas/Timer")) << "the badges keep their content state until the check";
    w.scene.Frames(4);
    EXPECT_EQ(w.Count(LogLevel::Info, "DailyRewardManager: start"), 1u);
    EXPECT_EQ(w.Count(LogLevel::Info, "? Firebase готов"), 1u);
    EXPECT_TRUE(w.Active("Canvas/Timer"));
    EXPECT_FALSE(w.Active("Canvas/Ready"));
    EXPECT_EQ(w.Text("Canvas/Timer/Text"), "05:07");
    // The colon changes once a second. The spare 30 seconds in the remaining time keep the minutes
    // at 07 throughout, so the blink is all that changes in the label.
    w.scene.Seconds(1.0f);
    EXPECT_EQ(w.Text("Canvas/Timer/Text"), "05 07");
    w.scene.Seconds(1.0f);
    EXPECT_EQ(w.Text("Canvas/Timer/Text"), "05:07");
    EXPECT_EQ(w.Clicks(), 10);
    EXPECT_EQ(w.Magnifiers(), 5) << "the start-up check pays nothing";
}

TEST(DailyReward, ADeviceClockBehindShowsOnlyTheHoursPart)
{
    // The device reads 08:00 while the claim is stamped 10:00, so 24 hours after the claim lies 26
    // hours ahead on the device. The frames run take it just below that, to 25:59, and without the
    // whole day it reads 01:59.
    RewardWorld w({.trusted = "2026-12-23 10:00:00",
                   .deviceAheadMs = -2 * kHour,
                   .prefs = {{"LastClaimDate", "2026-12-23 10:00:00"}, {"DailyStreak", 2}}});
    w.scene.Frames(4);
    EXPECT_EQ(w.Text("Canvas/Timer/Text"), "01:59") << "26 hours less the frames run read as 01:59";
}

TEST(DailyReward, TwentySixHoursLeftReadTwoHours)
{
    RewardWorld exact({.trusted = "2026-12-23 10:00:02",
                       .deviceAheadMs = -2 * kHour,
                       .prefs = {{"LastClaimDate", "2026-12-23 10:00:02"}}});
    // At exactly 26 hours the label is 02:00, and any time passed takes it to 01:59. Both are
    // accepted, because the result depends on how much time has gone by when the label is written.
    exact.scene.Frames(1);
    exact.scene.Frames(2);
    std::string label = exact.Text("Canvas/Timer/Text");
    EXPECT_TRUE(label == "01:59" || label == "02:00") << label;
}

TEST(DailyReward, ADeviceClockADayAheadPaysNothingExtraAndEndsTheCountdown)
{
    // The two clocks disagree about the claim. On the trusted clock it was made today, an hour
    // ago, so nothing is due. The device reads 10:00 on the 24th, 25 hours after the claim, so the
    // countdown is over and the ready badge shows.
    RewardWorld w({.trusted = "2026-12-23 10:00:00",
                   .deviceAheadMs = kDay,
                   .prefs = {{"LastClaimDate", "2026-12-23 09:00:00"}, {"DailyStreak", 3}}});
    w.OpenPanel();
    EXPECT_EQ(w.Clicks(), 10);
    EXPECT_EQ(w.Magnifiers(), 5);
    EXPECT_EQ(w.Prefs().GetInt("DailyStreak"), 3) << "the streak is not broken";
    EXPECT_EQ(w.Prefs().GetString("LastClaimDate"), "2026-12-23 09:00:00");
    EXPECT_EQ(w.TileClip(3), "Claimed");
    EXPECT_TRUE(w.Active("Canvas/Ready")) << "on the device clock the 24 hours are over";
    EXPECT_FALSE(w.Active("Canvas/Timer"));

    // With the device a day ahead, the trusted clock still pays the next day once.
    w.PassTime(kDay);
    // The panel is still open from the first part, so it is closed first to make the next call a
    // real opening. The streak goes from 3 to 4, and day 4 brings the clicks from 10 to 40.
    w.ClosePanel();
    w.OpenPanel();
    EXPECT_EQ(w.Clicks(), 40);
    EXPECT_EQ(w.Prefs().GetString("LastClaimDate").substr(0, 10), "2026-12-24");
}

TEST(DailyReward, TwoProcessingsInOneFramePayOnce)
{
    RewardWorld w({});
    // Activating the panel starts one processing through its watcher and the direct call starts
    // another, both before a frame has run. Neither can have stored a claim when the other begins,
    // so the second must notice the payment at the moment it would pay.
    w.scene.Find("Canvas/Panel")->SetActive(true);
    w.scene.Call("Menu", "DailyRewardManager", "OpenDailyReward");
    w.scene.Frames(3);
    EXPECT_EQ(w.Count(LogLevel::Info, "?? Награда за день 1"), 1u);
    EXPECT_EQ(w.Magnifiers(), 7);
    EXPECT_EQ(w.Prefs().GetInt("DailyStreak"), 1);
    // Three reads show that both processings really ran; a single payment would mean little if one
    // of them had not started.
    EXPECT_EQ(w.Cloud().Reads().size(), 3u) << "start-up, watcher and call each read the time";
}

TEST(DailyReward, NoTrustedTimeOrBadStoredDataPaysAndStoresNothing)
{
    using Steer = std::function<void(spy::ScriptedCloudBackend&)>;
    const std::string noTime = "? Не удалось получить серверное время при открытии";
    // The cases run through the ways a time read can end without a usable offset, and end with
    // missing stocks. The limit of ten years is counted as 3652.5 days, so the case just beyond it
    // is one millisecond more than that, on the negative side. The extreme int64 values test the
    // range check itself, because negating -2^63 would overflow.
    struct Case {
        const char* name;
        Steer steer;
        std::optional<std::string> storedDate;
        bool withStocks;
        std::string error;
        std::size_t lines = 1;
    } cases[] = {
        {"a faulted read", [](auto& c) { c.Steer().fault = "Permission denied"; }, std::nullopt, true, noTime},
        {"a cancelled read", [](auto& c) { c.Steer().cancel = true; }, std::nullopt, true, noTime},
        {"a value that is not a number", [](auto& c) { c.Steer().value = "soon"; }, std::nullopt, true, noTime},
        {"an offset beyond ten years", [](auto& c) { c.Steer().value = 11LL * 365 * kDay; }, std::nullopt, true,
         noTime},
        {"a read that never completes times out",
         [](auto& c) {
             // The timeout must stay below the 2.5 seconds that the test runs after opening, or
             // the error line would not be written yet when it is counted.
             c.Steer().neverComplete = true;
             c.SetReadTimeoutSeconds(2.0);
         },
         std::nullopt, true, noTime},
        // Compared on both sides without overflow: the magnitude of -2^63 is no int64.
        {"an offset of -2^63", [](auto& c) { c.Steer().value = std::numeric_limits<std::int64_t>::min(); },
         std::nullopt, true, noTime},
        {"an offset of 2^63 - 1", [](auto& c) { c.Steer().value = std::numeric_limits<std::int64_t>::max(); },
         std::nullopt, true, noTime},
        {"an offset just beyond ten years back", [](auto& c) { c.Steer().value = -(10LL * 36525 * kDay / 100 + 1); },
         std::nullopt, true, noTime},
        {"a non-whole offset", [](auto& c) { c.Steer().value = 86'400'000.5; }, std::nullopt, true, noTime},
        {"a reply nested deeper than 64 levels",
         [](auto& c) {
             // Starting from a plain number, 65 wraps give 65 nested arrays, one more than the 64
             // levels allowed. The explicit array call makes sure that each round adds a level,
             // which plain braces around a single json value do not guarantee.
             nlohmann::json deep = 1;
             for (int i = 0; i < 65; ++i) deep = nlohmann::json::array({deep});
             c.Steer().value = deep;
         },
         std::nullopt, true, noTime},
        {"no stocks to pay into", nullptr, std::nullopt, false,
         "DailyRewardManager: clickData and magnifierData must both be set; nothing is paid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RewardWorld::Setup setup;
        setup.steer = c.steer;
        setup.withStocks = c.withStocks;
        if (c.storedDate) setup.prefs["LastClaimDate"] = *c.storedDate;
        RewardWorld w(setup);
        w.OpenPanel(3);
        // Gives the slowest case, the read that times out, time to end before the log is checked.
        w.scene.Seconds(2.5f);
        EXPECT_EQ(w.Count(LogLevel::Error, c.error), c.lines) << "the start-up check stops at the same point";
        EXPECT_EQ(w.Count(LogLevel::Info, "?? Награда за день 1"), 0u);
        EXPECT_EQ(w.Clicks(), 10);
        EXPECT_EQ(w.Magnifiers(), 5);
        // A missing key reads as an empty string. The claim date and the streak must both stay
        // untouched, because a stored date without a payment would cost the player that day.
        EXPECT_EQ(w.Prefs().GetString("LastClaimDate"), c.storedDate.value_or(""));
        EXPECT_FALSE(w.Prefs().HasKey("DailyStreak"));
        EXPECT_FALSE(w.Active("Canvas/Timer"));
    }
}

TEST(DailyReward, AnOffsetOfMinusTwoToTheSixtyThirdNeitherPaysNorBlocksTheNextClaim)
{
    // It once paid, then stored a claim date that never read back, and every later claim against
    // a correct server stopped at it.
    RewardWorld w({.steer = [](auto& c) { c.Steer().value = std::numeric_limits<std::int64_t>::min(); }});
    w.OpenPanel();
    EXPECT_EQ(w.Magnifiers(), 5);
    // A date stored from such an offset would be compared at the next claim, so its absence
    // matters as much as the unpaid stock.
    EXPECT_FALSE(w.Prefs().HasKey("LastClaimDate"));
    EXPECT_EQ(w.log.CountContaining(LogLevel::Warning, "is -9223372036854775808, not a whole number of milliseconds"),
              2u)
        << "the start-up check and the opening each say it once";
    // Removes the override so that the next read gives a usable offset. Closing and opening again
    // starts a new processing in the same world, with whatever the failed one left behind.
    w.Cloud().Steer().value.reset();
    w.ClosePanel();
    w.OpenPanel();
    EXPECT_EQ(w.Magnifiers(), 7) << "a correct server pays day 1";
    EXPECT_EQ(w.Prefs().GetString("LastClaimDate"), "2026-12-23 10:00:00");
    EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "is not a date-time"), 0u);
}

TEST(DailyReward, AStoredClaimDateThatDoesNotParseIsRemovedSoTheNextClaimStartsAtDayOne)
{
    // The strings fail for different reasons: the order of the parts, a year outside the format,
    // and a byte that is not valid UTF-8 after a correct date.
    struct Case {
        const char* name;
        std::string stored;
    } cases[] = {{"another format", "23.12.2026 10:00"},
                 {"what -2^63 ms made of the trusted time", "-292275055-05-16 16:47:04"},
                 {"bytes that are not text", "2026-12-22\xff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A streak of 4 is stored as well, so paying day 1 later shows that the old streak is not
        // carried on once its date is gone.
        RewardWorld w({.prefs = {{"LastClaimDate", c.stored}, {"DailyStreak", 4}}});
        w.scene.Frames(4);
        EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "is not a date-time; removed it, so the next claim starts at "
                                                         "day 1"),
                  1u)
            << "the start-up check finds it and removes it, once";
        EXPECT_FALSE(w.Prefs().HasKey("LastClaimDate"));
        EXPECT_EQ(w.Magnifiers(), 5) << "nothing is paid while it is found";

        w.OpenPanel();
        EXPECT_EQ(w.Magnifiers(), 7) << "day 1 pays";
        EXPECT_EQ(w.Prefs().GetInt("DailyStreak"), 1);
        EXPECT_EQ(w.Prefs().GetString("LastClaimDate"), "2026-12-23 10:00:00");
        // Still one line after the opening: the key was removed, so the later read finds no date
        // to complain about.
        EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "is not a date-time"), 1u);
    }
}

TEST(DailyReward, WithoutTrustedTimeThePanelSaysTheRewardNeedsAConnectionAndTryingAgainPays)
{
    RewardWorld::Setup setup;
    setup.steer = [](auto& c) { c.Steer().fault = "Network is unreachable"; };
    RewardWorld w(setup);
    w.OpenPanel(3);
    w.scene.Frames(3);
    EXPECT_TRUE(w.Active("Canvas/Panel/Offline")) << "the player is told why nothing was paid";
    EXPECT_EQ(w.Magnifiers(), 5);

    // The panel stays open while the fault is lifted, so the notice has to be hidden by the
    // successful processing and not by a reopening.
    w.Cloud().Steer().fault.clear();
    w.scene.Call("Menu", "DailyRewardManager", "OpenDailyReward"); // the notice's try-again button
    w.scene.Frames(3);
    EXPECT_FALSE(w.Active("Canvas/Panel/Offline"));
    EXPECT_EQ(w.Magnifiers(), 7) << "day 1 paid on the second try";

    // Closed and opened again while the connection is gone: the notice is back, the day stays paid.
    w.ClosePanel();
    // The claim is already stored by now. The failed read still brings up the notice, because
    // without the trusted date it is not known whether a reward is due.
    w.Cloud().Steer().fault = "Network is unreachable";
    w.OpenPanel(3);
    w.scene.Frames(3);
    EXPECT_TRUE(w.Active("Canvas/Panel/Offline"));
    EXPECT_EQ(w.Magnifiers(), 7);
}

TEST(DailyReward, WithoutAnalyticsReadinessTheStartupCheckWaitsButOpeningStillPays)
{
    RewardWorld w({.steer = [](auto& c) { c.Steer().dependencyStatus = spy::DependencyStatus::UnavailableCaBundle; }});
    // Ten frames are well beyond the four that the start-up check needs in other tests, so the
    // missing lines and badges mean that it is waiting and not just late.
    w.scene.Frames(10);
    EXPECT_EQ(w.Count(LogLevel::Error, "? Не удалось инициализировать Firebase: UnavailableCaBundle"), 1u);
    EXPECT_EQ(w.Count(LogLevel::Info, "? Firebase готов"), 0u);
    EXPECT_FALSE(w.Active("Canvas/Ready"));
    EXPECT_FALSE(w.Active("Canvas/Timer"));
    // Opening the panel reads the trusted time by itself and does not wait for analytics, so day 1
    // is paid.
    w.OpenPanel();
    EXPECT_EQ(w.Magnifiers(), 7);
}

TEST(DailyReward, TheTrustedDateComesFromTheServerWhateverTheDeviceSays)
{
    // The claim stored for the 22nd makes day 2 due on the trusted 23rd. Judged by the device
    // instead, three days ahead would look like a missed day and a week behind like a claim from
    // the future; both would pay day 1 and leave the clicks at 10.
    struct Case {
        const char* name;
        std::int64_t deviceAhead;
    } cases[] = {{"in step", 0}, {"device three days ahead", 3 * kDay}, {"device a week behind", -7 * kDay}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RewardWorld w({.trusted = "2026-12-23 10:00:00",
                       .deviceAheadMs = c.deviceAhead,
                       .prefs = {{"LastClaimDate", "2026-12-22 10:00:00"}, {"DailyStreak", 1}}});
        w.OpenPanel();
        EXPECT_EQ(w.Clicks(), 25);
        // The prefix ends at the tens of minutes, so it accepts 10:00 to 10:09 and leaves room for
        // the frames run before the claim.
        EXPECT_EQ(w.Prefs().GetString("LastClaimDate").substr(0, 15), "2026-12-23 10:0");
    }
}
