/*
 * Starts scenes holding a render scale component and checks what it leaves on the shared Screen,
 * the camera and the canvas scaler. The native size has to be set between the scene's start and
 * its first frame, because the component reads it in that frame. Most cases drive a SceneWorld
 * directly; the last one runs a scenario over two scene files and reads the report, as only a
 * scene change shows which size the scale is taken from.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/sim/ScenarioRunner.h"
#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "tests/support/SceneWorld.h"
#include "tests/support/TestTypes.h"

using namespace spy;
using nlohmann::json;

namespace {

// The field of view of 40 and the scale factor of 2.5 match no value the tests expect, so a
// component that is left untouched can't pass for one that was set.
json TuningScene(float renderScale, bool camera, bool scaler)
{
    json objects = json::array(
        {{{"name", "Tuning"},
          {"components", {{{"type", "RenderScaleAdjuster"}, {"renderScale", renderScale}}, {{"type", "Framerate"}}}}}});
    if (camera)
        objects.push_back({{"name", "Main Camera"}, {"components", {{{"type", "Camera"}, {"fieldOfView", 40}}}}});
    if (scaler)
        objects.push_back({{"name", "Canvas"},
                           {"components", {{{"type", "Canvas"}}, {{"type", "CanvasScaler"}, {"scaleFactor", 2.5}}}}});
    return json::object({{"objects", objects}});
}

} // namespace

TEST(DisplayTuning, TheRenderScaleSetsResolutionFieldOfViewAndScaling)
{
    struct Case {
        float scale;
        int width, height;
        int wantWidth, wantHeight;
        float fov;
    } cases[] = {
        {1.0f, 1280, 720, 1280, 720, 60.0f}, {0.75f, 1080, 2400, 810, 1800, 57.5f}, {0.5f, 1081, 1083, 540, 542, 55.0f},
        {1.5f, 100, 50, 150, 75, 60.0f},     {0.001f, 100, 100, 1, 1, 50.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        spytest::SceneWorld world;
        world.Start(TuningScene(c.scale, true, true));
        Screen::Current().SetNativeResolution(c.width, c.height);
        // Native sizes are read at start, so set them before the first frame's start hooks.
        world.Frames(1);
        const Screen& screen = Screen::Current();
        EXPECT_EQ(screen.RequestedWidth(), c.wantWidth);
        EXPECT_EQ(screen.RequestedHeight(), c.wantHeight);
        EXPECT_EQ(screen.Width(), c.wantWidth) << "the screen takes the requested size";
        EXPECT_FALSE(screen.FullScreen());
        EXPECT_EQ(screen.ResolutionScalingFixedDpiFactor(), c.scale);
        EXPECT_NEAR(world.Get<Camera>("Main Camera")->fieldOfView, c.fov, 1e-4f);
        // The factor of 2.5 from the scene is replaced by 1, whatever the render scale.
        EXPECT_EQ(world.Get<CanvasScaler>("Canvas")->scaleFactor, 1.0f);
        EXPECT_EQ(world.World().Time().TargetFrameRate(), 60);
    }
}

TEST(DisplayTuning, InAWindowTheRequestSizesOnlyTheRenderTargetWhichFollowsTheWindow)
{
    // A window held upright as the display, a request of three quarters, then the window turned
    // on its side and made larger: the screen is always the window, the target its share.
    {
        spytest::SceneWorld world;
        world.Start(TuningScene(0.75f, true, true));
        Screen& screen = Screen::Current();
        // This has to be set before the first frame, in which the component makes its request;
        // otherwise the request would resize the screen itself.
        screen.SetRequestEffect(Screen::RequestEffect::SizesRenderTarget);
        screen.SetSize(720, 1280);
        screen.SetNativeResolution(720, 1280);
        world.Frames(1);
        EXPECT_EQ(screen.RequestedWidth(), 540);
        EXPECT_EQ(screen.RequestedHeight(), 960);
        struct Case {
            int width, height;
            int wantWidth, wantHeight;
        } cases[] = {{720, 1280, 540, 960}, {1280, 720, 960, 540}, {2340, 1080, 1755, 810}, {1, 1, 1, 1}};
        for (const Case& c : cases) {
            SCOPED_TRACE(fmt::format("{}x{}", c.width, c.height));
            screen.SetSize(c.width, c.height);
            EXPECT_EQ(screen.Width(), c.width) << "the request never sizes the window's screen";
            int width = 0, height = 0;
            // No frame runs between SetSize and this call, so the target follows the window at
            // once, without a new request from the component.
            screen.RenderSize(width, height);
            EXPECT_EQ(width, c.wantWidth);
            EXPECT_EQ(height, c.wantHeight);
        }
    }

    // Where the request resizes the screen (a phone), the screen is the target.
    spytest::SceneWorld phone;
    phone.Start(TuningScene(0.75f, true, true));
    Screen::Current().SetNativeResolution(1080, 2400);
    phone.Frames(1);
    int width = 0, height = 0;
    Screen::Current().RenderSize(width, height);
    // 1080 × 0.75 = 810 and 2400 × 0.75 = 1800, the same numbers as the request.
    EXPECT_EQ(width, 810);
    EXPECT_EQ(height, 1800);
}

TEST(DisplayTuning, MissingPiecesAreSkippedAndAScaleOfZeroOrLessChangesNoResolution)
{
    {
        spytest::SceneWorld bare;
        bare.Start(TuningScene(0.5f, false, false));
        bare.Frames(1);
        // Half of the headless screen's 1280, as no native size was set here.
        EXPECT_EQ(Screen::Current().RequestedWidth(), 640) << "no camera, no scaler: the resolution still changes";
    }

    Log::SetEcho(false);
    for (float scale : {0.0f, -2.0f}) {
        SCOPED_TRACE(scale);
        // The capture starts before the world does, so a warning given during start is counted
        // too.
        LogCapture log;
        spytest::SceneWorld world;
        world.Start(TuningScene(scale, true, true));
        world.Frames(1);
        EXPECT_FALSE(Screen::Current().HasRequest());
        EXPECT_EQ(Screen::Current().ResolutionScalingFixedDpiFactor(), 1.0f);
        // 50 is what the formula gives at a scale of 0. The scale of -2 ends there as well and not
        // at 50 - 20 = 30, so negative scales count as 0 for the field of view.
        EXPECT_EQ(world.Get<Camera>("Main Camera")->fieldOfView, 50.0f);
        EXPECT_EQ(world.Get<CanvasScaler>("Canvas")->scaleFactor, 1.0f);
        EXPECT_EQ(log.CountContaining(LogLevel::Warning, "is not above 0; the resolution is left as it is"), 1u);
    }
}

TEST(DisplayTuning, EachSceneScalesFromTheDisplayNotFromTheLastRequest)
{
    spytest::TempContent content;
    content.SceneList({"One", "Two"});
    content.Write("scenes/One.json", TuningScene(0.5f, true, false).dump());
    content.Write("scenes/Two.json", TuningScene(0.5f, true, false).dump());
    // Both scenes ask for half. Each gets two frames, so the component of Two has run by the time
    // the report is made, while the screen already stands at the 500 × 300 requested by One.
    json scenario = {{"content", content.Root().string()},
                     {"scene", "One"},
                     {"screen", {1000, 600}},
                     {"steps", {{{"frames", 2}}, {{"load", "Two"}}, {{"frames", 2}}}}};
    sim::Outcome outcome = sim::RunScenario(scenario, content.Root());
    ASSERT_EQ(outcome.exitCode, 0) << outcome.error;
    const json& display = outcome.report["display"];
    EXPECT_EQ(display["requestedResolution"], json::array({500, 300})) << "not 250 × 150";
    EXPECT_EQ(display["nativeResolution"], json::array({1000, 600}));
    EXPECT_EQ(display["screen"], json::array({500, 300}));
    EXPECT_EQ(display["fullScreen"], false);
    EXPECT_EQ(display["resolutionScale"], 0.5);
    EXPECT_EQ(display["targetFrameRate"], 60);
}
