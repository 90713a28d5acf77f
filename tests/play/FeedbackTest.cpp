/*
 * Exercises the feedback for found and missed objects, and panels that open and close with an
 * animation. HiddenObjectManager is driven through UpdateProgress, called between frames, so its
 * effect can be read both at once and after a chosen number of 0.1 s frames. FeedbackScene builds
 * the canvas with both panels and the flight's target. Where the start position matters, the
 * pointer must be fed in and taken up by a frame before the report, because the feedback starts at
 * the pointer. The last test runs UIPanelAnimation panels that share a single currentlyOpenPanel.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/ScriptedInput.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UIRect.h"
#include "game/play/HiddenObjectManager.h"
#include "game/play/UIPanelAnimation.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;
using spy::Vec2;

namespace {

// Both anchors sit on one point, so sizeDelta is the full size and the position is an offset from
// that point; by default it is the parent's centre.
json Rect(Vec2 pos, Vec2 size, Vec2 anchor = Vec2(0.5f))
{
    return {{"type", "UIRect"},
            {"anchoredPosition", {pos.x, pos.y}},
            {"sizeDelta", {size.x, size.y}},
            {"anchorMin", {anchor.x, anchor.y}},
            {"anchorMax", {anchor.x, anchor.y}}};
}

/// A controller with a found panel flying to a target at the canvas's top-left and a miss panel.
json FeedbackScene(json managerFields)
{
    json manager = {{"type", "HiddenObjectManager"},
                    {"clickData", "Data/Clicks"},
                    {"foundFeedbackPanel", "Canvas/Found"},
                    {"missFeedbackPanel", "Canvas/Miss"},
                    {"targetObjectForFeedback", "Canvas/Target"}};
    // Fields given by the test replace the defaults key by key and leave the rest, so an empty
    // object keeps the plain scene.
    manager.update(managerFields);
    return {{"objects",
             {{{"name", "Canvas"},
               {"components", {{{"type", "Canvas"}}}},
               {"children",
                {{{"name", "Found"}, {"components", {Rect(Vec2(0), Vec2(50))}}},
                 {{"name", "Miss"}, {"components", {Rect(Vec2(0), Vec2(50))}}},
                 {{"name", "Target"}, {"components", {Rect(Vec2(100, -100), Vec2(10), Vec2(0, 1))}}}}}},
              {{"name", "Manager"}, {"components", {manager}}},
              {{"name", "Thing"},
               {"components", {{{"type", "HiddenObject"}, {"objectType", "Cup"}, {"uiElementName", "Nothing"}}}}}}}};
}

struct Feedback : ::testing::Test {
    spytest::SceneWorld scene{0.1f};
    void Start(json fields = json::object())
    {
        scene.File("Data/Clicks.json", {{"type", "ClickData"}});
        scene.Start(FeedbackScene(std::move(fields)));
        // The pointer rests at (640 + 200, 360 + 100): 200, 100 from the canvas centre.
        spy::InputFrame f;
        f.mousePresent = true;
        f.mousePosition = Vec2(840, 460);
        scene.Input().Push(f);
        // One frame must pass for the pushed pointer to become the current input; UpdateProgress
        // is called outside a frame and works from what the last one left.
        scene.Frames(1);
    }
    spy::UIRect* FoundRect() { return scene.Get<spy::UIRect>("Canvas/Found"); }
};

} // namespace

TEST_F(Feedback, TheFoundPanelFliesAlongItsCurveGrowingAndIsHiddenAtTheEnd)
{
    Start();
    auto* manager = scene.Get<HiddenObjectManager>("Manager");
    manager->UpdateProgress("Cup", true);
    // S is the pointer in canvas units (200, 100); T the target's screen point (100, 620) in
    // the canvas's units (-540, 260); C lies 100 above their midpoint.
    EXPECT_EQ(FoundRect()->anchoredPosition, Vec2(200, 100));
    EXPECT_TRUE(scene.Find("Canvas/Found")->IsActiveSelf());
    scene.Frames(3); // t = 0.3 / 0.6 = 0.5, so u = 0.5
    // A quadratic curve at u = 0.5 weighs S, C and T by 1/4, 1/2 and 1/4: x = 50 - 85 - 135 = -170
    // and y = 25 + 140 + 65 = 230.
    EXPECT_NEAR(FoundRect()->anchoredPosition.x, -170.0f, 0.1f);
    EXPECT_NEAR(FoundRect()->anchoredPosition.y, 180.0f + 50.0f, 0.1f) << "half of curveIntensity above the midpoint";
    EXPECT_NEAR(scene.Find("Canvas/Found")->LocalScale().x, 1.5f, 1e-4f);
    // This makes 0.7 s in all, one frame past the flight's 0.6 s, so the exact end position and
    // full scale can be checked.
    scene.Frames(4);
    EXPECT_EQ(FoundRect()->anchoredPosition, Vec2(-540, 260));
    EXPECT_FLOAT_EQ(scene.Find("Canvas/Found")->LocalScale().x, 2.0f);
    EXPECT_FALSE(scene.Find("Canvas/Found")->IsActiveSelf());
}

TEST_F(Feedback, ZeroDurationsAndSpeeds)
{
    struct Case {
        const char* what;
        json fields;
        bool miss;
        // Right after the report, and after 0.6 s.
        bool activeAtOnce;
        float alphaAtOnce;
        // After 0.6 s the default flash is still on show, which tells it apart from the cases that
        // skip the fades and are hidden by then.
        bool activeLater;
    } cases[] = {
        {"a flight of 0 s jumps to the target and hides in the frame of the report",
         {{"feedbackFlyDuration", 0}},
         false,
         false,
         1.0f,
         false},
        {"a miss flash with its default fade", json::object(), true, true, 0.0f, true},
        {"a fade speed of 0 skips both fades and still hides after the visible time",
         {{"missFeedbackScaleSpeed", 0}},
         true,
         true,
         0.0f,
         false},
        {"a fade of 0 s skips both fades", {{"missFeedbackFadeDuration", 0}}, true, true, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spytest::SceneWorld fresh{0.1f};
        fresh.File("Data/Clicks.json", {{"type", "ClickData"}});
        json fields = c.fields;
        fresh.Start(FeedbackScene(fields));
        fresh.Frames(1);
        auto* manager = fresh.Get<HiddenObjectManager>("Manager");
        manager->UpdateProgress(c.miss ? "miss" : "Cup", !c.miss);
        spy::SceneObject* panel = fresh.Find(c.miss ? "Canvas/Miss" : "Canvas/Found");
        EXPECT_EQ(panel->IsActiveSelf(), c.activeAtOnce);
        if (c.miss) {
            auto* group = panel->GetComponent<spy::FadeGroup>();
            ASSERT_NE(group, nullptr) << "the flash adds a fade group to a panel without one";
            EXPECT_FLOAT_EQ(group->alpha, c.alphaAtOnce);
        } else {
            EXPECT_EQ(fresh.Get<spy::UIRect>("Canvas/Found")->anchoredPosition, Vec2(-540, 260));
        }
        fresh.Seconds(0.6f);
        EXPECT_EQ(panel->IsActiveSelf(), c.activeLater);
        fresh.Seconds(0.4f);
        EXPECT_FALSE(panel->IsActiveSelf()) << "every flash ends hidden";
    }
}

TEST(FeedbackOnAnyCanvas, BothFeedbacksRunWhereverTheirCanvasIsAndOnlyAMissingCanvasStopsThem)
{
    // The camera canvas lies 5 units behind its camera; the ray finds no point on it, and both
    // panels start at the canvas's centre instead of (200, 100).
    struct Case {
        const char* what;
        json canvas;
        bool dropCanvasRect;
        bool wrapInCanvas;
        Vec2 start; // where both panels start, in canvas units; unused without a canvas
    } cases[] = {
        {"an overlay canvas", {{"type", "Canvas"}}, false, true, Vec2(200, 100)},
        {"a canvas whose object has no rectangle of its own", {{"type", "Canvas"}}, true, true, Vec2(200, 100)},
        {"a canvas behind its camera, which the pointer's ray never meets",
         {{"type", "Canvas"}, {"renderMode", "Camera"}, {"worldCamera", "Camera"}, {"planeDistance", -5}},
         false,
         true,
         Vec2(0, 0)},
        {"no canvas at all", nullptr, false, false, Vec2(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json scene = FeedbackScene(json::object());
        // FeedbackScene puts the canvas first, so index 0 is right only while that order holds.
        // Appending the camera below can move the array's elements, so this reference must not be
        // used after it.
        json& canvas = scene["objects"][0];
        if (c.wrapInCanvas)
            canvas["components"] = json::array({c.canvas});
        else
            canvas.erase("components");
        scene["objects"].push_back({{"name", "Camera"}, {"components", json::array({{{"type", "Camera"}}})}});
        spytest::SceneWorld fresh{0.1f};
        fresh.File("Data/Clicks.json", {{"type", "ClickData"}});
        fresh.Start(scene);
        spy::InputFrame f;
        f.mousePresent = true;
        f.mousePosition = Vec2(840, 460);
        fresh.Input().Push(f);
        fresh.Frames(1);
        // A frame runs after the destroy call so that the rectangle is gone before the reports;
        // the canvas is then left without one, and the same start position is expected.
        if (c.dropCanvasRect) {
            spy::Destroy(fresh.Get<spy::UIRect>("Canvas"));
            fresh.Frames(1);
            ASSERT_EQ(fresh.Get<spy::UIRect>("Canvas"), nullptr);
        }
        auto* manager = fresh.Get<HiddenObjectManager>("Manager");
        // Both reports come in the same gap between frames, so both panels start from one pointer
        // reading, and neither feedback may stop the other.
        manager->UpdateProgress("miss", false);
        manager->UpdateProgress("Cup", true);
        spy::SceneObject* miss = fresh.Find("Canvas/Miss");
        spy::SceneObject* found = fresh.Find("Canvas/Found");
        EXPECT_EQ(miss->IsActiveSelf(), c.wrapInCanvas) << "the miss flash runs";
        EXPECT_EQ(found->IsActiveSelf(), c.wrapInCanvas) << "the found flight runs";
        if (!c.wrapInCanvas) continue;
        EXPECT_EQ(fresh.Get<spy::UIRect>("Canvas/Miss")->anchoredPosition, c.start);
        EXPECT_EQ(fresh.Get<spy::UIRect>("Canvas/Found")->anchoredPosition, c.start);
        // One second outlasts both the flight of 0.6 s and the flash with its fades.
        fresh.Seconds(1.0f);
        EXPECT_FALSE(miss->IsActiveSelf()) << "the flash ended";
        EXPECT_FALSE(found->IsActiveSelf()) << "the flight ended";
    }
}

namespace {

json PanelScene()
{
    auto panel = [](const char* name, bool player, float speed = 1.0f) {
        json comps = json::array({{{"type", "UIRect"}}});
        // Automatic play is off because switching the panel on would otherwise start the clip by
        // itself, besides the run that OpenPanel starts.
        if (player)
            comps.push_back({{"type", "AnimationPlayer"}, {"clips", {"anim/OpenClose"}}, {"playAutomatically", false}});
        comps.push_back({{"type", "UIPanelAnimation"}, {"animationSpeed", speed}});
        return json{{"name", name}, {"active", false}, {"components", comps}};
    };
    return {{"objects",
             {{{"name", "Canvas"},
               {"components", {{{"type", "Canvas"}}}},
               {"children", {panel("A", true), panel("B", true), panel("Plain", false), panel("Zero", true, 0.0f)}}}}}};
}

} // namespace

TEST(PanelAnimation, AtMostOnePanelIsOpenAcrossPanelsAndStaleFinishesNeverHideAReopenedOne)
{
    // Made before the scene, so that messages from its start are captured too.
    spy::LogCapture log;
    spytest::SceneWorld scene{0.1f};
    // The clip takes 0.5 s at speed 1, so waiting 0.6 s finishes an opening or a closing, while
    // 0.2 or 0.3 s stops in the middle.
    scene.File(
        "anim/OpenClose.json",
        {{"type", "AnimationClip"},
         {"name", "OpenClose"},
         {"curves", {{{"path", ""}, {"property", "localScale"}, {"keys", {{0, {0, 0, 1}}, {0.5, {1, 1, 1}}}}}}}});
    scene.Start(PanelScene());
    auto* a = scene.Get<UIPanelAnimation>("Canvas/A");
    auto* b = scene.Get<UIPanelAnimation>("Canvas/B");
    auto open = [&](UIPanelAnimation* p) { return p->IsOpen() && p->Owner().IsActiveSelf(); };

    a->OpenPanel();
    EXPECT_TRUE(a->Owner().IsActiveSelf());
    EXPECT_FALSE(a->IsOpen()) << "a panel counts as open only when its opening has finished";
    scene.Seconds(0.6f);
    EXPECT_TRUE(open(a));
    EXPECT_EQ(UIPanelAnimation::currentlyOpenPanel.Get(), a);

    b->OpenPanel();
    scene.Seconds(0.3f);
    EXPECT_TRUE(a->Owner().IsActiveSelf()) << "A plays backwards before it goes";
    scene.Seconds(0.3f);
    EXPECT_FALSE(a->Owner().IsActiveSelf());
    EXPECT_TRUE(open(b));
    EXPECT_EQ(UIPanelAnimation::currentlyOpenPanel.Get(), b);

    b->TogglePanel();
    scene.Seconds(0.6f);
    EXPECT_FALSE(b->Owner().IsActiveSelf());
    EXPECT_EQ(UIPanelAnimation::currentlyOpenPanel.Get(), nullptr);

    // Opening B while A is still opening does not close A.
    a->OpenPanel();
    // At 0.2 s of 0.5 A has not finished opening, so it does not yet count as the open panel and B
    // finds nothing to close.
    scene.Seconds(0.2f);
    b->OpenPanel();
    scene.Seconds(0.6f);
    EXPECT_TRUE(open(a));
    EXPECT_TRUE(open(b));

    // A close followed by an open before the close ends: the close's finish is cancelled.
    b->TogglePanel();
    // The close would have ended 0.3 s after the reopening. The 0.6 s wait below passes that
    // moment, so a finish left running would have hidden B by the time of the check.
    scene.Seconds(0.2f);
    b->OpenPanel();
    scene.Seconds(0.6f);
    EXPECT_TRUE(open(b));

    // Without a player a panel opens and closes at once.
    auto* plain = scene.Get<UIPanelAnimation>("Canvas/Plain");
    plain->OpenPanel();
    EXPECT_EQ(log.CountContaining(spy::LogLevel::Error, "AnimationPlayer не найден на объекте Plain"), 1u)
        << "an inactive panel is created when it is first opened";
    EXPECT_TRUE(open(plain));
    plain->TogglePanel();
    EXPECT_FALSE(plain->Owner().IsActiveSelf());

    // Two calls run into the speed of 0 here, yet one warning is expected in all.
    scene.Get<UIPanelAnimation>("Canvas/Zero")->OpenPanel();
    scene.Get<UIPanelAnimation>("Canvas/Zero")->TogglePanel();
    EXPECT_EQ(log.CountContaining(spy::LogLevel::Warning, "animationSpeed must be positive"), 1u);
}
