/*
 * Plays whole scenarios through RunScenario, from the cover scene or the shipped daily-reward
 * file, and judges them by the JSON report: stored prefs, object states, log lines, analytics
 * events and cloud reads. Each test edits or builds a scenario as JSON, passes it to RunShipped
 * and picks log lines out with Texts. The expected numbers follow from the steps in the scenario
 * file and from the shipped scenes, so a change to that content can change them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/sim/ScenarioRunner.h"

using nlohmann::json;

namespace {

// The path is built from the source directory macro, so the tests find the content whatever the
// working directory is.
const std::filesystem::path kScenario =
    std::filesystem::path(SPYGLASS_SOURCE_DIR) / "content/scenarios/daily-reward.json";

// A missing or malformed file makes json::parse throw, which fails the test at this point.
json Load()
{
    std::ifstream in(kScenario);
    return json::parse(in);
}

// The scenario file's own folder is passed along even for scenarios built in code. The exit code
// is checked with EXPECT because ASSERT cannot be used in a function that returns a value, so the
// caller goes on with whatever report came back.
json RunShipped(const json& scenario)
{
    spy::sim::Outcome out = spy::sim::RunScenario(scenario, kScenario.parent_path());
    EXPECT_EQ(out.exitCode, 0) << out.error;
    return out.report;
}

// Matches by substring and keeps the log's order, so the result serves both for counting lines and
// for checking their sequence. No match gives an empty list.
std::vector<std::string> Texts(const json& report, const std::string& fragment)
{
    std::vector<std::string> out;
    for (const json& line : report["log"])
        if (line["text"].get<std::string>().find(fragment) != std::string::npos) out.push_back(line["text"]);
    return out;
}

} // namespace

TEST(DailyRewardScenario, SixTrustedDaysPayTheTableAndADeviceDayAheadPaysNothing)
{
    json scenario = Load();
    json report = RunShipped(scenario);

    // The same steps up to the first claim: the stock the six payments go into.
    json before = scenario;
    // Copies steps up to and including the first one with "frames" at or after the first "load".
    // That run ends with the menu open again and no reward paid, so its stocks are the baseline.
    // Steps added to the scenario before that point shift the baseline with them.
    json steps = json::array();
    bool menuAgain = false;
    for (const json& step : scenario["steps"]) {
        steps.push_back(step);
        if (step.contains("load")) menuAgain = true;
        if (menuAgain && step.contains("frames")) break;
    }
    ASSERT_TRUE(menuAgain);
    before["steps"] = steps;
    json start = RunShipped(before);
    // If the shortened run had already paid a day, the differences below would come out too small.
    EXPECT_TRUE(Texts(start, "?? Награда за день").empty());

    EXPECT_EQ(report["prefs"]["DailyStreak"], 6);
    // Stocks are compared as differences because play before the first claim may change them. The
    // fallbacks 10 and 5 stand in when the shorter run stored no value. Days 2, 4 and 6 pay
    // clicks, 90 together; days 1, 3 and 5 pay magnifiers, 18 together.
    EXPECT_EQ(report["prefs"]["AvailableClicks"].get<int>() - start["prefs"].value("AvailableClicks", 10),
              15 + 30 + 45);
    EXPECT_EQ(report["prefs"]["MagnifierUses"].get<int>() - start["prefs"].value("MagnifierUses", 5), 2 + 6 + 10);
    EXPECT_EQ(report["prefs"]["LastClaimDate"].get<std::string>().substr(0, 10), "2026-12-28");
    EXPECT_EQ(report["objects"]["Canvas/Stock/Clicks"]["text"],
              std::to_string(report["prefs"]["AvailableClicks"].get<int>()));
    EXPECT_EQ(report["objects"]["Canvas/Stock/Magnifiers"]["text"],
              std::to_string(report["prefs"]["MagnifierUses"].get<int>()));
    EXPECT_EQ(Texts(report, "?? Награда за день"),
              (std::vector<std::string>{"?? Награда за день 1", "?? Награда за день 2", "?? Награда за день 3",
                                        "?? Награда за день 4", "?? Награда за день 5", "?? Награда за день 6"}))
        << "one payment per trusted day; reopening the same day and a device clock a day ahead pay nothing";
    // Six paid openings, one reopening on the same day and one with the device clock ahead make
    // eight.
    EXPECT_EQ(Texts(report, "?? Daily Reward Canvas открыт").size(), 8u);
    EXPECT_EQ(Texts(report, "?? Daily Reward Canvas закрыт").size(), 8u);
    for (const json& line : report["log"])
        EXPECT_EQ(line["level"], "info") << line["text"] << ": closing the panel by its button says nothing else";
    EXPECT_EQ(Texts(report, "? Firebase инициализирован в GameAnalytics").size(), 1u) << "one persistent copy";
    EXPECT_EQ(Texts(report, "Firebase инициализирован вручную.").size(), 1u);
    EXPECT_EQ(Texts(report, "? Firebase готов").size(), 2u) << "each menu's start-up check";
    // The message for a failed time read contains these words, so an empty result means that no
    // opening failed to get the time.
    EXPECT_TRUE(Texts(report, "серверное время").empty());
    EXPECT_EQ(report["objects"]["Canvas/DailyRewardPanel/StreakText"]["text"], "Your reward day: 6")
        << "the scenario plays in the settings' first language";
    EXPECT_EQ(report["objects"]["Canvas/DailyRewardButton/ReadyBadge"]["active"], true)
        << "the device clock a day ahead ran the countdown out";
    EXPECT_EQ(report["objects"]["Canvas/DailyRewardButton/TimerBadge"]["active"], false);

    json levelUps = json::array();
    for (const json& e : report["analytics"])
        if (e["name"] == "level_up") levelUps.push_back(e["parameters"]["level"]);
    EXPECT_EQ(levelUps, json::array({1, 2})) << "each finish panel's next button";

    const json& services = report["objects"]["Services"]["components"];
    EXPECT_EQ(services["Analytics.GameAnalytics"]["IsFirebaseReady"], true);
    EXPECT_EQ(services["FirebaseTimeManager"]["IsFirebaseReady"], true);
    EXPECT_EQ(services["FirebaseTimeManager"]["ApiKey"], "***");
    EXPECT_EQ(services["WorldTimeAPI"]["lastRealWorldTime"], "2026-12-23 10:00:00");
    ASSERT_EQ(report["http"].size(), 1u);
    EXPECT_EQ(report["http"][0]["success"], true);
    // Ten fits the eight openings plus the two start-up checks counted above.
    EXPECT_EQ(report["cloud"]["reads"].size(), 10u);

    // Compares the complete reports of two runs, so a value in the report that depends on real
    // time or on unseeded chance fails here.
    EXPECT_EQ(RunShipped(scenario), report) << "the run replays exactly";
}

TEST(DailyRewardScenario, TheShippedApiKeyAppearsInNoLogLineAndNoReport)
{
    // The persistent services are in the title scene, the first of the scene list.
    std::ifstream cover(std::filesystem::path(SPYGLASS_SOURCE_DIR) / "content/scenes/Cover.json");
    json scene = json::parse(cover);
    std::string key;
    for (const json& o : scene["objects"])
        for (const json& c : o.value("components", json::array()))
            if (c["type"] == "FirebaseTimeManager") key = c["ApiKey"];
    // If the scene held no FirebaseTimeManager, the key would stay empty and the search below
    // would mean nothing, so the test stops here first.
    ASSERT_GE(key.size(), 20u);
    json scenario = Load();
    // Adds the object that carries the key to the report; without it, the key's absence from the
    // object section would prove little. The dump also covers the log lines.
    scenario["report"].push_back("Services");
    json report = RunShipped(scenario);
    EXPECT_EQ(report.dump().find(key), std::string::npos);
}

TEST(DailyRewardScenario, OfflineTheShippedPanelSaysTheRewardNeedsAConnectionAndItsButtonTriesAgain)
{
    const std::string notice = "Canvas/DailyRewardPanel/OfflineNotice";
    // The order of the steps matters: the notice is described while the cloud fault is active, and
    // the second cloud step comes before the RetryButton click. "described" therefore shows the
    // offline state, while "objects" shows the state at the end of the run. The 1.5 second waits
    // leave time for the read to finish.
    json scenario = {{"scene", "Cover"},
                     {"seed", 1},
                     {"prefs", {{"TutorialCompleted", 1}}},
                     {"deviceUtc", "2026-12-23T10:00:00Z"},
                     {"cloud", {{"fault", "Network is unreachable"}}},
                     {"steps",
                      {{{"frames", 2}},
                       {{"click", "Canvas/PlayButton"}},
                       {{"frames", 2}},
                       {{"click", "Canvas/Levels/ClassicButton"}},
                       {{"frames", 5}},
                       {{"click", "Canvas/DailyRewardButton"}},
                       {{"seconds", 1.5}},
                       {{"describe", {notice, notice + "/Message"}}},
                       {{"cloud", {{"fault", ""}}}},
                       {{"click", notice + "/RetryButton"}},
                       {{"seconds", 1.5}}}},
                     {"report", {notice}}};
    json report = RunShipped(scenario);
    ASSERT_EQ(report["described"].size(), 2u);
    EXPECT_EQ(report["described"][0]["object"]["active"], true) << "the notice covers the days";
    EXPECT_EQ(report["described"][1]["object"]["text"], "The reward needs a connection to the internet");
    EXPECT_EQ(Texts(report, "? Не удалось получить серверное время при открытии").size(), 1u);
    EXPECT_EQ(report["objects"][notice]["active"], false) << "the second try reached the server";
    EXPECT_EQ(Texts(report, "?? Награда за день 1").size(), 1u) << "and paid the first day";
    EXPECT_EQ(report["prefs"]["DailyStreak"], 1);
}
