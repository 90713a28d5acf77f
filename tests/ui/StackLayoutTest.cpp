/*
 * Checks how a stack layout places children of unequal length along one axis and sizes its own
 * rectangle to them. The fixture builds a canvas, a list and three children, then enables the
 * layout, so a test can read positions straight away. Later changes to the children are seen after
 * a world step.
 */
#include <gtest/gtest.h>

#include "engine/ui/StackLayout.h"
#include "tests/ui/UITestKit.h"

using namespace spy;

namespace {

struct StackLayoutTest : spytest::UIWorld {
    /// A 600 × 400 list at the canvas centre, pivot at its top-left corner, with three children
    /// of widths (heights) 100, 50 and 80; the second may start inactive.
    StackLayout& MakeList(StackAxis axis, bool secondActive = true)
    {
        Canvas& canvas = MakeCanvas();
        UIRect& list = MakeRect("List", canvas.Owner(), Vec2(0.0f), Vec2(600, 400), Vec2(0.5f), Vec2(0.5f), Vec2(0, 1));
        float lengths[] = {100, 50, 80};
        for (int i = 0; i < 3; ++i) {
            // The lengths vary along the stacking axis; across it each child is 60.
            Vec2 size = axis == StackAxis::Horizontal ? Vec2(lengths[i], 60) : Vec2(60, lengths[i]);
            UIRect& child = MakeRect("Item" + std::to_string(i), list.Owner(), Vec2(0.0f), size);
            if (i == 1 && !secondActive) child.Owner().SetActive(false);
        }
        // Configured before it is enabled, as content does.
        list.Owner().SetActive(false);
        auto* stack = list.Owner().AddComponent<StackLayout>();
        stack->axis = axis;
        stack->spacing = 10;
        stack->padding = 5;
        list.Owner().SetActive(true);
        return *stack;
    }
    // Gives the child's world position, which is its centre, so the expected values below add half
    // of the child's own length.
    static Vec3 At(StackLayout& stack, int i) { return stack.Owner().Child(static_cast<std::size_t>(i))->Position(); }
};

} // namespace

TEST_F(StackLayoutTest, ChildrenLineUpFromTheStartEdgeAndTheListFitsThem)
{
    // The list's top-left corner is the canvas centre, (400, 300) on the 800 × 600 screen.
    StackLayout& row = MakeList(StackAxis::Horizontal);
    EXPECT_FLOAT_EQ(At(row, 0).x, 400 + 5 + 50);
    EXPECT_FLOAT_EQ(At(row, 1).x, 400 + 5 + 100 + 10 + 25);
    EXPECT_FLOAT_EQ(At(row, 2).x, 400 + 5 + 100 + 10 + 50 + 10 + 40);
    // The list hangs 400 down from y 300, so its middle is at 100, where the children's centred
    // anchors hold them.
    EXPECT_FLOAT_EQ(At(row, 0).y, 300 - 200) << "across the axis a child keeps its own anchors";
    // Two paddings, three lengths and two gaps make 260, which replaces the 600 the list was made
    // with.
    EXPECT_FLOAT_EQ(row.ContentLength(), 5 + 100 + 10 + 50 + 10 + 80 + 5);
    EXPECT_FLOAT_EQ(row.GetComponent<UIRect>()->Size().x, row.ContentLength());
    EXPECT_FLOAT_EQ(row.GetComponent<UIRect>()->Size().y, 400) << "only the axis is fitted";
}

TEST_F(StackLayoutTest, AColumnGoesDownAndSkipsInactiveChildrenUntilTheNextPass)
{
    StackLayout& column = MakeList(StackAxis::Vertical, false);
    EXPECT_FLOAT_EQ(At(column, 0).y, 300 - 5 - 50);
    // Neither the length nor the gap of the inactive child counts, so the third child is at 145;
    // once the second is active it moves down by 50 + 10 to 85.
    EXPECT_FLOAT_EQ(At(column, 2).y, 300 - 5 - 100 - 10 - 40) << "the inactive child takes no room";
    EXPECT_FLOAT_EQ(At(column, 0).x, 400 + 300) << "across the axis a child keeps its own anchors";
    column.Owner().Child(1)->SetActive(true);
    world.Step(); // the layout pass arranges again
    EXPECT_FLOAT_EQ(At(column, 1).y, 300 - 5 - 100 - 10 - 25);
    EXPECT_FLOAT_EQ(At(column, 2).y, 300 - 5 - 100 - 10 - 50 - 10 - 40);
}
