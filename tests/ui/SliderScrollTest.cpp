/*
 * Runs sliders and scroll views inside whole scenes rather than calling their handlers. Each test
 * describes its elements in JSON, wraps them with an event system and a canvas, starts the scene
 * and looks the components up by path. Pointer input is queued as scripted mouse frames that the
 * scene then plays, so dragging passes through the scene's own input handling. Results are read
 * from component fields, rectangle anchors and the calls the Probe recorded.
 */
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIRect.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;
using spy::Vec2;

namespace {

// One anchor fills both anchorMin and anchorMax, so the element isn't stretched and sizeDelta is
// its actual size. With the defaults it sits centred on its parent.
json Rect(Vec2 size, Vec2 anchor = Vec2(0.5f), Vec2 pivot = Vec2(0.5f), Vec2 pos = Vec2(0.0f))
{
    return {{"type", "UIRect"},
            {"sizeDelta", {size.x, size.y}},
            {"anchorMin", {anchor.x, anchor.y}},
            {"anchorMax", {anchor.x, anchor.y}},
            {"pivot", {pivot.x, pivot.y}},
            {"anchoredPosition", {pos.x, pos.y}}};
}

// The children hang directly under the canvas, which is why the tests find them as "Canvas/Slider"
// or "Canvas/View". "Probe" is the object that a slider's onValueChanged names as its target.
json UIScene(json children)
{
    return {{"objects",
             {{{"name", "EventSystem"}, {"components", json::array({{{"type", "UIEventSystem"}}})}},
              {{"name", "Probe"}, {"components", json::array({{{"type", "Probe"}}})}},
              {{"name", "Canvas"},
               {"components", json::array({{{"type", "Canvas"}}, {{"type", "UIRaycaster"}}})},
               {"children", children}}}}};
}

/// Mouse frames: press at `from`, move in `steps` equal steps to `to`, release there.
void Drag(spytest::SceneWorld& scene, Vec2 from, Vec2 to, int steps)
{
    // Button 0 alone is scripted. Held is set on the press frame too and cleared on the release
    // frame.
    auto frame = [](Vec2 p, bool pressed, bool held, bool released) {
        spy::InputFrame f;
        f.mousePresent = true;
        f.mousePosition = p;
        f.pressed[0] = pressed;
        f.held[0] = held;
        f.released[0] = released;
        return f;
    };
    scene.Input().Push(frame(from, true, true, false));
    // With steps at 0 the loop is skipped, so nothing divides by zero and what remains is a press
    // followed by a release. The last step has a factor of 1 and lands exactly on `to`.
    for (int i = 1; i <= steps; ++i)
        scene.Input().Push(frame(from + (to - from) * (float(i) / float(steps)), false, true, false));
    scene.Input().Push(frame(to, false, false, true));
    // One press, `steps` moves and one release were queued, so 6 steps need 8 frames. Running
    // fewer would leave input over for the next Drag.
    scene.Frames(steps + 2);
}

} // namespace

TEST(SliderTest, ClicksAndDragsSetTheValueAcrossItsRectangleAndReportChanges)
{
    spytest::SceneWorld scene{0.05f};
    json slider = {
        {"name", "Slider"},
        {"components",
         json::array({Rect(Vec2(400, 40)),
                      {{"type", "UIImage"}},
                      {{"type", "Slider"},
                       {"onValueChanged", {{{"object", "Probe"}, {"component", "Probe"}, {"operation", "Scale"}}}}}})}};
    scene.Start(UIScene(json::array({slider})));
    scene.Frames(1);
    auto* s = scene.Get<spy::Slider>("Canvas/Slider");
    auto* probe = scene.Get<spytest::Probe>("Probe");
    // The slider spans x 440..840 on a 1280x720 screen.
    Drag(scene, Vec2(540, 360), Vec2(540, 360), 0);
    // The press is 100 px into a 400 px slider: (540 - 440) / 400 = 0.25.
    EXPECT_FLOAT_EQ(s->value, 0.25f);
    // The release at the same point leaves the value alone, so press and release together report
    // once.
    ASSERT_EQ(probe->calls.size(), 1u);
    EXPECT_EQ(probe->calls[0], "Scale 0.250000");
    // The drag ends at x 1000, which is 160 px beyond the right edge at 840.
    Drag(scene, Vec2(540, 360), Vec2(1000, 360), 6);
    EXPECT_FLOAT_EQ(s->value, 1.0f) << "a drag past the end stops at the maximum";
    std::size_t reported = probe->calls.size();
    s->SetValue(1.0f);
    EXPECT_EQ(probe->calls.size(), reported) << "no report without a change";

    s->minValue = 10.0f;
    s->maxValue = 0.0f;
    s->wholeNumbers = true;
    // The range 10..0 is read as 0..10, so 3.6 is inside it and rounds to 4, while -5 below is
    // held at 0.
    s->SetValue(3.6f);
    EXPECT_FLOAT_EQ(s->value, 4.0f) << "reversed ranges are taken in order, whole numbers round";
    s->SetValueWithoutNotify(-5.0f);
    EXPECT_FLOAT_EQ(s->value, 0.0f);
}

TEST(SliderTest, TheFillAndTheHandleShowTheValue)
{
    spytest::SceneWorld scene{0.05f};
    json slider = {{"name", "Slider"},
                   {"components", json::array({Rect(Vec2(400, 40)),
                                               {{"type", "Slider"},
                                                {"minValue", 0},
                                                {"maxValue", 2},
                                                {"value", 0.5},
                                                {"fillRect", "Canvas/Slider/Fill"},
                                                {"handleRect", "Canvas/Slider/Handle"}}})},
                   {"children",
                    {{{"name", "Fill"}, {"components", json::array({Rect(Vec2(0, 0), Vec2(0, 0), Vec2(0.5f))})}},
                     {{"name", "Handle"}, {"components", json::array({Rect(Vec2(30, 30))})}}}}};
    scene.Start(UIScene(json::array({slider})));
    auto* s = scene.Get<spy::Slider>("Canvas/Slider");
    auto* fill = scene.Get<spy::UIRect>("Canvas/Slider/Fill");
    auto* handle = scene.Get<spy::UIRect>("Canvas/Slider/Handle");
    // No frame has run since Start, so the parts must be placed by then. The value 0.5 in 0..2 is
    // a fraction of 0.25, and the fill, with no size of its own, gets 0.25 * 400 = 100 px from its
    // anchors.
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f) << "shown from the start";
    EXPECT_FLOAT_EQ(fill->Size().x, 100.0f);
    s->SetValue(1.5f);
    EXPECT_FLOAT_EQ(fill->anchorMin.x, 0.0f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.75f);
    // The handle has both x anchors at the fraction 1.5 / 2 = 0.75, so it moves without
    // stretching, whereas the fill keeps its left anchor at 0 and grows.
    EXPECT_FLOAT_EQ(handle->anchorMin.x, 0.75f);
    EXPECT_FLOAT_EQ(handle->anchorMax.x, 0.75f);
    // The slider spans x 440..840 on the 1280 × 720 screen.
    EXPECT_FLOAT_EQ(handle->Owner().Position().x, 440.0f + 300.0f);
    // Leaving out the notification must not leave out the update of the fill and handle.
    s->SetValueWithoutNotify(0.0f);
    EXPECT_FLOAT_EQ(handle->anchorMax.x, 0.0f);
}

TEST(ScrollViewTest, DraggingMovesTheContentWithinTheViewportAsTheMovementTypeSays)
{
    // The list hangs from the top edge of the view, so anchoredPosition.y starts at 0 and grows as
    // the content moves up. A drag of 100 has steps of 10, giving 100 - 10 = 90; a drag of 300 has
    // steps of 30, giving 270.
    struct Case {
        const char* movement;
        float dragUp;
        float expectedAfterRelease;
    } cases[] = {
        // The drag begins once the pointer has moved, so the first of the ten steps is not scrolled.
        {"Clamped", 100, 90},
        {"Clamped", 1000, 400}, // a 600-high list in a 200-high view travels 400
        {"Elastic", 1000, 400}, // pulled back to the edge after the release
        {"Unrestricted", 300, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.movement) + " " + std::to_string(c.dragUp));
        spytest::SceneWorld scene{0.05f};
        // Inertia is off, so what moves the list after the release can't be coasting; each
        // expected value comes from the drag and the edge rule of the movement type.
        json view = {
            {"name", "View"},
            {"components", json::array({Rect(Vec2(200, 200)),
                                        {{"type", "UIImage"}},
                                        {{"type", "ScrollView"},
                                         {"content", "Canvas/View/List"},
                                         {"horizontal", false},
                                         {"movementType", c.movement},
                                         {"inertia", false}}})},
            {"children",
             {{{"name", "List"}, {"components", json::array({Rect(Vec2(200, 600), Vec2(0.5f, 1), Vec2(0.5f, 1))})}}}}};
        scene.Start(UIScene(json::array({view})));
        scene.Frames(1);
        // The press at y 300 is inside the view, which covers 260..460. The pointer then leaves
        // it, up to y 1300 in the long cases, and the drag has to go on.
        Drag(scene, Vec2(640, 300), Vec2(640, 300 + c.dragUp), 10);
        // Gives the elastic case time to return to the edge before the position is read.
        scene.Seconds(1.0f);
        auto* list = scene.Get<spy::UIRect>("Canvas/View/List");
        EXPECT_NEAR(list->anchoredPosition.y, c.expectedAfterRelease, 0.5f);
        EXPECT_FLOAT_EQ(list->anchoredPosition.x, 0.0f) << "a vertical view never moves sideways";
    }
}

TEST(ScrollViewTest, InertiaCarriesTheContentOnAfterAFastRelease)
{
    spytest::SceneWorld scene{0.05f};
    // "inertia" isn't set here, so the test relies on it being on by default. The list is 2000
    // high, which leaves it room to coast after a drag of 100.
    json view = {
        {"name", "View"},
        {"components", json::array({Rect(Vec2(200, 200)),
                                    {{"type", "UIImage"}},
                                    {{"type", "ScrollView"},
                                     {"content", "Canvas/View/List"},
                                     {"horizontal", false},
                                     {"movementType", "Clamped"}}})},
        {"children",
         {{{"name", "List"}, {"components", json::array({Rect(Vec2(200, 2000), Vec2(0.5f, 1), Vec2(0.5f, 1))})}}}}};
    scene.Start(UIScene(json::array({view})));
    scene.Frames(1);
    Drag(scene, Vec2(640, 300), Vec2(640, 400), 4);
    auto* list = scene.Get<spy::UIRect>("Canvas/View/List");
    // Drag has already played the release frame, so movement from here on happens without the
    // pointer.
    float atRelease = list->anchoredPosition.y;
    scene.Seconds(0.5f);
    float coasted = list->anchoredPosition.y;
    EXPECT_GT(coasted, atRelease + 20.0f);
    scene.Seconds(5.0f);
    float rested = list->anchoredPosition.y;
    // Rest is shown by two readings a second apart that agree.
    scene.Seconds(1.0f);
    EXPECT_FLOAT_EQ(list->anchoredPosition.y, rested) << "it comes to rest";
    // A 2000-high list in a 200-high view can travel 1800 at most.
    EXPECT_LE(rested, 1800.0f);
}
