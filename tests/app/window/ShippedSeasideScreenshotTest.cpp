#include <gtest/gtest.h>

#include <filesystem>

#include "app/sim/ScenarioRunner.h"
#include "app/window/OffscreenFrameCapture.h"
#include "engine/backends/sdl_gl/OffscreenCapture.h"
#include "engine/render/Texture.h"
#include "tests/support/ScratchDir.h"

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    /// RGB 0..1 of the pixel (x, y) counted from the bottom-left, like screen points.
    spy::Vec3 At(int x, int y) const
    {
        std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return spy::Vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
    }
};

} // namespace

TEST(ShippedSeasideScreenshots, TheDialogTheLampTheDragAndTheEndPanelShowWhereTheContentPutsThem)
{
    // Other checkouts run these tests at the same time: a folder of this run's own.
    spytest::ScratchDir scratch("seaside-shots");
    const std::filesystem::path& dir = scratch.Path();
    spy::sim::Options options;
    options.screenshots = dir;
    options.makeCapture = &spy::MakeOffscreenCapture;
    spy::sim::Outcome out = spy::sim::RunScenarioFile(
        std::filesystem::path(SPYGLASS_SOURCE_DIR) / "content/scenarios/seaside.json", options);
    ASSERT_EQ(out.exitCode, 0) << out.error;
    auto load = [&](const char* name) {
        Shot s;
        auto pixels = spy::Texture::DecodeFile((dir / (std::string(name) + ".png")).string(), s.width, s.height);
        EXPECT_TRUE(pixels) << name;
        if (pixels) s.rgba = std::move(pixels).Value();
        return s;
    };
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
    // The shell in flight, 2.1 units right of where it lay and 0.15 above, seen by the camera
    // zoomed in to size 4.4 (81.8 pixels per unit) on the picture's bottom edge (y = -1.86).
    spy::Vec3 shell = load("seaside-drag").At(566, 263);
    EXPECT_GT(shell.x, 0.9f);
    EXPECT_GT(shell.z, 0.5f) << "pink, not sand";
    // The game end panel's gold border, just inside its left edge (640 - 300).
    spy::Vec3 end = load("seaside-end").At(640 - 296, 360);
    EXPECT_GT(end.x, 0.8f);
    EXPECT_GT(end.y, 0.7f);
}
