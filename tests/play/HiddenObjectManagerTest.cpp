/*
 * Checks which taps count in a hidden-object level and what they cost. A headless scene is fed a
 * press and a release at a screen point, and the tests then read the stored number of clicks and
 * whether the cup was found. UI lying under the pointer, a level that has ended and a collider in
 * front of the near plane each have to keep a tap from being charged or from going to the wrong
 * object. State lasts within a test, so the order of its taps matters.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/ScriptedInput.h"
#include "engine/services/Preferences.h"
#include "game/play/GameFinishManager.h"
#include "game/play/HiddenObject.h"
#include "game/play/HiddenObjectManager.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;
using spy::Vec2;

namespace {

// The anchor serves as the pivot too, which puts the image flush into that corner of its parent.
// Anchor (1, 0) with size 100 by 100 fills the bottom-right 100 units.
json Image(const char* name, Vec2 anchor, Vec2 size)
{
    return {{"name", name},
            {"components", json::array({{{"type", "UIRect"},
                                         {"anchorMin", {anchor.x, anchor.y}},
                                         {"anchorMax", {anchor.x, anchor.y}},
                                         {"pivot", {anchor.x, anchor.y}},
                                         {"sizeDelta", {size.x, size.y}}},
                                        {{"type", "UIImage"}}})}};
}

/// A camera at (0, 0, -10) looking along +Z (near plane 0.3) at a wall of scenery at z = 2 with
/// a findable cup in front of it at the centre of the view, a tiny box of scenery 0.2 in front
/// of the camera (nearer than its near plane), a canvas with a button in its bottom-left corner
/// and a canvas nested in it with a badge in the top-right corner, and a second root canvas
/// whose button at the bottom right hides its own panel when clicked (as a tutorial's play
/// button does).
json TapScene()
{
    // The click hides the whole panel, the button's own parent. By the time the release has been
    // handled the button may be gone, so a tap check that looks at the UI only after that would
    // miss it.
    json hideButton = Image("Hide", Vec2(1, 0), Vec2(100, 100));
    hideButton["components"].push_back({{"type", "Button"},
                                        {"onClick", json::array({{{"object", "Panel"},
                                                                  {"component", "ClickableFunction"},
                                                                  {"operation", "SetVisible"},
                                                                  {"arg", false}}})}});
    json panel = {
        {"name", "Panel"},
        {"components", json::array({{{"type", "Canvas"}}, {{"type", "UIRaycaster"}}, {{"type", "ClickableFunction"}}})},
        {"children", json::array({hideButton})}};
    json canvas = {
        {"name", "Canvas"},
        {"components", json::array({{{"type", "Canvas"}}, {{"type", "UIRaycaster"}}})},
        {"children",
         json::array({Image("Button", Vec2(0, 0), Vec2(100, 100)),
                      {{"name", "Inner"},
                       {"components", json::array({{{"type", "UIRect"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}},
                                                   {{"type", "Canvas"}}})},
                       {"children", json::array({Image("Badge", Vec2(1, 1), Vec2(100, 100))})}}})}};
    return {
        {"objects",
         {{{"name", "Main Camera"}, {"position", {0, 0, -10}}, {"components", json::array({{{"type", "Camera"}}})}},
          {{"name", "EventSystem"}, {"components", json::array({{{"type", "UIEventSystem"}}})}},
          {{"name", "Manager"},
           {"components",
            json::array(
                {{{"type", "HiddenObjectManager"}, {"clickData", "Data/Clicks"}, {"gameFinishManager", "Manager"}},
                 {{"type", "GameFinishManager"}}})}},
          {{"name", "Wall"},
           {"position", {0, 0, 2}},
           {"components", json::array({{{"type", "BoxCollider"}, {"size", {40, 40, 0.2}}}})}},
          {{"name", "Cup"},
           {"components", json::array({{{"type", "BoxCollider"}},
                                       {{"type", "HiddenObject"}, {"objectType", "Cup"}, {"uiElementName", "None"}}})}},
          {{"name", "Speck"},
           {"position", {0, 0, -9.8}},
           {"components", json::array({{{"type", "BoxCollider"}, {"size", {0.1, 0.1, 0.1}}}})}},
          canvas,
          panel}}};
}

struct Taps : ::testing::Test {
    spytest::SceneWorld scene{0.1f};
    void SetUp() override
    {
        // The manager in the scene names this file as its click data, so it is written before the
        // scene starts.
        scene.File("Data/Clicks.json", {{"type", "ClickData"}});
        scene.Start(TapScene());
        scene.Frames(1);
    }
    // Sends a full tap as two input frames, button down and then up at the same point. The six
    // further frames give the tap's effects time to happen before a test reads them.
    void Tap(Vec2 at)
    {
        for (bool down : {true, false}) {
            spy::InputFrame f;
            f.mousePresent = true;
            f.mousePosition = at;
            f.pressed[0] = down;
            f.held[0] = down;
            f.released[0] = !down;
            scene.Input().Push(f);
            scene.Frames(1);
        }
        scene.Frames(6);
    }
    // A missing key reads as 10, so the value is 10 both before anything is stored and when no
    // click was spent.
    int Clicks() { return spy::Prefs().GetInt("AvailableClicks", 10); }
    bool CupFound() { return scene.Get<HiddenObject>("Cup")->IsFound(); }
};

} // namespace

// The cases share one scene and one click count, so they must stay in this order. The third and
// fourth tap the same point: the first of them hits the button and hides its panel, the second
// finds no button there and costs a click, 10 to 9. The last miss brings it to 8.
TEST_F(Taps, UIOnAnyCanvasBlocksATapAndSoDoesAButtonThatHidItselfOnThePress)
{
    struct Case {
        const char* what;
        Vec2 at;
        int clicks;
    } cases[] = {
        {"a release over the first canvas's button is not a tap", Vec2(50, 50), 10},
        {"a release over the nested canvas's badge is not a tap", Vec2(1230, 670), 10},
        {"a press on a button that hides its panel on the release is not a tap", Vec2(1230, 50), 10},
        {"a release where that button was, now gone, is a tap on the wall", Vec2(1230, 50), 9},
        {"a release over nothing of the UI is a tap", Vec2(1000, 100), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tap(c.at);
        EXPECT_EQ(Clicks(), c.clicks);
    }
    EXPECT_FALSE(scene.Find("Panel")->IsActiveSelf()) << "the button's click went through";
}

TEST_F(Taps, NoTapCostsOrFindsAnythingOnceTheLevelHasEnded)
{
    // The level is ended directly, without finding the cup, so the cup is still there to be hit by
    // the second tap and must stay unfound.
    scene.Get<GameFinishManager>("Manager")->EndLevel();
    Tap(Vec2(1000, 100));
    EXPECT_EQ(Clicks(), 10) << "a tap on the wall behind the finish panel";
    Tap(Vec2(640, 360));
    EXPECT_FALSE(CupFound());
}

TEST_F(Taps, AColliderNearerThanTheNearPlaneIsNotDrawnAndNeverTakesTheTap)
{
    // The speck is centred at z = -9.8 and 0.1 deep, so it lies 0.15 to 0.25 in front of the
    // camera, short of the near plane at 0.3. A ray cast from the camera's own position would hit
    // it before the cup.
    Tap(Vec2(640, 360));
    EXPECT_TRUE(CupFound()) << "the ray starts beyond the speck 0.2 in front of the camera";
    EXPECT_EQ(Clicks(), 10) << "no miss on the speck";
}
