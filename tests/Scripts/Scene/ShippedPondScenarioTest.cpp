/*
 * Runs the pond scenario to its end and checks the log, the find sounds, the objects described in
 * the level and the return to the level select.
 */
#include <gtest/gtest.h>

#include "app/sim/ScenarioRunner.h"

using nlohmann::json;

TEST(ShippedPondScenario, TheFlatLevelMadeFromAPictureIsReachedFromTheLevelSelectAndPlayedToItsEnd)
{
    spy::sim::Outcome out =
        spy::sim::RunScenarioFile(std::filesystem::path(SPYGLASS_SOURCE_DIR) / "content/scenarios/pond.json");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const json& r = out.report;
    for (const json& line : r["log"]) EXPECT_EQ(line["level"], "info") << line["text"];
    int found = 0;
    // The comparison gives a bool that adds 1 for each sound from this source and 0 for others.
    for (const json& s : r["sounds"]) found += s["source"] == "Manager/Found";
    EXPECT_EQ(found, 5) << "every target of the picture found";
    // Five targets and the time on the end panel.
    ASSERT_EQ(r["described"].size(), 6u);
    for (const json& d : r["described"]) {
        SCOPED_TRACE(d["name"].get<std::string>());
        // Compares two bools, so it checks both ways: the time must be active, and each of the
        // other five must not be.
        EXPECT_EQ(d["scene"], "Pond");
        // The end panel's time is shown; every target was found and hid itself.
        EXPECT_EQ(d["object"]["activeInHierarchy"].get<bool>(), d["name"] == "Canvas/GameEndPanel/Time");
    }
    EXPECT_EQ(r["scene"]["name"], "LevelSelector") << "its end panel leads back to the level select";
    EXPECT_TRUE(r["objects"]["Canvas/Levels/PondButton"]["activeInHierarchy"].get<bool>());
}
