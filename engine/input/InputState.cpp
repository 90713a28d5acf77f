/*
 * Turns the source's raw frame into the pointer, button, wheel and back-key state that the getters
 * return. BeginFrame rebuilds this state and folds one tracked finger into button 0, so mouse and
 * touch share the same slots; Withhold blanks it until the next BeginFrame. The pointer position
 * and the tracked finger's id outlive a frame.
 */
#include "engine/input/InputState.h"

namespace spy {

InputState& InputState::Current()
{
    World& world = World::Current();
    if (InputState* s = world.Find<InputState>()) return *s;
    return world.Install(std::make_unique<InputState>());
}

float InputState::Axis(std::string_view name) const
{
    if (name == "Mouse X") return m_pointerDelta.x * kMouseAxisPerPixel;
    if (name == "Mouse Y") return m_pointerDelta.y * kMouseAxisPerPixel;
    if (name == "Mouse ScrollWheel") return m_scroll;
    return 0.0f;
}

// Leaves m_primaryTouchId alone, so a finger that stays down reads as held in the next frame
// without a second down.
void InputState::Withhold()
{
    m_withheld = true;
    m_frame.touchCount = 0;
    m_down = {};
    m_up = {};
    m_held = {};
    m_pointerDelta = Vec2(0.0f);
    m_scroll = 0.0f;
    m_back = false;
}

void InputState::BeginFrame()
{
    m_withheld = false;
    Vec2 previous = m_pointerPosition;
    m_frame = InputFrame{};
    if (m_source) m_source->Poll(m_frame);

    m_down = m_frame.pressed;
    m_up = m_frame.released;
    m_held = m_frame.held;
    m_scroll = m_frame.wheelNotches * kScrollPerNotch;
    m_back = m_frame.backPressed;
    if (m_frame.mousePresent) m_pointerPosition = m_frame.mousePosition;

    // The first finger down drives the primary pointer until it lifts; further fingers do not.
    const Touch* primary = nullptr;
    for (int i = 0; i < m_frame.touchCount; ++i) {
        const Touch& t = m_frame.touches[static_cast<std::size_t>(i)];
        if (t.id == m_primaryTouchId) primary = &t;
    }
    // Only a touch in slot 0 that has just begun is adopted, so a finger already resting on the
    // screen does not take over when the primary one lifts.
    if (!primary && m_frame.touchCount > 0) {
        const Touch& first = m_frame.touches[0];
        if (first.phase == TouchPhase::Began) {
            primary = &first;
            m_primaryTouchId = first.id;
        }
    }
    if (primary) {
        m_pointerPosition = primary->position;
        bool ends = primary->phase == TouchPhase::Ended || primary->phase == TouchPhase::Cancelled;
        if (primary->phase == TouchPhase::Began) m_down[0] = true;
        if (ends) {
            m_up[0] = true;
            m_primaryTouchId = -1;
        } else {
            m_held[0] = true;
        }
    }
    // Zero until a position is known; otherwise the first report would read as a jump from the
    // origin.
    m_pointerDelta = m_havePosition ? m_pointerPosition - previous : Vec2(0.0f);
    m_havePosition = m_frame.mousePresent || primary != nullptr || m_havePosition;
}

} // namespace spy
