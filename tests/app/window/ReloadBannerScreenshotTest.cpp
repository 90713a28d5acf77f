/*
 * Breaks a scene file on disk, lets the reloader notice, and measures the rendered frame to see
 * the error banner appear and then vanish once the file is restored. Each frame is stepped, handed
 * to the reloader and then captured, and TopStrip counts banner-coloured pixels in its top rows.
 * The three strips, taken before, during and after the failure, are compared with one another's
 * limits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/watch/SceneReloader.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl_gl/OffscreenCapture.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/ScratchDir.h"

using namespace spy;

namespace {

/// Pixels of the top strip (the banner's place) that are the plate's dark red, and that are
/// light like its text.
struct Strip {
    int plate = 0, light = 0, total = 0;
};

// Image rows count from the bottom, so the top strip is the last rows of the image; rows must not
// exceed the height. Each comparison adds 0 or 1.
Strip TopStrip(const FrameImage& frame, int rows)
{
    Strip s;
    for (int y = frame.height - rows; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const Vec4 c = frame.Pixel(x, y);
            ++s.total;
            // Red must exceed green so that black or dark grey is not counted: (0.1, 0.1, 0.1)
            // fails, (0.2, 0.05, 0.05) passes.
            s.plate += c.x < 0.25f && c.y < 0.12f && c.z < 0.12f && c.x > c.y;
            s.light += c.x > 0.8f && c.y > 0.7f && c.z > 0.65f;
        }
    return s;
}

} // namespace

// What a level designer sees in the window when a reload fails: the error across the top of the
// game frame, drawn by the same renderer as the game, and gone once the file loads again.
TEST(ReloadBannerScreenshot, AFailedReloadDrawsItsLineAcrossTheTopOfTheGameUntilAReloadWorks)
{
    spytest::ScratchDir dir("reload-banner");
    const std::filesystem::path content = dir.Path() / "content";
    // The test damages a scene, so it works on a copy and leaves the built content as it was.
    std::filesystem::copy(SPYGLASS_BUILT_CONTENT, content, std::filesystem::copy_options::recursive);
    const std::filesystem::path sceneFile = content / "scenes" / "Level1.json";
    auto rewrite = [&](const std::string& text) {
        auto before = std::filesystem::last_write_time(sceneFile);
        std::ofstream(sceneFile) << text;
        // Two writes can fall within one tick of the file clock. Moving the time a second past the
        // previous one makes each rewrite show as a change.
        std::filesystem::last_write_time(sceneFile, before + std::chrono::seconds(1));
    };
    std::string good;
    {
        std::ifstream in(sceneFile);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    HeadlessConfig config;
    config.content = content;
    auto made = CreateHeadlessWorld(std::move(config));
    ASSERT_TRUE(made) << made.Message();
    HeadlessWorld hw = std::move(made).Value();
    LogCapture log;
    ASSERT_TRUE(hw.world->LoadSceneNow("Level1"));
    auto capture = OffscreenCapture::Create(1280, 720);
    ASSERT_TRUE(capture) << capture.Message();
    watch::SceneReloader reloader(*hw.world, *hw.content);
    // The order matters: the reloader acts after the step and before the capture, so the image
    // includes its banner. A failed capture is reported and gives an empty image.
    auto frame = [&] {
        hw.world->Step();
        reloader.AfterFrame();
        auto f = capture.Value()->RenderFrame(*hw.world);
        EXPECT_TRUE(f) << (f ? "" : f.Message());
        return f ? std::move(f).Value() : FrameImage{};
    };

    // 24 rows of 1280 pixels make 30720 in total, so the plate must exceed 15360 when shown and
    // stay under 3072 otherwise.
    const Strip before = TopStrip(frame(), 24);
    ASSERT_GT(before.total, 0);
    // The array and object are left open, so parsing must fail.
    rewrite(R"({"objects": [)");
    ASSERT_FALSE(reloader.Poll().empty());
    const Strip failed = TopStrip(frame(), 24);
    EXPECT_GT(failed.plate, failed.total / 2) << "the plate covers the top of the frame";
    EXPECT_GT(failed.light, 150) << "with the line of text on it";
    EXPECT_LT(before.plate, before.total / 10) << "the game's own top edge is not the plate";

    rewrite(good);
    ASSERT_EQ(reloader.Poll(), "");
    const Strip mended = TopStrip(frame(), 24);
    EXPECT_LT(mended.plate, mended.total / 10) << "gone after the good reload";
    // The capture spans the failed reload too, so even that must not log at error level.
    for (const LogLine& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}
