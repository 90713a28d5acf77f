#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ScratchDir.h"
#include "tests/support/Screenshot.h"

TEST(ShippedSeasideScreenshots, TheDialogTheLampTheDragAndTheEndPanelShowWhereTheContentPutsThem)
{
    // Other checkouts run these tests at the same time: a folder of this run's own.
    spytest::ScratchDir scratch("seaside-shots");
    const std::filesystem::path& dir = scratch.Path();
    spy::sim::Options options = spytest::OffscreenShots(dir);
    spy::sim::Outcome out = spy::sim::RunScenarioFile(
        std::filesystem::path(SPYGLASS_SOURCE_DIR) / "content/scenarios/seaside.json", options);
    ASSERT_EQ(out.exitCode, 0) << out.error;
    auto load = [&](const char* name) { return spytest::LoadScreenshot(dir / (std::string(name) + ".png")); };
    for (const char* name :
         {"level-selector", "seaside-dialog", "seaside-dialog-russian", "seaside-level", "seaside-drag", "seaside-end"})
        EXPECT_TRUE(std::filesystem::exists(dir / (std::string(name) + ".png"))) << name;

    // The dialog panel's gold border, just inside its left edge (640 - 450), 190 below the top.
    spy::Vec3 border = load("seaside-dialog").At(640 - 446, 720 - 190);
    EXPECT_GT(border.x, 0.8f);
    EXPECT_GT(border.y, 0.7f);
    // The lamp's beam, lit by the first tap on the lighthouse, crosses the sky 1.4 units left of
    // the lamp (66.7 pixels per unit at the furthest zoom); the third tap put it out.
    EXPECT_LT(load("seaside-level").At(1106, 601).z, 0.85f) << "yellow light over the blue sky";
    EXPECT_GT(load("seaside-end").At(1106, 601).z, 0.9f) << "the sky alone";
    // The shell in flight, 1.8 units right of where it lay and 0.2 above, seen by the camera
    // zoomed in to size 4.4 (81.8 pixels per unit) on the picture's bottom edge (y = -1.86).
    spy::Vec3 shell = load("seaside-drag").At(591, 259);
    EXPECT_GT(shell.x, 0.9f);
    EXPECT_GT(shell.z, 0.5f) << "pink, not sand";
    // The game end panel's gold border, just inside its left edge (640 - 300).
    spy::Vec3 end = load("seaside-end").At(640 - 296, 360);
    EXPECT_GT(end.x, 0.8f);
    EXPECT_GT(end.y, 0.7f);
}
