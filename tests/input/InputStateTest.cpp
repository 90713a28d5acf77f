/*
 * Feeds scripted frames through a world step and reads back what the shared input state makes of
 * them. Each test points that state at its own script, pushes one frame, steps the world once and
 * then checks the result, so every push is paired with exactly one step. The touch test follows
 * one finger as the pointer; the mouse test checks how movement and wheel turns scale into axis
 * values.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/ScriptedInput.h"
#include "engine/input/InputState.h"

using namespace spy;

namespace {

struct Pointer {
    bool down, held, up;
    Vec2 position;
};

InputFrame Touches(std::initializer_list<Touch> touches)
{
    InputFrame f;
    for (const Touch& t : touches) f.AddTouch(t);
    return f;
}

} // namespace

TEST(InputState, TheFirstFingerActsAsThePrimaryPointerUntilItLifts)
{
    World world;
    ScriptedInput script;
    script.SetMousePresent(false);
    InputState& input = InputState::Current();
    input.SetSource(&script);
    // The rows are one continuous sequence: each expectation depends on the frames before it, so
    // they cannot be reordered or run alone. After finger 3 lifts at (16, 21), that position stays
    // while finger 4 moves to (120, 90), and only a new touch, finger 5, becomes primary.
    struct Frame {
        InputFrame input;
        Pointer expected;
        int primaryId;
    } frames[] = {
        {Touches({{3, TouchPhase::Began, Vec2(10, 20)}}), {true, true, false, Vec2(10, 20)}, 3},
        {Touches({{3, TouchPhase::Moved, Vec2(15, 20), Vec2(5, 0)}, {4, TouchPhase::Began, Vec2(90, 90)}}),
         {false, true, false, Vec2(15, 20)},
         3},
        {Touches({{3, TouchPhase::Stationary, Vec2(15, 20)}, {4, TouchPhase::Moved, Vec2(95, 90), Vec2(5, 0)}}),
         {false, true, false, Vec2(15, 20)},
         3},
        {Touches({{3, TouchPhase::Ended, Vec2(16, 21)}, {4, TouchPhase::Moved, Vec2(99, 90), Vec2(4, 0)}}),
         {false, false, true, Vec2(16, 21)},
         -1},
        // The second finger, still down, does not take over.
        {Touches({{4, TouchPhase::Moved, Vec2(120, 90), Vec2(21, 0)}}), {false, false, false, Vec2(16, 21)}, -1},
        {Touches({{4, TouchPhase::Cancelled, Vec2(120, 90)}}), {false, false, false, Vec2(16, 21)}, -1},
        {Touches({{5, TouchPhase::Began, Vec2(50, 50)}}), {true, true, false, Vec2(50, 50)}, 5},
        {Touches({{5, TouchPhase::Cancelled, Vec2(52, 50)}}), {false, false, true, Vec2(52, 50)}, -1},
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i);
        script.Push(frames[i].input);
        world.Step();
        EXPECT_EQ(input.PointerDown(), frames[i].expected.down);
        EXPECT_EQ(input.PointerHeld(), frames[i].expected.held);
        EXPECT_EQ(input.PointerUp(), frames[i].expected.up);
        EXPECT_EQ(input.PointerPosition(), frames[i].expected.position);
        EXPECT_EQ(input.PrimaryTouchId(), frames[i].primaryId);
        // Fingers that are not primary still count here.
        EXPECT_EQ(input.TouchCount(), frames[i].input.touchCount);
    }
}

TEST(InputState, MouseAxesAreTenthsOfPixelsAndTheWheelIsTenthsOfNotches)
{
    World world;
    ScriptedInput script;
    InputState& input = InputState::Current();
    input.SetSource(&script);
    InputFrame a;
    a.mousePresent = true;
    a.mousePosition = Vec2(100, 100);
    script.Push(a);
    world.Step();
    EXPECT_EQ(input.Axis("Mouse X"), 0.0f) << "no movement before the first known position";
    // Copying the first frame keeps the mouse present, so the position and wheel alone differ: 30
    // pixels right gives 3.0, 20 down the y value gives -2.0.
    InputFrame b = a;
    b.mousePosition = Vec2(130, 80);
    b.wheelNotches = -2;
    script.Push(b);
    world.Step();
    EXPECT_FLOAT_EQ(input.Axis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(input.Axis("Mouse Y"), -2.0f);
    EXPECT_FLOAT_EQ(input.Axis("Mouse ScrollWheel"), -0.2f);
    // A name with no movement behind it reads as zero.
    EXPECT_EQ(input.Axis("Jump"), 0.0f);
}
