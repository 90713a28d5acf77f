/*
 * Collects SDL events between frames and hands them out as one InputFrame per Poll. Feed updates
 * the stored mouse, button, wheel, back and finger state, converting positions as they arrive, so
 * SetViewport and SetTargetArea must be called before the events they should affect. Poll copies
 * that state out and clears what lasts one frame. Fingers stay listed until their final phase has
 * been reported.
 */
#include "engine/backends/sdl_gl/SdlInput.h"

#include <algorithm>

#include <SDL.h>

namespace spy {

namespace {

/// Index into the frame's button arrays, or -1 for buttons the game has no use for.
int ButtonIndex(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return static_cast<int>(MouseButton::Primary);
    case SDL_BUTTON_RIGHT: return static_cast<int>(MouseButton::Secondary);
    case SDL_BUTTON_MIDDLE: return static_cast<int>(MouseButton::Middle);
    default: return -1;
    }
}

} // namespace

void SdlInput::SetViewport(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight)
{
    // At least 1, because WindowToPixels divides by the window size.
    m_windowWidth = std::max(1, windowWidth);
    m_windowHeight = std::max(1, windowHeight);
    m_drawableWidth = std::max(1, drawableWidth);
    m_drawableHeight = std::max(1, drawableHeight);
}

void SdlInput::SetTargetArea(Vec4 area, int targetWidth, int targetHeight)
{
    m_targetArea = area;
    m_targetSize = Vec2(static_cast<float>(std::max(1, targetWidth)), static_cast<float>(std::max(1, targetHeight)));
}

Vec2 SdlInput::ToTarget(Vec2 drawable) const
{
    if (m_targetArea.z <= 0.0f || m_targetArea.w <= 0.0f) return drawable;
    // With the area (0, 60, 1920, 1080) and a 1280x720 target, drawable (960, 600) becomes (640,
    // 360). Points on the bars give values below 0 or beyond the target size; they are not
    // clamped.
    return (drawable - Vec2(m_targetArea.x, m_targetArea.y)) * m_targetSize / Vec2(m_targetArea.z, m_targetArea.w);
}

Vec2 SdlInput::WindowToPixels(float x, float y) const
{
    float sx = static_cast<float>(m_drawableWidth) / static_cast<float>(m_windowWidth);
    float sy = static_cast<float>(m_drawableHeight) / static_cast<float>(m_windowHeight);
    // SDL counts y down from the top, so it is turned over after scaling: in a 1280x720 window
    // with a 2560x1440 drawable, (100, 50) becomes (200, 1340) before ToTarget.
    return ToTarget(Vec2(x * sx, static_cast<float>(m_drawableHeight) - y * sy));
}

Vec2 SdlInput::NormalizedToPixels(float x, float y) const
{
    // SDL gives finger positions as fractions 0..1 of the window, so the window size plays no part
    // here.
    return ToTarget(Vec2(x * static_cast<float>(m_drawableWidth), (1.0f - y) * static_cast<float>(m_drawableHeight)));
}

SdlInput::Finger* SdlInput::FindFinger(std::int64_t device, std::int64_t finger)
{
    // Fingers that ended or were cancelled but still await Poll are passed over, so a new touch
    // reusing the same SDL ids gets its own entry.
    for (Finger& f : m_fingers)
        if (f.device == device && f.finger == finger && !f.ended && !f.cancelled) return &f;
    return nullptr;
}

int SdlInput::FreeFingerId() const
{
    // The lowest id no tracked finger holds, so the first finger down is always 0.
    for (int id = 0;; ++id) {
        // Finished fingers not yet reported still hold their id, so two touches in one frame never
        // share one. With ids 0 and 2 taken, the result is 1.
        bool taken = std::any_of(m_fingers.begin(), m_fingers.end(), [id](const Finger& f) { return f.id == id; });
        if (!taken) return id;
    }
}

void SdlInput::SetButton(std::size_t index, bool down)
{
    if (down) {
        // Pressed and released are kept apart from held, so a click that goes down and up between
        // two Polls reports both, with held false.
        m_pressed[index] = true;
        m_held[index] = true;
    } else {
        m_released[index] = true;
        m_held[index] = false;
    }
}

void SdlInput::LoseFocus()
{
    // The button-up and finger-up events of a press that leaves the window may never come.
    for (std::size_t i = 0; i < m_held.size(); ++i)
        if (m_held[i]) SetButton(i, false);
    // A finger that has already lifted keeps its normal end; the others are reported as cancelled
    // by a later Poll.
    for (Finger& f : m_fingers)
        if (!f.ended) f.cancelled = true;
}

void SdlInput::Feed(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) return;
        m_mousePosition = WindowToPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID) return;
        int index = ButtonIndex(event.button.button);
        if (index < 0) return;
        m_mousePosition = WindowToPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        SetButton(static_cast<std::size_t>(index), event.type == SDL_MOUSEBUTTONDOWN);
        return;
    }
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
        float notches = event.wheel.preciseY;
        // A flipped wheel reports the opposite sign, so it is negated to give one direction on all
        // systems.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        m_wheel += notches;
        return;
    }
    case SDL_FINGERDOWN: {
        Vec2 at = NormalizedToPixels(event.tfinger.x, event.tfinger.y);
        if (Finger* known = FindFinger(event.tfinger.touchId, event.tfinger.fingerId)) {
            known->position = at;
            return;
        }
        // Entries awaiting their last report count towards the limit. A finger turned away here
        // stays unknown, so its later motion and lift are ignored too.
        if (m_fingers.size() >= static_cast<std::size_t>(InputFrame::kMaxTouches)) return;
        Finger f;
        f.device = event.tfinger.touchId;
        f.finger = event.tfinger.fingerId;
        f.id = FreeFingerId();
        f.position = at;
        f.polledPosition = at;
        f.began = true;
        m_fingers.push_back(f);
        return;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        Finger* f = FindFinger(event.tfinger.touchId, event.tfinger.fingerId);
        if (!f) return;
        // The position is taken before the finger is marked as ended, so the last phase carries
        // the place where it lifted.
        f->position = NormalizedToPixels(event.tfinger.x, event.tfinger.y);
        if (event.type == SDL_FINGERUP) f->ended = true;
        return;
    }
    case SDL_KEYDOWN:
        // Held keys repeat; the back action is one press.
        if (!event.key.repeat && (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK))
            m_back = true;
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) LoseFocus();
        return;
    default: return;
    }
}

void SdlInput::Poll(InputFrame& frame)
{
    frame.mousePresent = true;
    frame.mousePosition = m_mousePosition;
    frame.held = m_held;
    frame.pressed = m_pressed;
    frame.released = m_released;
    frame.wheelNotches = m_wheel;
    frame.backPressed = m_back;
    // Only the one-frame values are cleared; held buttons and the mouse position carry over to the
    // next Poll.
    m_pressed = {};
    m_released = {};
    m_wheel = 0.0f;
    m_back = false;

    // A reused low id is appended at the end of the list, so sorting is what keeps touches in id
    // order.
    std::sort(m_fingers.begin(), m_fingers.end(), [](const Finger& a, const Finger& b) { return a.id < b.id; });
    for (Finger& f : m_fingers) {
        Touch t;
        t.id = f.id;
        t.position = f.position;
        if (f.began) {
            // A finger that lifts within the frame it touched down still begins here and
            // ends in the next frame, so a quick tap is never lost.
            t.phase = TouchPhase::Began;
            f.began = false;
        } else {
            // Measured from the last Poll, so several motion events in one frame add up to a
            // single step.
            t.deltaPosition = f.position - f.polledPosition;
            if (f.cancelled)
                t.phase = TouchPhase::Cancelled;
            else if (f.ended)
                t.phase = TouchPhase::Ended;
            else if (t.deltaPosition != Vec2(0.0f))
                t.phase = TouchPhase::Moved;
            else
                t.phase = TouchPhase::Stationary;
        }
        // Must come after the delta above, which needs the old value.
        f.polledPosition = f.position;
        f.reported = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
        frame.AddTouch(t);
    }
    // Dropping the entry here frees its id for the next finger that touches down.
    std::erase_if(m_fingers, [](const Finger& f) { return f.reported; });
}

bool SdlInput::HasTouchDevice() { return SDL_GetNumTouchDevices() > 0; }

} // namespace spy
