/*
 * Feeds hand-made SDL events to the SDL input source and checks the frame that polling returns.
 * Fed events collect until Poll(), which turns them into one frame: edges, wheel notches and
 * movement cover the time since the previous poll, while held buttons, the mouse position and
 * resting touches carry over. Positions come in as window coordinates or finger fractions with y
 * down and leave as drawable pixels with y up.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/backends/sdl_gl/SdlInput.h"
#include "engine/input/InputState.h"

using namespace spy;

namespace {

SDL_Event MouseButtonEvent(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event MouseMotionEvent(int x, int y, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

SDL_Event WheelEvent(float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The cast drops fractions, so 0.5 becomes 0 here and survives only in preciseY; the case that
    // sums 1.0 and 0.5 to 1.5 depends on that field.
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseY = y;
    e.wheel.direction = direction;
    e.wheel.which = which;
    return e;
}

SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    return e;
}

SDL_Event FocusLostEvent()
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

/// An input source for a 640×360 window whose drawable is as large.
struct SdlInputTest : ::testing::Test {
    SdlInput input;

    void SetUp() override { input.SetViewport(640, 360, 640, 360); }
    // Events go in one by one in list order without a poll between them, so one call stands for
    // what arrives within a single frame.
    void Feed(std::initializer_list<SDL_Event> events)
    {
        for (const SDL_Event& e : events) input.Feed(e);
    }
    // Each call starts from an empty frame, so whatever carries over between polls lives in the
    // input source.
    InputFrame Poll()
    {
        InputFrame f;
        input.Poll(f);
        return f;
    }
};

using Buttons = std::array<bool, 3>;

} // namespace

TEST_F(SdlInputTest, ClickOverTwoFramesPressesThenReleasesThePrimaryPointerAtTheFlippedY)
{
    Feed({MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50)});
    InputFrame down = Poll();
    EXPECT_TRUE(down.mousePresent);
    // SDL counts y from the top: 360 - 50 = 310.
    EXPECT_EQ(down.mousePosition, Vec2(100.0f, 310.0f)) << "pixels from the bottom-left";
    EXPECT_EQ(down.pressed, (Buttons{true, false, false}));
    EXPECT_EQ(down.held, (Buttons{true, false, false}));
    EXPECT_EQ(down.released, (Buttons{}));

    InputFrame still = Poll();
    EXPECT_EQ(still.pressed, (Buttons{})) << "an edge lasts one frame";
    EXPECT_EQ(still.held, (Buttons{true, false, false}));

    Feed({MouseButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 50)});
    InputFrame up = Poll();
    EXPECT_EQ(up.released, (Buttons{true, false, false}));
    EXPECT_EQ(up.held, (Buttons{}));
    EXPECT_EQ(up.mousePosition, Vec2(100.0f, 310.0f));

    InputFrame after = Poll();
    EXPECT_EQ(after.released, (Buttons{}));
    EXPECT_EQ(after.mousePosition, Vec2(100.0f, 310.0f)) << "the mouse rests where it was";
}

// Both edges must be reported even though the button is up again by the time of the poll;
// comparing the held state between polls would miss the click.
TEST_F(SdlInputTest, ClickInsideOneFrameGivesBothEdgesOfItsButton)
{
    struct Case {
        Uint8 sdlButton;
        MouseButton button;
    };
    for (Case c : {Case{SDL_BUTTON_LEFT, MouseButton::Primary}, Case{SDL_BUTTON_RIGHT, MouseButton::Secondary},
                   Case{SDL_BUTTON_MIDDLE, MouseButton::Middle}}) {
        SCOPED_TRACE(static_cast<int>(c.sdlButton));
        Feed({MouseButtonEvent(SDL_MOUSEBUTTONDOWN, c.sdlButton, 10, 20),
              MouseButtonEvent(SDL_MOUSEBUTTONUP, c.sdlButton, 10, 20)});
        InputFrame f = Poll();
        Buttons only{};
        // The enum value serves as the index, so the button arrays are ordered primary, secondary,
        // middle.
        only[static_cast<std::size_t>(c.button)] = true;
        EXPECT_EQ(f.pressed, only);
        EXPECT_EQ(f.released, only);
        EXPECT_EQ(f.held, (Buttons{}));
    }
    Feed({MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 10, 20)});
    EXPECT_EQ(Poll().pressed, (Buttons{})) << "side buttons mean nothing to the game";
}

TEST_F(SdlInputTest, PositionsScaleFromWindowCoordinatesToDrawablePixels)
{
    // The drawable is twice the window each way. The mouse at (100, 50) doubles to (200, 100) and
    // flips to 720 - 100 = 620. The finger is a fraction of the window, so 0.25 gives 320 across
    // and 720 - 180 = 540 up.
    input.SetViewport(640, 360, 1280, 720);
    Feed({MouseMotionEvent(100, 50)});
    EXPECT_EQ(Poll().mousePosition, Vec2(200.0f, 620.0f));
    Feed({FingerEvent(SDL_FINGERDOWN, 3, 0.25f, 0.25f)});
    InputFrame f = Poll();
    ASSERT_EQ(f.touchCount, 1);
    EXPECT_EQ(f.touches[0].position, Vec2(320.0f, 540.0f));
}

TEST_F(SdlInputTest, WheelGivesNotchesForwardPositive)
{
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        // Positive is away from the user; a flipped device reports the opposite sign, so its 1.0
        // counts as -1.0.
        float notches;
    };
    std::vector<Case> cases = {
        {"one forward", {WheelEvent(1.0f)}, 1.0f},
        {"two back", {WheelEvent(-2.0f)}, -2.0f},
        {"flipped device", {WheelEvent(1.0f, SDL_MOUSEWHEEL_FLIPPED)}, -1.0f},
        {"events add up", {WheelEvent(1.0f), WheelEvent(0.5f)}, 1.5f},
        {"none", {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const SDL_Event& e : c.events) input.Feed(e);
        // Poll() also empties the sum, which keeps one case from leaking into the next.
        EXPECT_FLOAT_EQ(Poll().wheelNotches, c.notches);
    }
}

TEST_F(SdlInputTest, TwoFingersBecomeTwoTouchesThatBeginMoveRestAndEnd)
{
    // SDL's finger ids say nothing about order; touch ids count from 0 in order of arrival.
    Feed({FingerEvent(SDL_FINGERDOWN, 901, 0.25f, 0.5f), FingerEvent(SDL_FINGERDOWN, 7, 0.75f, 0.5f)});
    InputFrame began = Poll();
    ASSERT_EQ(began.touchCount, 2);
    EXPECT_EQ(began.touches[0].id, 0);
    EXPECT_EQ(began.touches[1].id, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(began.touches[static_cast<std::size_t>(i)].phase, TouchPhase::Began);
        EXPECT_EQ(began.touches[static_cast<std::size_t>(i)].deltaPosition, Vec2(0.0f));
    }
    EXPECT_EQ(began.touches[0].position, Vec2(160.0f, 180.0f));
    EXPECT_EQ(began.touches[1].position, Vec2(480.0f, 180.0f));

    // A pinch: the fingers move towards each other, one of them in two steps.
    Feed({FingerEvent(SDL_FINGERMOTION, 901, 0.25f, 0.4f), FingerEvent(SDL_FINGERMOTION, 901, 0.3f, 0.5f),
          FingerEvent(SDL_FINGERMOTION, 7, 0.7f, 0.5f)});
    InputFrame moved = Poll();
    ASSERT_EQ(moved.touchCount, 2);
    EXPECT_EQ(moved.touches[0].phase, TouchPhase::Moved);
    EXPECT_EQ(moved.touches[1].phase, TouchPhase::Moved);
    // From 0.25 to 0.3 is 0.05 of 640, or 32 pixels; the detour to y 0.4 cancels out because only
    // the last position counts.
    EXPECT_FLOAT_EQ(moved.touches[0].deltaPosition.x, 32.0f);
    EXPECT_FLOAT_EQ(moved.touches[0].deltaPosition.y, 0.0f) << "movement is since the last frame, not per event";
    EXPECT_FLOAT_EQ(moved.touches[1].deltaPosition.x, -32.0f);

    InputFrame resting = Poll();
    ASSERT_EQ(resting.touchCount, 2);
    EXPECT_EQ(resting.touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(resting.touches[0].deltaPosition, Vec2(0.0f));

    // The fingers lift in the opposite order, yet the touches below stay sorted by id.
    Feed({FingerEvent(SDL_FINGERUP, 7, 0.7f, 0.5f), FingerEvent(SDL_FINGERUP, 901, 0.3f, 0.5f)});
    InputFrame ended = Poll();
    ASSERT_EQ(ended.touchCount, 2);
    EXPECT_EQ(ended.touches[0].id, 0);
    EXPECT_EQ(ended.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(ended.touches[1].phase, TouchPhase::Ended);
    // An ended touch is reported for one frame and then dropped.
    EXPECT_EQ(Poll().touchCount, 0);
}

TEST_F(SdlInputTest, TouchIdsStayWithTheirFingersAndFreedOnesAreReused)
{
    Feed({FingerEvent(SDL_FINGERDOWN, 1, 0.1f, 0.1f), FingerEvent(SDL_FINGERDOWN, 2, 0.9f, 0.9f)});
    // Uses up the Began phases, so that the finger left alone shows as Stationary in the next
    // frame.
    Poll();
    Feed({FingerEvent(SDL_FINGERUP, 1, 0.1f, 0.1f)});
    InputFrame lifted = Poll();
    ASSERT_EQ(lifted.touchCount, 2);
    EXPECT_EQ(lifted.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(lifted.touches[1].id, 1);
    EXPECT_EQ(lifted.touches[1].phase, TouchPhase::Stationary);

    // Id 0 became free once its Ended frame was polled, and finger 3 gets it in place of a new id
    // 2.
    Feed({FingerEvent(SDL_FINGERDOWN, 3, 0.5f, 0.5f)});
    InputFrame again = Poll();
    ASSERT_EQ(again.touchCount, 2);
    EXPECT_EQ(again.touches[0].id, 0) << "the lowest free id";
    EXPECT_EQ(again.touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(again.touches[0].position, Vec2(320.0f, 180.0f));
    EXPECT_EQ(again.touches[1].id, 1);
}

// A touch carries one phase per frame, so a down and an up that arrive together cannot both be
// shown at once: Began is given first and Ended is held back to the next frame. Mouse buttons need
// no such delay, since they have separate pressed and released flags.
TEST_F(SdlInputTest, TapInsideOneFrameBeginsThenEndsSoThePointerClicks)
{
    InputState state;
    state.SetSource(&input);
    Feed({FingerEvent(SDL_FINGERDOWN, 5, 0.5f, 0.5f), FingerEvent(SDL_FINGERUP, 5, 0.5f, 0.5f)});
    state.BeginFrame();
    ASSERT_EQ(state.TouchCount(), 1);
    EXPECT_EQ(state.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(state.PointerDown());
    EXPECT_EQ(state.PointerPosition(), Vec2(320.0f, 180.0f));
    state.BeginFrame();
    ASSERT_EQ(state.TouchCount(), 1);
    EXPECT_EQ(state.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(state.PointerUp());
    state.BeginFrame();
    EXPECT_EQ(state.TouchCount(), 0);
}

TEST_F(SdlInputTest, MouseEventsMadeFromTouchesAreIgnored)
{
    // Gives the mouse a known place, (10, 360 - 10), which the events below must not move.
    Feed({MouseMotionEvent(10, 10)});
    Poll();
    // SDL can repeat touches as mouse events marked SDL_TOUCH_MOUSEID; taking them as well would
    // make one tap count as a touch and a click.
    Feed({MouseMotionEvent(300, 200, SDL_TOUCH_MOUSEID),
          MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 200, SDL_TOUCH_MOUSEID),
          MouseButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 300, 200, SDL_TOUCH_MOUSEID),
          WheelEvent(1.0f, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID)});
    InputFrame f = Poll();
    EXPECT_EQ(f.pressed, (Buttons{}));
    EXPECT_EQ(f.released, (Buttons{}));
    EXPECT_EQ(f.mousePosition, Vec2(10.0f, 350.0f));
    EXPECT_EQ(f.wheelNotches, 0.0f);
}

TEST_F(SdlInputTest, LosingFocusReleasesHeldButtonsAndCancelsTouches)
{
    Feed({MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10), FingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
    Poll();
    // Focus loss comes first, so the ups that follow find the button and the touch already let go.
    Feed({FocusLostEvent(), FingerEvent(SDL_FINGERUP, 1, 0.5f, 0.5f),
          MouseButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 10, 10)});
    InputFrame f = Poll();
    EXPECT_EQ(f.held, (Buttons{}));
    EXPECT_EQ(f.released, (Buttons{false, true, false}));
    ASSERT_EQ(f.touchCount, 1);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Cancelled) << "a late finger-up does not turn it into an end";
    EXPECT_EQ(Poll().touchCount, 0);
}
