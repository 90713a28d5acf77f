#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/ui/FlowLayout.h"
#include "engine/ui/UIRect.h"
#include "tests/ui/UITestKit.h"

using namespace spy;

using FlowLayouts = spytest::UIWorld;

// Four buttons in one centred row when the rectangle is wide, two rows of two when it narrows
// (a window turned upright); a hidden button takes no room and the rectangle's height holds the rows.
TEST_F(FlowLayouts, ARowThatDoesNotFitWrapsOntoCentredRows)
{
    Canvas& canvas = MakeCanvas();
    // Stretched across the canvas, 20 in from each side.
    UIRect& area = MakeRect("Levels", canvas.Owner(), {0, 0}, {-40, 10}, {0.0f, 0.5f}, {1.0f, 0.5f});
    auto& flow = *area.Owner().AddComponent<FlowLayout>();
    flow.spacing = {30, 20};
    std::vector<UIRect*> buttons;
    for (int i = 0; i < 4; ++i) buttons.push_back(&MakeRect("B" + std::to_string(i), area.Owner(), {0, 0}, {280, 220}));
    struct Case {
        int screenWidth;
        int rows;
        float height;
        Vec2 first, last;
    } cases[] = {
        // 1260 wide: 4 × 280 + 3 × 30 = 1210, centred; the area is 220 high around the screen's middle.
        {1300, 1, 220, {20 + 25 + 140, 300}, {20 + 25 + 3 * 310 + 140, 300}},
        // 680 wide: 2 × 280 + 30 = 590 a row; 2 × 220 + 20 = 460 high.
        {720, 2, 460, {20 + 45 + 140, 300 + 230 - 110}, {20 + 45 + 310 + 140, 300 - 230 + 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenWidth);
        screen.SetSize(c.screenWidth, 600);
        world.Step();
        EXPECT_EQ(flow.Rows(), c.rows);
        EXPECT_FLOAT_EQ(area.Size().y, c.height);
        EXPECT_EQ(Vec2(buttons.front()->Owner().Position()), c.first);
        EXPECT_EQ(Vec2(buttons.back()->Owner().Position()), c.last);
    }
    buttons[1]->Owner().SetActive(false);
    world.Step();
    EXPECT_EQ(flow.Rows(), 2) << "three at 720: two, then one";
    EXPECT_EQ(Vec2(buttons[2]->Owner().Position()), Vec2(20 + 45 + 310 + 140, 300 + 230 - 110))
        << "in the hidden one's place";
    EXPECT_EQ(Vec2(buttons[3]->Owner().Position()), Vec2(360, 300 - 230 + 110)) << "alone in its row, centred";
}
