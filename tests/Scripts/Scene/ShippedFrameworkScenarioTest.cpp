/*
 * Plays two scenario files from the source tree and checks the reports they leave. Besides the
 * final state, a report holds the log, the sounds played and the objects described along the way;
 * the latter matter because the scene they belonged to is gone by the end. The first scenario
 * leads from the title through the settings and a workshop to the meadow, the second through the
 * game's own levels.
 */
#include <cmath>
#include <regex>

#include <gtest/gtest.h>

#include "app/sim/ScenarioRunner.h"

using nlohmann::json;

namespace {

const std::filesystem::path kScenarios = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "content/scenarios";

json RunShipped(const char* file)
{
    spy::sim::Outcome out = spy::sim::RunScenarioFile(kScenarios / file);
    EXPECT_EQ(out.exitCode, 0) << out.error;
    return out.report;
}

// Gives the first entry of that name, or null if there is none, so it suits objects described
// once; the pause panel, described three times, is collected in a loop instead. The pointer leads
// into `report`, which must outlive it.
const json* Described(const json& report, const std::string& name)
{
    for (const json& d : report["described"])
        if (d["name"] == name) return &d;
    return nullptr;
}

} // namespace

TEST(ShippedFrameworkScenario, TitleSettingsLevelSelectAndAWorkshopFoundToTheEndLeadToTheMeadow)
{
    json r = RunShipped("framework.json");
    ASSERT_FALSE(r.is_null());
    EXPECT_EQ(r["scene"]["name"], "Meadow") << "the second framework level";
    // One warning or error from any point of the run fails the test, with its text shown.
    for (const json& line : r["log"]) EXPECT_EQ(line["level"], "info") << line["text"];
    EXPECT_EQ(r["objects"]["Services"]["components"].count("Analytics.GameAnalytics"), 1u)
        << "the title scene, first in the list, starts the persistent services";

    const json& settings = r["statics"]["Scripts.Core.Model.GlobalSetting"];
    EXPECT_NEAR(settings["MusicVolume"].get<double>(), 0.3, 1e-3) << "the music slider, tapped at 30 %";
    EXPECT_NEAR(settings["SoundVolume"].get<double>(), 0.8, 1e-3);
    EXPECT_EQ(settings["CurrentLanguage"], "Русский");
    EXPECT_EQ(settings["currentLanguageIndex"], 1);
    EXPECT_EQ(settings["DefaultQuarrowSetting"], "QuarrowSetting/DefaultQuarrowSetting");

    const json* tooltip = Described(r, "Canvas/HorizontalViewToast/Text");
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ((*tooltip)["scene"], "Workshop");
    EXPECT_EQ((*tooltip)["object"]["text"], "Свет для долгих вечеров") << "the candle's second text, in Russian";
    const json* time = Described(r, "Canvas/GameEndPanel/Time");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ((*time)["scene"], "Workshop");
    EXPECT_TRUE((*time)["object"]["activeInHierarchy"].get<bool>()) << "the game end panel is open";
    // The back key paused and resumed the workshop, and over its game end panel did nothing.
    std::vector<bool> paused;
    // The order of the entries is the order of the run: true while paused, false once resumed, and
    // false again after the back key was pressed over the end panel.
    for (const json& d : r["described"])
        if (d["name"] == "Canvas/PausePanel") paused.push_back(d["object"]["active"].get<bool>());
    EXPECT_EQ(paused, (std::vector<bool>{true, false, false}));
    std::string shown = (*time)["object"]["text"];
    // The form is checked before the exact value, so a broken format is told apart from a run that
    // merely took longer.
    ASSERT_TRUE(std::regex_match(shown, std::regex("\\d\\d:\\d\\d:\\d\\d"))) << shown;
    EXPECT_EQ(shown, "00:00:04") << "the workshop's five finds took a little over four seconds";

    // Sounds follow the volumes: the title's music and first button click at the asset's 0.5,
    // every effect after the sound slider's tap at 0.8.
    int found = 0;
    bool music = false;
    std::vector<double> clicks;
    for (const json& s : r["sounds"]) {
        // Assigned and not combined with ||, so the last start of this clip decides: if the music
        // were started again later in the run, `music` would turn false.
        if (s["clip"] == "sounds/music.wav") music = s["source"] == "Music" && s["frame"] == 0;
        if (s["source"] == "ButtonSound") clicks.push_back(s["volume"].get<double>());
        if (s["clip"] == "sounds/find.wav") {
            ++found;
            EXPECT_NEAR(s["volume"].get<double>(), 0.8, 1e-3);
        }
    }
    EXPECT_TRUE(music);
    EXPECT_EQ(found, 6) << "five in the workshop, one in the meadow";
    // Makes sure that front() and back() have something to return; on an empty vector both are
    // undefined.
    ASSERT_GE(clicks.size(), 3u);
    EXPECT_NEAR(clicks.front(), 0.5, 1e-3) << "the settings button, before any change";
    EXPECT_NEAR(clicks.back(), 0.8, 1e-3);

    const json& manager = r["objects"]["Manager"]["components"]["Scripts.Core.Main.System.LevelManager"];
    EXPECT_EQ(manager["CurrentScrollView"], "Canvas/VerticalView") << "the meadow lists its targets in a column";
    EXPECT_EQ(r["objects"]["Canvas/VerticalView/Viewport/Content/TargetIcon/Count"]["text"], "0/3")
        << "four targets of the random subset, one found";
}

TEST(ShippedDemoScenario, TheGamesOwnLevelsStillPlayFromTheirMenuAfterTheTitleSceneCameFirst)
{
    json r = RunShipped("demo.json");
    ASSERT_FALSE(r.is_null());
    EXPECT_EQ(r["scene"]["name"], "Garden");
    EXPECT_EQ(r["scene"]["buildIndex"], 3) << "the game's own levels keep build indices 1 to 3";
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(r["prefs"]["Level_" + std::to_string(level) + "_Stars"], 3);
        // Only the presence of the time is checked, so the test does not depend on how long the
        // level took.
        EXPECT_TRUE(r["prefs"].contains("Level_" + std::to_string(level) + "_BestTime"));
    }
    EXPECT_EQ(r["prefs"]["LastPlayedLevel"], 3);
    EXPECT_EQ(r["statics"]["Scripts.Core.Model.GlobalSetting"]["CurrentLanguage"], "English")
        << "the settings start afresh in every run";
}
