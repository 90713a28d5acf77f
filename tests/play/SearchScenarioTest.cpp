/*
 * Plays whole scenarios against the search fixture and checks the reports they produce. Most tests
 * pass a list of steps to RunSearch, which fills in defaults, runs the scenario in process and
 * returns the report for the small readers such as Text, Clicks and Count. The last two cover the
 * edges of the simulator: its command line program, its exit codes and the wording of its errors.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>

#include "app/sim/ScenarioRunner.h"

using nlohmann::json;

namespace {

const std::filesystem::path kFixture = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/fixtures/search";

/// Runs a scenario against the search fixture level; fails the test on a non-zero exit.
json RunSearch(json scenario)
{
    // content is always overwritten, while scene and report are defaults that a test may replace.
    // A given report list is not merged with the default one, so it must name each object the test
    // reads.
    scenario["content"] = kFixture.string();
    if (!scenario.contains("scene")) scenario["scene"] = "Search";
    if (!scenario.contains("report"))
        scenario["report"] = {"Value",      "BookCounter", "KeyCounter",  "RemainingText", "ComboText",
                              "ClicksText", "Manager",     "OutOfClicks", "Cup 1"};
    spy::sim::Outcome out = spy::sim::RunScenario(scenario, kFixture);
    // ASSERT_EQ can't be used in a function that returns a value, so a failed run is recorded here
    // and the caller's checks still go on.
    EXPECT_EQ(out.exitCode, 0) << out.error;
    return out.report;
}

// The report is const, and nlohmann's const operator[] requires the key to exist, so the object
// has to be in the scenario's report list.
std::string Text(const json& report, const std::string& object) { return report["objects"][object]["text"]; }
json Manager(const json& report) { return report["objects"]["Manager"]["components"]["HiddenObjectManager"]; }
// -1 stands for "not stored", which differs from a stored budget of 0.
int Clicks(const json& report) { return report["prefs"].value("AvailableClicks", -1); }

json Tap(const std::string& object) { return json{{"tap", {{"object", object}}}}; }
json TapAt(float x, float y) { return json{{"tap", {{"screen", {x, y}}}}}; }
json Wait(double seconds) { return json{{"seconds", seconds}}; }

std::size_t Count(const json& report, const std::string& level, const std::string& text)
{
    std::size_t n = 0;
    // Level and text must both match in full; each matching line adds 1.
    for (const json& line : report["log"]) n += line["level"] == level && line["text"] == text;
    return n;
}

} // namespace

TEST(SearchScenario, FindingEveryObjectCompletesTheLevelAndStoresProgress)
{
    // The closing wait is needed because a find reaches the counters only after its animation. The
    // six taps are 3 cups, 2 books and 1 key. Hits cost nothing, so the budget goes from 10 to 11
    // through the combo reward alone.
    json r = RunSearch(
        {{"steps", {Tap("Cup 1"), Tap("Cup 2"), Tap("Cup 3"), Tap("Book 1"), Tap("Book 2"), Tap("Key"), Wait(1.0)}}});
    EXPECT_EQ(Text(r, "Value"), "3/3");
    EXPECT_EQ(Text(r, "BookCounter"), "2/2");
    EXPECT_EQ(Text(r, "KeyCounter"), "1/1");
    EXPECT_EQ(Text(r, "RemainingText"), "0");
    EXPECT_EQ(Text(r, "ComboText"), "6");
    EXPECT_EQ(Clicks(r), 11) << "the fifth hit in a row paid one click back";
    EXPECT_EQ(Text(r, "ClicksText"), "11");
    EXPECT_EQ(r["objects"]["Manager"]["components"]["GameFinishManager"]["isLevelFinished"], true);
    EXPECT_EQ(r["prefs"]["Level_1_Stars"], 3);
    EXPECT_EQ(r["prefs"]["Level_2_Unlocked"], 1);
    EXPECT_EQ(r["prefs"]["LastPlayedLevel"], 1);
    EXPECT_TRUE(r["prefs"]["Level_1_BestTime"].is_number_float());
    EXPECT_EQ(r["objects"]["Cup 1"]["activeInHierarchy"], false) << "a found object is hidden";
    int findSounds = 0;
    for (const json& s : r["sounds"]) findSounds += s["clip"] == "sounds/find.wav";
    EXPECT_EQ(findSounds, 6);
}

TEST(SearchScenario, StartOfTheLevelShowsEveryKindAtZeroAndNothingStored)
{
    json r = RunSearch({{"steps", {{{"frames", 1}}}}});
    EXPECT_EQ(Text(r, "Value"), "0/3") << "the kind counter's label sits below the named UI element";
    EXPECT_EQ(Text(r, "BookCounter"), "0/2");
    EXPECT_EQ(Text(r, "RemainingText"), "6");
    EXPECT_EQ(Text(r, "ClicksText"), "10");
    EXPECT_FALSE(r["prefs"].contains("AvailableClicks")) << "a new player's budget is not written until it changes";
}

TEST(SearchScenario, MissesSkyTapsAndUIReleases)
{
    // clicks is -1 where the budget must stay unwritten, and an empty combo skips the ComboText
    // check. A miss takes one click, so 10 becomes 9. The taps at x 1000 and x 1270 share the same
    // height, which puts the button's edge between them.
    struct Case {
        const char* name;
        // Rows with one step spell out json::array, because braces around a single json value may
        // copy it instead of wrapping it in an array, depending on the compiler.
        json steps;
        int clicks;
        std::string combo;
        bool missSound;
    } cases[] = {
        {"a tap on scenery is a miss", json::array({Tap("Vase")}), 9, "0", true},
        {"a tap on the floor below the button's edge is a miss", json::array({TapAt(1000, 10)}), 9, "0", true},
        {"a tap on empty sky spends nothing", json::array({TapAt(640, 715)}), -1, "", false},
        {"a release over the canvas's button is not a tap", json::array({TapAt(1270, 10)}), -1, "", false},
        {"an object behind a pane on the ignore-rays layer is still found", {Tap("Cup 1"), Wait(0.6)}, -1, "1", false},
        {"a hit and then a miss resets the combo", {Tap("Cup 1"), Wait(0.6), Tap("Vase")}, 9, "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json r = RunSearch({{"steps", c.steps}});
        EXPECT_EQ(Clicks(r), c.clicks);
        if (!c.combo.empty()) {
            EXPECT_EQ(Text(r, "ComboText"), c.combo);
        }
        bool played = false;
        // The miss sound counts only when it was played as a one-shot.
        for (const json& s : r["sounds"]) played |= s["clip"] == "sounds/miss.wav" && s["oneShot"] == true;
        EXPECT_EQ(played, c.missSound);
    }
}

TEST(SearchScenario, AnEmptyBudgetRefusesTapsAndTheLastMissOpensTheOutOfClicksPanel)
{
    // With a budget of 0 even a tap on a real object is refused: it opens the panel, logs that the
    // clicks have run out and leaves the budget at 0 rather than below it.
    json empty = RunSearch({{"prefs", {{"AvailableClicks", 0}}}, {"steps", {Tap("Cup 1"), Wait(0.6)}}});
    EXPECT_EQ(Text(empty, "Value"), "0/3") << "nothing is found with an empty budget";
    EXPECT_EQ(empty["objects"]["OutOfClicks"]["active"], true);
    EXPECT_EQ(Count(empty, "info", "Клики закончились!"), 1u);
    EXPECT_EQ(Clicks(empty), 0);

    // Here the tap is accepted and takes the budget from 1 to 0, and that same miss opens the
    // panel.
    json last = RunSearch({{"prefs", {{"AvailableClicks", 1}}}, {"steps", {Tap("Vase"), Wait(1.0)}}});
    EXPECT_EQ(Clicks(last), 0);
    EXPECT_EQ(last["objects"]["OutOfClicks"]["active"], true);
    EXPECT_EQ(Count(last, "info", "Клики закончились!"), 1u);
    EXPECT_TRUE(last["sounds"].empty()) << "the miss that spends the last click plays no miss sound";
}

TEST(SearchScenario, APressIsATapOnlyIfItNeverMovedMoreThanTheThreshold)
{
    // Cup 1's screen point, through the fixture's camera (0, 1, -10), 60 degrees, 1280x720.
    auto touch = [](const char* phase, float x, float y) {
        return json{{"id", 0}, {"phase", phase}, {"position", {x, y}}};
    };
    // The cup lies 3 units left of the camera's axis, 1 below it and 10 away. 0.5236 is half of 60
    // degrees in radians, with a tangent of about 0.577, and 360 is half the screen height, used
    // for both axes. That gives x = 640 - 187.1 = 452.9 and y = 360 - 62.4 = 297.6.
    const float x = 640.0f - 3.0f / 10.0f / std::tan(0.5236f) * 360.0f;
    const float y = 360.0f - 1.0f / 10.0f / std::tan(0.5236f) * 360.0f;
    // The finger is released where it went down, so comparing only start and end would call this a
    // tap. The 11 pixels reached on the way must rule it out.
    json elevenAndBack = RunSearch(
        {{"steps",
          {{{"touches",
             {{touch("began", x, y)}, {touch("moved", x + 11, y)}, {touch("moved", x, y)}, {touch("ended", x, y)}}}},
           Wait(0.6)}}});
    EXPECT_EQ(Text(elevenAndBack, "Value"), "0/3");
    // Ten pixels is still a tap: the limit itself is allowed.
    json exactlyTen =
        RunSearch({{"steps",
                    {{{"touches", {{touch("began", x, y)}, {touch("moved", x + 10, y)}, {touch("ended", x + 10, y)}}}},
                     Wait(0.6)}}});
    EXPECT_EQ(Text(exactlyTen, "Value"), "1/3");
}

TEST(SearchScenario, TappingAnObjectAgainDuringItsAnimationHidesItAtOnceAndCountsItOnce)
{
    // Only one frame runs after the taps, so the cup is already hidden while the counter has not
    // moved yet.
    json r = RunSearch({{"steps", {Tap("Cup 1"), Tap("Cup 1"), {{"frames", 1}}}},
                        {"report", {"Cup 1", "Value", "Manager", "ClicksText"}}});
    EXPECT_EQ(r["objects"]["Cup 1"]["active"], false) << "the second tap hides it before the first animation ends";
    EXPECT_EQ(Text(r, "Value"), "0/3");
    // Cup 1 tapped twice and Cup 2 once give 2/3 and a combo of 2. The budget stays at 10, so the
    // extra tap counts neither as a find nor as a miss.
    json later = RunSearch({{"steps", {Tap("Cup 1"), Tap("Cup 1"), Wait(1.0), Tap("Cup 2"), Wait(1.0)}},
                            {"report", {"Value", "ClicksText", "Manager"}}});
    EXPECT_EQ(Text(later, "Value"), "2/3");
    EXPECT_EQ(Manager(later)["comboCount"], 2);
    EXPECT_EQ(Text(later, "ClicksText"), "10");
}

TEST(SearchScenario, CombosOverSixtyHitsPayTheirMilestones)
{
    json steps = json::array();
    // There is no wait between the beads, so hits must keep the combo going while earlier find
    // animations are still running.
    for (int i = 1; i <= 65; ++i) steps.push_back(Tap("Bead " + std::to_string(i)));
    steps.push_back(Wait(1.0));
    // The twelve rewards up to 60 add up to 53. The one at 65 adds 1 more, the same as the first,
    // which makes 54 on top of the starting 10.
    json r = RunSearch(
        {{"scene", "Combo"}, {"steps", steps}, {"report", {"BeadCounter", "ComboText", "ClicksText", "Manager"}}});
    // 5..60 pay 1, 2, 5, 10, 1, 5, 1, 10, 5, 2, 1, 10 and 65 pays 1.
    EXPECT_EQ(Clicks(r), 10 + 54);
    EXPECT_EQ(Text(r, "BeadCounter"), "65/65");
    EXPECT_EQ(Text(r, "ComboText"), "65");
    EXPECT_EQ(r["objects"]["Manager"]["components"]["GameFinishManager"]["isLevelFinished"], true);
}

TEST(SpyglassSim, RunsAScenarioFromTestsAndReportsAsDocumented)
{
    std::string out = testing::TempDir() + "/search-report.json";
    std::string cmd = std::string(SPYGLASS_BINARY) + " sim " + (kFixture / "play.json").string() + " --report " + out;
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code. WEXITSTATUS is meaningful only once
    // WIFEXITED holds, so this check has to come first.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    json r = json::parse(std::ifstream(out));
    for (const char* key : {"frames", "time", "scene", "log", "prefs", "objects", "sounds"})
        EXPECT_TRUE(r.contains(key)) << key;
    EXPECT_EQ(r["scene"]["name"], "Search");
    EXPECT_EQ(r["scene"]["buildIndex"], 1);
    EXPECT_EQ(r["objects"]["Value"]["text"], "3/3");
    EXPECT_EQ(r["objects"]["RemainingText"]["text"], "0");
    EXPECT_EQ(r["prefs"]["AvailableClicks"], 10) << "one miss, then a combo milestone paid it back";
}

TEST(SpyglassSim, BadScenariosAndBadContentExitWithStatusTwoAndNoReport)
{
    // Calls RunScenario directly, since RunSearch expects exit code 0.
    spy::sim::Outcome missing = spy::sim::RunScenario(
        json{{"content", kFixture.string()}, {"scene", "Search"}, {"steps", {Tap("Nothing")}}}, kFixture);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.error.find("no object \"Nothing\""), std::string::npos) << missing.error;
    EXPECT_TRUE(missing.report.is_null());

    // The object and the component are named as in a normal call; the operation does not exist.
    spy::sim::Outcome behind = spy::sim::RunScenario(
        json{{"content", kFixture.string()},
             {"scene", "Search"},
             {"steps", {{{"call", {{"object", "Main Camera"}, {"component", "Camera"}, {"operation", "Nope"}}}}}}},
        kFixture);
    EXPECT_EQ(behind.exitCode, 2);

    // The misspelt key is deliberate: an unknown key must be an error, not quietly ignored.
    spy::sim::Outcome unknown = spy::sim::RunScenario(json{{"content", kFixture.string()}, {"sceen", 1}}, kFixture);
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.error.find("unknown scenario key \"sceen\""), std::string::npos);

    // A bad content folder through the real command line: the error names file, object, component and field.
    auto dir = std::filesystem::path(testing::TempDir()) / "bad-content";
    // Creates dir as well as scenes below it; the streams that follow can create files but not
    // folders.
    std::filesystem::create_directories(dir / "scenes");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the program reads them.
    std::ofstream(dir / "scenes.json") << R"({"scenes": ["Broken"]})";
    std::ofstream(dir / "scenes/Broken.json")
        << R"({"objects": [{"name": "Canvas", "children": [{"name": "Label", "components": [{"type": "TextLabel", "fontSize": "big"}]}]}]})";
    std::ofstream(dir / "run.json") << R"({"content": ".", "steps": [{"frames": 1}]})";
    std::string errFile = (dir / "err.txt").string();
    std::string outFile = (dir / "out.txt").string();
    // Output and errors go to separate files, so the test can show that the message is on stderr
    // and that stdout stays empty.
    int status = std::system(
        (std::string(SPYGLASS_BINARY) + " sim " + (dir / "run.json").string() + " >" + outFile + " 2>" + errFile)
            .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // The temporary ifstream lives until the end of this declaration, long enough for err to copy
    // its contents.
    std::string err((std::istreambuf_iterator<char>(std::ifstream(errFile).rdbuf())), std::istreambuf_iterator<char>());
    EXPECT_NE(err.find("Broken.json: object \"Canvas/Label\", component \"TextLabel\", field \"fontSize\""),
              std::string::npos)
        << err;
    EXPECT_EQ(std::filesystem::file_size(outFile), 0u) << "no report on a failed run";
}
