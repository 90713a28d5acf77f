/*
 * Checks that pausing stops game time, shows the panel and gives back the earlier time scale,
 * however the pause ends. Most tests build a level from PauseScene, drive PauseMenu by named calls
 * or back key input, then compare the time scale, the panel and the finish manager's clock. One
 * test instead runs a scenario file from the built content and reads its report, and the last one
 * adds a flat camera to the same level.
 */
#include <gtest/gtest.h>

#include "app/sim/ScenarioRunner.h"
#include "engine/content/FieldJson.h"
#include "engine/core/Log.h"
#include "game/Scripts/Core/Main/System/CameraView2D.h"
#include "game/play/GameFinishManager.h"
#include "game/play/PauseMenu.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;

namespace {

/// A level with a running clock (the finish manager's) and a pause menu over a panel.
json PauseScene(bool withPanel = true)
{
    json pause = {{"type", "PauseMenu"}, {"menuScene", "Menu"}};
    // Only the reference is left out when withPanel is false; the PausePanel object stays in the
    // canvas.
    if (withPanel) pause["pausePanel"] = "Canvas/PausePanel";
    json manager = {
        {"name", "Manager"},
        {"components", json::array({{{"type", "GameFinishManager"}, {"gameFinishCanvas", "Canvas/Finish"}}, pause})}};
    json canvas = {{"name", "Canvas"},
                   {"components", {{{"type", "Canvas"}}}},
                   {"children", json::array({{{"name", "PausePanel"}}, {{"name", "Finish"}}})}};
    return {{"objects", json::array({canvas, manager})}};
}

// Start is a separate call rather than SetUp, so that a test can choose a level without a panel
// reference or leave the fixture's scene unstarted. Until it has run, pause is null.
struct PausedLevel : ::testing::Test {
    // Declared before scene, so it is constructed first and is already there for the error logged
    // while the level starts.
    spy::LogCapture log;
    // The step is 0.1 s, so ten frames make one second of unscaled time.
    spytest::SceneWorld scene{0.1f};
    PauseMenu* pause = nullptr;
    void Start(bool withPanel = true)
    {
        scene.ExtraScene("Menu");
        scene.Start(PauseScene(withPanel), 1);
        scene.Frames(1);
        pause = scene.Get<PauseMenu>("Manager");
        // A fatal assertion leaves only Start, not the test that called it.
        ASSERT_NE(pause, nullptr);
    }
    // Reads elapsedTime through the field encoder, so the component needs no getter for it.
    float Clock() { return spy::EncodeObjectFields(*scene.Get<GameFinishManager>("Manager"))["elapsedTime"]; }
    bool PanelShown() { return scene.Find("Canvas/PausePanel")->IsActiveSelf(); }
    // Pushes a single input frame with the key down and runs one frame to consume it.
    void Back()
    {
        spy::InputFrame f;
        f.backPressed = true;
        scene.Input().Push(f);
        scene.Frames(1);
    }
};

} // namespace

TEST_F(PausedLevel, PausingFreezesGameTimeAndShowsThePanelUntilResumed)
{
    Start();
    EXPECT_FALSE(PanelShown()) << "hidden at the start";
    scene.Call("Manager", "PauseMenu", "Pause");
    EXPECT_TRUE(PanelShown());
    float frozen = Clock();
    // Twenty frames would add 2 s to a running clock.
    scene.Frames(20);
    EXPECT_FLOAT_EQ(Clock(), frozen) << "the level's clock stands still";
    EXPECT_FLOAT_EQ(scene.World().Time().TimeScale(), 0.0f);

    // A second pause must not remember the frozen scale as the one to go back to.
    scene.Call("Manager", "PauseMenu", "Pause");
    // One Resume is enough after two Pause calls: pauses do not stack.
    scene.Call("Manager", "PauseMenu", "Resume");
    EXPECT_FALSE(PanelShown());
    EXPECT_FLOAT_EQ(scene.World().Time().TimeScale(), 1.0f);
    scene.Frames(10);
    EXPECT_NEAR(Clock(), frozen + 1.0f, 1e-4f) << "the clock runs again";
    scene.Call("Manager", "PauseMenu", "Resume");
    EXPECT_FLOAT_EQ(scene.World().Time().TimeScale(), 1.0f) << "resuming a running level changes nothing";
}

TEST_F(PausedLevel, ThePausedScaleReturnsToWhatItWasBefore)
{
    Start();
    // A scale other than 1 tells restoring the saved value apart from simply setting 1 on resume.
    scene.World().Time().SetTimeScale(0.5f);
    scene.Call("Manager", "PauseMenu", "TogglePause");
    EXPECT_TRUE(pause->IsPaused());
    scene.Call("Manager", "PauseMenu", "TogglePause");
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FLOAT_EQ(scene.World().Time().TimeScale(), 0.5f);
}

TEST_F(PausedLevel, TheBackKeyOpensAndClosesThePause)
{
    Start();
    Back();
    EXPECT_TRUE(pause->IsPaused());
    EXPECT_TRUE(PanelShown());
    scene.Frames(3);
    EXPECT_TRUE(pause->IsPaused()) << "a key held down is one press";
    Back();
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FALSE(PanelShown());
}

TEST_F(PausedLevel, LeavingTheLevelWhilePausedLeavesTheNextSceneRunning)
{
    // A null operation means the scene is loaded through the world, without telling PauseMenu. The
    // time scale must return to 1 on that path too, or the menu would open frozen.
    struct Case {
        const char* what;
        const char* operation;
    } cases[] = {{"the panel's menu button", "BackToMenu"}, {"any other scene load", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row leaves its level for Menu, so it needs a world of its own; the fixture's scene
        // is not started here.
        spytest::SceneWorld level{0.1f};
        level.ExtraScene("Menu");
        level.Start(PauseScene(), 1);
        level.Frames(1);
        level.Call("Manager", "PauseMenu", "Pause");
        if (c.operation)
            level.Call("Manager", "PauseMenu", c.operation);
        else
            level.World().LoadScene("Menu");
        level.Frames(2);
        EXPECT_EQ(level.World().ActiveScene()->Name(), "Menu");
        EXPECT_FLOAT_EQ(level.World().Time().TimeScale(), 1.0f);
    }
}

TEST_F(PausedLevel, WithoutAPanelItSaysSoAndStillPauses)
{
    Start(false);
    // The text says that PausePanel is not assigned in PauseMenu. It must be logged exactly once,
    // and the missing panel must not keep the time scale from changing.
    EXPECT_EQ(log.Count(spy::LogLevel::Error, "PausePanel не назначен в PauseMenu!"), 1u);
    scene.Call("Manager", "PauseMenu", "Pause");
    EXPECT_FLOAT_EQ(scene.World().Time().TimeScale(), 0.0f);
    scene.Call("Manager", "PauseMenu", "Resume");
    EXPECT_FLOAT_EQ(scene.World().Time().TimeScale(), 1.0f);
}

TEST(ShippedPauseScenario, PausesByKeyAndButtonCentresTheViewAndLeavesForTheMenu)
{
    spy::sim::Outcome out =
        spy::sim::RunScenarioFile(std::filesystem::path(SPYGLASS_BUILT_CONTENT) / "scenarios/pause.json");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const json& r = out.report;
    for (const json& line : r["log"]) EXPECT_NE(line["level"], "error") << line["text"];
    const json& d = r["described"];
    // The checks below index d from 0 to 7, and those positions follow the order of the scenario's
    // snapshots. Adding or removing one in pause.json shifts the indices after it, so a wrong
    // count ends the test here.
    ASSERT_EQ(d.size(), 8u);
    auto clock = [&](int i) { return d[i]["object"]["components"]["GameFinishManager"]["elapsedTime"].get<double>(); };
    EXPECT_EQ(d[0]["object"]["components"]["PauseMenu"]["isPaused"], true) << "the back key paused";
    EXPECT_DOUBLE_EQ(clock(1), clock(0)) << "five paused seconds did not count";
    EXPECT_EQ(d[2]["object"]["components"]["PauseMenu"]["isPaused"], false) << "the back key resumed";
    EXPECT_NEAR(clock(2) - clock(1), 1.0, 0.02);
    // The pans took the pivot off its start (0, 1, 1.2); the centre button brought it back.
    auto at = [&](int i) {
        const json& p = d[i]["object"]["position"];
        return spy::Vec3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    };
    EXPECT_GT(glm::distance(at(3), spy::Vec3(0, 1, 1.2f)), 3.0f);
    EXPECT_LT(glm::distance(at(4), spy::Vec3(0, 1, 1.2f)), 0.01f);
    EXPECT_EQ(d[6]["object"]["active"], true) << "the pause button opened the panel";
    EXPECT_EQ(r["scene"]["name"], "Menu") << "the panel's menu button";
    EXPECT_FALSE(r["prefs"].contains("Level_1_Stars")) << "leaving a level stores no progress";
    int knocks = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const json& s : r["sounds"]) knocks += s["clip"] == "sounds/locked.wav";
    EXPECT_EQ(knocks, 1);
    EXPECT_EQ(d[7]["object"]["components"]["LockedLevelFeedback"]["isShaking"], true);
    // This comes from the report's objects, while d[7] is a snapshot taken during the shake;
    // together they show the button moving and then back at (720, 0).
    EXPECT_EQ(r["objects"]["Canvas/LevelCarousel/Row/Level3Button"]["components"]["UIRect"]["anchoredPosition"],
              json({720.0, 0.0}))
        << "back in its place after the shake";
}

TEST(PausedFlatLevel, TheFlatCameraHoldsStillWhilePaused)
{
    spytest::SceneWorld scene{0.1f};
    // 2000 by 1200 pixels at 100 per unit make a background of 20 by 12 units.
    scene.File("sprites/Picture.json", {{"type", "Sprite"}, {"rect", {0, 0, 2000, 1200}}, {"pixelsPerUnit", 100}});
    json view = {{"type", "CameraView2D"}, {"backgroundSprite", "Background"}};
    json level = PauseScene();
    level["objects"].push_back(
        {{"name", "Main Camera"},
         {"position", {0, 0, -10}},
         {"components", json::array({{{"type", "Camera"}, {"orthographic", true}, {"orthographicSize", 3}}, view})}});
    level["objects"].push_back(
        {{"name", "Background"},
         {"components", json::array({{{"type", "SpriteRenderer"}, {"sprite", "sprites/Picture"}}})}});
    scene.Start(level);
    scene.Frames(1);
    // Encodes the component anew on each call, so the value is the current one and not a copy from
    // before the pause.
    auto panEnabled = [&] {
        return spy::EncodeObjectFields(
            *scene.Get<Scripts::Core::Main::System::CameraView2D>("Main Camera"))["_enablePan"];
    };
    // No frame runs between the call and the check, so panning must be switched off within Pause
    // and back on within Resume.
    scene.Call("Manager", "PauseMenu", "Pause");
    EXPECT_EQ(panEnabled(), false);
    scene.Call("Manager", "PauseMenu", "Resume");
    EXPECT_EQ(panEnabled(), true);
}
