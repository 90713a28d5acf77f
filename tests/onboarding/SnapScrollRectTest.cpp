/*
 * Checks a carousel that follows a drag and then glides to rest on one item. The fixture builds
 * the row from JSON, sends drag begin, move and end hooks straight to the snapping component, and
 * steps the world to play the glide out. A drag takes no frames, so the position read right after
 * it is the release position, and a test has to run the glide before it checks where the row
 * rests. A new drag counts only once the previous glide is over.
 */
#include <gtest/gtest.h>

#include "engine/ui/PointerEvent.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIRect.h"
#include "game/onboarding/SnapScrollRect.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;

namespace {

/// A carousel of `items` items 300 wide, at 1/60 s a frame, on a canvas of scale factor 1.
struct Carousel {
    spytest::SceneWorld scene{1.0f / 60.0f};
    void Start(int items, float stepOffset = 0.0f)
    {
        json row = json::array();
        for (int i = 0; i < items; ++i)
            row.push_back(
                {{"name", "Item" + std::to_string(i)},
                 {"components",
                  json::array({{{"type", "UIRect"}, {"sizeDelta", {300, 200}}, {"anchoredPosition", {i * 300, 0}}}})}});
        // Both scroll axes are off in the ScrollView, so the row's sideways movement in these
        // tests comes from SnapScrollRect.
        json carousel = {
            {"name", "Carousel"},
            {"components", json::array({{{"type", "UIRect"}, {"sizeDelta", {600, 200}}},
                                        {{"type", "ScrollView"},
                                         {"content", "Canvas/Carousel/Row"},
                                         {"horizontal", false},
                                         {"vertical", false},
                                         {"movementType", "Unrestricted"}},
                                        {{"type", "SnapScrollRect"},
                                         {"scrollRect", "Canvas/Carousel"},
                                         {"content", "Canvas/Carousel/Row"},
                                         {"stepOffset", stepOffset}}})},
            {"children",
             json::array({{{"name", "Row"}, {"components", json::array({{{"type", "UIRect"}}})}, {"children", row}}})}};
        scene.Start({{"objects", json::array({{{"name", "Canvas"},
                                               {"components", json::array({{{"type", "Canvas"}}})},
                                               {"children", json::array({carousel})}}})}});
        scene.Frames(1);
    }
    SnapScrollRect* Snap() { return scene.Get<SnapScrollRect>("Canvas/Carousel"); }
    float X() { return scene.Get<spy::UIRect>("Canvas/Carousel/Row")->anchoredPosition.x; }
    /// A drag of `dx` pixels from the drag's begin, in four moves, released without waiting.
    void Drag(float dx)
    {
        // Positions are measured from the begin point: a drag of -80 sends x = 380, 360, 340 and
        // 320, and the end event repeats the last one.
        spy::PointerEvent e;
        e.position = spy::Vec2(400, 300);
        spy::ComponentHooks::UIDragBegin(*Snap(), e);
        for (int i = 1; i <= 4; ++i) {
            e.position.x = 400 + dx * static_cast<float>(i) / 4.0f;
            spy::ComponentHooks::UIDrag(*Snap(), e);
        }
        spy::ComponentHooks::UIDragEnd(*Snap(), e);
    }
    /// Runs the glide to its end; the largest x it passed through.
    float Glide()
    {
        // Starting from the current x means the release position counts too. The 30 frames last
        // half a second, longer than the 20 frames a glide takes, so the row is at rest on return.
        float most = X();
        for (int i = 0; i < 30; ++i) {
            scene.Frames(1);
            most = std::max(most, X());
        }
        return most;
    }
};

} // namespace

TEST(SnapScrollRect, AReleaseGoesToTheNextItemOnlyAfterMoreThanFiftyPixels)
{
    struct Case {
        const char* name;
        int items;
        int startIndex;
        float drag;
        int index;
        float rest;
    } cases[] = {
        {"40 pixels to the left stay", 4, 0, -40, 0, 0},
        {"50 pixels stay", 4, 0, -50, 0, 0},
        {"60 pixels to the left advance", 4, 0, -60, 1, -300},
        {"a long drag advances one item only", 4, 0, -900, 1, -300},
        {"60 pixels to the right go back", 4, 2, 60, 1, -300},
        {"to the right of the first item stays", 4, 0, 200, 0, 0},
        {"past the last item stays on it", 4, 3, -80, 3, -900},
        {"a single item always returns to 0", 1, 0, -200, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Carousel t;
        t.Start(c.items);
        // Each drag of -80 passes the fifty-pixel threshold and advances one item. The glide must
        // finish in between, because a drag made during it would be ignored and the start index
        // would come out too low.
        for (int i = 0; i < c.startIndex; ++i) {
            t.Drag(-80);
            t.Glide();
        }
        t.Drag(c.drag);
        // A glide starts even when the index does not change, since the row still has to return
        // from where it was released.
        EXPECT_TRUE(t.Snap()->IsSnapping());
        t.Glide();
        EXPECT_EQ(t.Snap()->CurrentIndex(), c.index);
        EXPECT_FLOAT_EQ(t.X(), c.rest);
        EXPECT_FALSE(t.Snap()->IsSnapping());
    }
}

TEST(SnapScrollRect, TheLastItemSpringsBackPastItsRestingPlaceAndTheGlideTakesAFixedTime)
{
    Carousel t;
    t.Start(4);
    for (int i = 0; i < 3; ++i) {
        t.Drag(-80);
        t.Glide();
    }
    // With a step offset of 0 the item width of 300 is the distance between resting places.
    ASSERT_FLOAT_EQ(t.X(), -900.0f) << "resting places 0, -300, -600, -900 with stepOffset 0";
    t.Drag(-80);
    EXPECT_FLOAT_EQ(t.X(), -980.0f) << "the first glide frame stands where the drag left the row";
    // Towards larger x, past -900 by the item width times the overshoot: -870, then back.
    EXPECT_NEAR(t.Glide(), -870.0f, 0.5f);
    EXPECT_FLOAT_EQ(t.X(), -900.0f);
    // 0.2 s to the overshoot and 0.2 / 1.5 s back, a third of a second: 20 frames at 60 a
    // second, however far the row has to go.
    t.Drag(300);
    int frames = 0;
    // The bound of 100 makes a glide that never ends fail the count below instead of hanging the
    // test.
    while (t.Snap()->IsSnapping() && frames < 100) {
        t.scene.Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    EXPECT_FLOAT_EQ(t.X(), -600.0f);
}

TEST(SnapScrollRect, ADragDuringAGlideMovesNothingAndStartsNoGlide)
{
    Carousel t;
    // An offset of 320 replaces the item width as the step, so item 1 rests at -320, though the
    // items themselves stay 300 apart.
    t.Start(4, 320);
    t.Drag(-80);
    // Three frames leave the row well inside its 20-frame glide.
    t.scene.Frames(3);
    const float during = t.X();
    t.Drag(-200);
    // No frame runs between the two readings, so an equal x shows that the drag itself moved
    // nothing. The index of 1 afterwards shows that its release did not advance the row a second
    // time.
    EXPECT_FLOAT_EQ(t.X(), during);
    t.Glide();
    EXPECT_EQ(t.Snap()->CurrentIndex(), 1);
    EXPECT_FLOAT_EQ(t.X(), -320.0f) << "the step offset sets the resting places";
}
