#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/ui/PortraitRect.h"
#include "engine/ui/UIRect.h"
#include "tests/ui/UITestKit.h"

using namespace spy;

using PortraitLayout = spytest::UIWorld;

// A window turned upright lays its element out by the portrait rectangle from the next frame,
// and the element's own rectangle comes back when it turns wide again, keeping a move made by
// code in between; a panel enabled while upright never shows a frame of the wide layout.
TEST_F(PortraitLayout, TheCanvasShapeChoosesTheRectangleAndAMoveMadeByCodeIsKept)
{
    Canvas& canvas = MakeCanvas();
    UIRect& bar = MakeRect("Bar", canvas.Owner(), {0, -50}, {600, 80}, {0.5f, 1.0f}, {0.5f, 1.0f});
    auto& upright = *bar.Owner().AddComponent<PortraitRect>();
    upright.anchorMin = upright.anchorMax = {0.5f, 0.0f};
    upright.anchoredPosition = {0, 60};
    upright.sizeDelta = {380, 120};
    world.Step();
    EXPECT_FALSE(upright.InPortrait());
    EXPECT_EQ(bar.Size(), Vec2(600, 80));
    EXPECT_EQ(Vec2(bar.Owner().Position()), Vec2(400, 550)) << "800 × 600: the wide layout, 50 below the top";

    screen.SetSize(400, 700);
    world.Step();
    EXPECT_TRUE(upright.InPortrait());
    EXPECT_EQ(bar.Size(), Vec2(380, 120));
    EXPECT_EQ(Vec2(bar.Owner().Position()), Vec2(200, 60)) << "60 above the bottom";

    // A banner makes room: code moves the element up by 40 while upright.
    bar.Owner().SetPosition(bar.Owner().Position() + Vec3(0, 40, 0));
    world.Step();
    screen.SetSize(800, 600);
    world.Step();
    EXPECT_EQ(bar.Size(), Vec2(600, 80));
    EXPECT_EQ(Vec2(bar.Owner().Position()), Vec2(400, 590)) << "the wide layout, still 40 up";
    screen.SetSize(400, 700);
    world.Step();
    EXPECT_EQ(Vec2(bar.Owner().Position()), Vec2(200, 100));

    // A panel shown while upright takes its portrait rectangle as it is enabled.
    UIRect& panel = MakeRect("Panel", canvas.Owner(), {0, 0}, {700, 300});
    panel.Owner().SetActive(false);
    auto& panelUpright = *panel.Owner().AddComponent<PortraitRect>();
    panelUpright.sizeDelta = {360, 500};
    panel.Owner().SetActive(true);
    EXPECT_EQ(panel.Size(), Vec2(360, 500)) << "before any layout pass";
}
