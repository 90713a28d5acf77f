/*
 * Checks that a scrolled list is kept within the range that its height and its viewport allow.
 * Each test builds a small canvas scene from JSON, moves the content or feeds it wheel input, and
 * reads back the content's anchored y. The range is reached by three routes: the end of a drag, a
 * call that sets new limits, and the mouse wheel. A scene has to be started before the accessors
 * are used, because they look their components up by path.
 */
#include <gtest/gtest.h>

#include "engine/input/InputState.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIRect.h"
#include "game/onboarding/ClampedScrollRect.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;

namespace {

/// A viewport 300 high over a list `height` high anchored at its bottom.
struct List {
    spytest::SceneWorld scene{0.1f};
    void Start(float height)
    {
        // With anchor and pivot both at the bottom, y = 0 lines up the bottom edges of list and
        // viewport. A 900 high list at y = -600 has its top at 300, level with the viewport's top,
        // so the range is -600 to 0.
        json list = {{"name", "List"},
                     {"components", json::array({{{"type", "UIRect"},
                                                  {"anchorMin", {0.5, 0}},
                                                  {"anchorMax", {0.5, 0}},
                                                  {"pivot", {0.5, 0}},
                                                  {"sizeDelta", {400, height}}}})}};
        // The scroll view and the clamp sit on the same object and name the same content, so both
        // act on one anchored position. The movement type is unrestricted, so the range the tests
        // see comes from the clamp.
        json view = {{"name", "View"},
                     {"components", json::array({{{"type", "UIRect"}, {"sizeDelta", {400, 300}}},
                                                 {{"type", "ScrollView"},
                                                  {"content", "Canvas/View/List"},
                                                  {"horizontal", false},
                                                  {"movementType", "Unrestricted"}},
                                                 {{"type", "ClampedScrollRect"},
                                                  {"scrollRect", "Canvas/View"},
                                                  {"content", "Canvas/View/List"}}})},
                     {"children", json::array({list})}};
        scene.Start({{"objects", json::array({{{"name", "Canvas"},
                                               {"components", json::array({{{"type", "Canvas"}}})},
                                               {"children", json::array({view})}}})}});
        scene.Frames(1);
    }
    ClampedScrollRect* Clamp() { return scene.Get<ClampedScrollRect>("Canvas/View"); }
    spy::UIRect* Content() { return scene.Get<spy::UIRect>("Canvas/View/List"); }
    float Y() { return Content()->anchoredPosition.y; }
    // Places the content directly and then calls the drag-end hook, so no pointer movement has to
    // be simulated. The x of 7 is there to show that clamping touches y alone.
    void DragEndAt(float y)
    {
        Content()->SetAnchoredPosition(spy::Vec2(7, y));
        spy::ComponentHooks::UIDragEnd(*Clamp(), spy::PointerEvent{});
    }
};

} // namespace

TEST(ClampedScrollRect, ADragEndPutsTheListBackInsideTheRangeItsHeightAllows)
{
    // Lowest place is 300 - height, but not above 0: a height of 900 gives -600, so a release at
    // -700 ends at -600. A height of 200 would give +100, which is cut to 0, so both limits are 0
    // and any release returns there.
    struct Case {
        const char* name;
        float height;
        float released;
        float kept;
    } cases[] = {
        {"below the lowest place", 900, -700, -600},
        {"inside the range", 900, -250, -250},
        {"above 0", 900, 80, 0},
        {"a list shorter than its viewport goes back to 0", 200, -40, 0},
        {"and from above too", 200, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List t;
        t.Start(c.height);
        EXPECT_FLOAT_EQ(t.Clamp()->MinY(), std::min(0.0f, 300.0f - c.height));
        EXPECT_FLOAT_EQ(t.Clamp()->MaxY(), 0.0f);
        EXPECT_FALSE(t.scene.Get<spy::ScrollView>("Canvas/View")->inertia) << "switched off on start";
        t.DragEndAt(c.released);
        EXPECT_FLOAT_EQ(t.Y(), c.kept);
        EXPECT_FLOAT_EQ(t.Content()->anchoredPosition.x, 7.0f) << "x is left alone";
    }
}

TEST(ClampedScrollRect, SetLimitsClampsAtOnceAndTakesTheLimitsInEitherOrder)
{
    List t;
    t.Start(900);
    t.Content()->SetAnchoredPosition(spy::Vec2(0, -500));
    t.scene.Call("Canvas/View", "ClampedScrollRect", "SetLimits", {-200.0, -100.0});
    EXPECT_FLOAT_EQ(t.Y(), -200.0f) << "not only at the next drag end";
    // The limits come in the wrong order here. Taken as the range 20 to 50, they move y from -200
    // up to the nearer end, 20, while MinY still reports the 50 it was given. The later release at
    // 100 then ends at 50.
    t.scene.Call("Canvas/View", "ClampedScrollRect", "SetLimits", {50.0, 20.0});
    EXPECT_FLOAT_EQ(t.Y(), 20.0f);
    EXPECT_FLOAT_EQ(t.Clamp()->MinY(), 50.0f) << "kept as given";
    t.DragEndAt(100);
    EXPECT_FLOAT_EQ(t.Y(), 50.0f);
}

TEST(ClampedScrollRect, TheWheelOverTheListScrollsItANotchAtATimeInsideItsLimits)
{
    List t;
    t.Start(900);
    // Pushes one input frame, runs the scene for one frame and returns the resulting y. The list
    // keeps its place between calls, so every expectation below starts from the one before.
    auto wheel = [&](spy::Vec2 at, float notches) {
        spy::InputFrame f;
        f.mousePresent = true;
        f.mousePosition = at;
        f.wheelNotches = notches;
        t.scene.Input().Push(f);
        t.scene.Frames(1);
        return t.Y();
    };
    const spy::Vec2 over(640, 360), beside(100, 100);
    EXPECT_FLOAT_EQ(wheel(over, 2.0f), -80.0f) << "forward shows what lies above: 40 units a notch";
    EXPECT_FLOAT_EQ(wheel(beside, 2.0f), -80.0f) << "not over the list";
    EXPECT_FLOAT_EQ(wheel(over, -1.0f), -40.0f);
    // From -40, thirty notches of 40 units would lead to -1240, which is cut to -600. The same
    // amount back would reach 600 and is cut to 0.
    EXPECT_FLOAT_EQ(wheel(over, 30.0f), -600.0f) << "no further than the list's lowest place";
    EXPECT_FLOAT_EQ(wheel(over, -30.0f), 0.0f) << "nor past its top";
}
