#include <gtest/gtest.h>

#include <filesystem>

#include "app/sim/ScenarioRunner.h"

using nlohmann::json;

namespace {

const std::filesystem::path kContent = SPYGLASS_BUILT_CONTENT;

std::size_t Count(const json& report, const std::string& level, const std::string& text)
{
    std::size_t n = 0;
    for (const json& line : report["log"]) n += line["level"] == level && line["text"] == text;
    return n;
}

json Component(const json& report, const std::string& object, const std::string& type)
{
    return report["objects"][object]["components"][type];
}

} // namespace

TEST(ShippedScenario, TheFirstRunPlaysTheTutorialRunsOutOfClicksAndTheAdBringsPlayBack)
{
    spy::sim::Outcome out = spy::sim::RunScenarioFile(kContent / "scenarios/first-run.json");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const json& r = out.report;
    const json& prefs = r["prefs"];
    EXPECT_EQ(prefs["TutorialCompleted"], 1) << "completed by its gestures and the play button";
    // What the scenario described as it went: the play button pressed on the screen spent no
    // click; once the reward was given the ad had nothing to skip; after it the out-of-clicks
    // panel had closed and both stock counters showed the store's stock.
    const json& described = r["described"];
    ASSERT_EQ(described.size(), 5u);
    EXPECT_EQ(described[0]["object"]["text"], "10") << "the tutorial's play button cost no click";
    EXPECT_EQ(described[1]["object"]["active"], false) << "no skip once the reward is given";
    EXPECT_EQ(described[2]["object"]["active"], false) << "the out-of-clicks panel closed after the reward";
    EXPECT_EQ(described[3]["object"]["text"], "7") << "the magnifier badge follows the store after the ad";
    EXPECT_EQ(described[4]["object"]["text"], "5");
    EXPECT_EQ(Count(r, "info", "Клики закончились!"), 1u) << "ten misses spent the new player's budget";
    EXPECT_EQ(Count(r, "info", "Player rewarded with 5 clicks and 2 magnifiers."), 1u);
    EXPECT_EQ(Count(r, "warning", "Rewarded ad failed to show: Closed early"), 1u) << "the skipped ad";
    EXPECT_EQ(Count(r, "warning", "Rewarded ad failed to show: Network timeout"), 1u) << "the steered failure";
    for (const json& line : r["log"]) EXPECT_NE(line["level"], "error") << line["text"];
    EXPECT_EQ(prefs["MagnifierUses"], 7) << "5 to start with, 2 from the one ad watched to its end";
    // The ad's 5 clicks found every object (hits cost nothing), and the combo paid 1 + 2 back.
    EXPECT_EQ(prefs["AvailableClicks"], 8);
    EXPECT_EQ(prefs["Level_1_Stars"], 3);
    const json& ads = r["ads"];
    EXPECT_EQ(ads["presents"], 3);
    EXPECT_EQ(ads["rewards"], 1);
    EXPECT_EQ(ads["failures"], 2);
    EXPECT_GE(ads["requests"], 3);
    EXPECT_EQ(ads["banners"], 2) << "the menu's banner, once per visit";
    // Each ad on the screen is an impression for analytics: both rewarded ads shown, both banners.
    std::vector<std::string> impressions;
    for (const json& e : r["analytics"])
        if (e["name"] == "ad_impression") impressions.push_back(e["parameters"]["Ad_Type"]);
    EXPECT_EQ(impressions, (std::vector<std::string>{"Banner_Ad", "Rewarded_Ad", "Rewarded_Ad", "Banner_Ad"}));

    // Back in the menu: the carousel on its second level, the leaderboard's own row, the banner shift.
    EXPECT_EQ(r["scene"]["name"], "Menu");
    EXPECT_EQ(Component(r, "Canvas/LevelCarousel", "SnapScrollRect")["currentIndex"], 1);
    EXPECT_EQ(r["objects"]["Canvas/LeaderboardPanel/List/Rows/Row3/Name"]["text"], "You");
    std::string rank = r["objects"]["Canvas/LeaderboardPanel/List/Rows/Row1/Rank"]["text"];
    EXPECT_EQ(rank.size(), 5u);
    EXPECT_EQ(rank[0], '#');
    // The list starts at its top, 260 below its lowest place, and the drag of 122 pixels moved it
    // 109.8: its first step (12.2) only reached the drag threshold. A notch of the wheel back
    // moved it one row (56) on.
    EXPECT_NEAR(Component(r, "Canvas/LeaderboardPanel/List/Rows", "UIRect")["anchoredPosition"][1].get<double>(),
                -260.0 + 109.8 + 56.0, 0.01);
    EXPECT_EQ(r["objects"]["Canvas/LeaderboardPanel"]["active"], false) << "closed by the back key";
    EXPECT_EQ(r["objects"]["Canvas/DailyRewardPanel"]["active"], false) << "the back key with no panel open";
    EXPECT_EQ(Component(r, "Canvas/LeaderboardPanel/List", "ClampedScrollRect")["minY"], -260.0);
    EXPECT_EQ(r["objects"]["Canvas/SettingsPanel"]["active"], false) << "closed again at the end";
    EXPECT_EQ(r["objects"]["Canvas/Stock"]["position"][1], 188.0) << "60 up, and 128 above the banner at 1280 wide";
    EXPECT_EQ(r["objects"]["Canvas/Stock/Clicks"]["text"], "8");
}

TEST(ShippedScenario, TheShippedRecordedSessionReplaysToTheEndItWasRecordedWith)
{
    // A session as the window recorded it: frame lengths of the wall clock, mouse input, a resize.
    spy::sim::Outcome out = spy::sim::RunScenarioFile(kContent / "scenarios/recorded-session.json");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    EXPECT_EQ(out.report["scene"]["name"], "Level1");
    EXPECT_EQ(out.report["prefs"]["AvailableClicks"], 0) << "a find, then a miss that spent the last click";
    EXPECT_EQ(Count(out.report, "info", "Клики закончились!"), 3u);
}
