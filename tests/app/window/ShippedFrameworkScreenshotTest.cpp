#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ScratchDir.h"
#include "tests/support/Screenshot.h"

using nlohmann::json;

TEST(ShippedFrameworkScreenshots, EveryStageOfTheTourShowsWhatTheContentPutsThere)
{
    // Other checkouts run these tests at the same time: a folder of this run's own.
    spytest::ScratchDir scratch("framework-tour-shots");
    const std::filesystem::path& dir = scratch.Path();
    spy::sim::Options options = spytest::OffscreenShots(dir);
    spy::sim::Outcome out = spy::sim::RunScenarioFile(
        std::filesystem::path(SPYGLASS_SOURCE_DIR) / "content/scenarios/framework.json", options);
    ASSERT_EQ(out.exitCode, 0) << out.error;
    auto load = [&](const char* name) { return spytest::LoadScreenshot(dir / (std::string(name) + ".png")); };
    for (const char* name : {"cover", "settings-english", "settings-russian", "level-selector", "workshop-tooltip",
                             "workshop-pause", "workshop-vertical", "game-end", "meadow"})
        EXPECT_TRUE(std::filesystem::exists(dir / (std::string(name) + ".png"))) << name;

    // The language's flag under the language key, 100 below the panel's centre and 90 right.
    spy::Vec3 english = load("settings-english").At(730, 260);
    spy::Vec3 russian = load("settings-russian").At(730, 260);
    EXPECT_GT(english.x, 0.6f) << "the red cross at the middle of the English flag";
    EXPECT_LT(english.z, 0.4f);
    EXPECT_GT(russian.z, 0.5f) << "the blue band at the middle of the Russian flag";
    EXPECT_LT(russian.x, 0.2f);
    // The music slider's fill reaches 30 % of its track (x 550..910, 110 above the centre) in the
    // Russian shot, taken after the taps; the handle stands at the middle before them.
    spytest::Screenshot after = load("settings-russian");
    EXPECT_GT(after.At(600, 470).x, 0.8f) << "gold fill";
    EXPECT_LT(after.At(800, 470).x, 0.3f) << "dark track";

    // The tooltip bubble stands 130 above the candle's icon (the second of the bottom row).
    spytest::Screenshot tooltip = load("workshop-tooltip");
    spy::Vec3 bubble = tooltip.At(416 - 160, 80 + 130);
    EXPECT_GT(bubble.x, 0.9f);
    EXPECT_GT(bubble.z, 0.8f);
    // The game end panel's gold border, just inside its left edge (640 − 300).
    spy::Vec3 border = load("game-end").At(640 - 296, 360);
    EXPECT_GT(border.x, 0.8f);
    EXPECT_GT(border.y, 0.7f);
}
