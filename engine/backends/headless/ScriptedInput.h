#pragma once

#include <deque>

#include "engine/input/InputState.h"

namespace spy {

/// Input from a script: one queued InputFrame per frame. With the queue empty the pointer
/// rests where it was, nothing held.
class ScriptedInput : public InputSource {
public:
    void Push(const InputFrame& frame) { m_frames.push_back({frame, false}); }
    /// Queues a frame that is delivered exactly as given, a pointer that is absent included:
    /// for input recorded from a real device.
    void PushExact(const InputFrame& frame) { m_frames.push_back({frame, true}); }
    std::size_t Pending() const { return m_frames.size(); }
    /// Where the mouse rests between scripted frames (the last scripted position).
    Vec2 RestPosition() const { return m_rest; }
    /// Whether the script drives a mouse (true) or touches only.
    void SetMousePresent(bool present) { m_mousePresent = present; }

    void Poll(InputFrame& frame) override
    {
        if (m_frames.empty()) {
            frame.mousePresent = m_mousePresent;
            frame.mousePosition = m_rest;
            return;
        }
        const bool exact = m_frames.front().exact;
        frame = m_frames.front().frame;
        m_frames.pop_front();
        if (frame.mousePresent) m_rest = frame.mousePosition;
        if (frame.touchCount > 0) m_rest = frame.touches[0].position;
        if (exact) return;
        frame.mousePresent = frame.mousePresent || m_mousePresent;
        if (!frame.mousePresent) frame.mousePosition = m_rest;
    }

private:
    struct Queued {
        InputFrame frame;
        bool exact = false;
    };
    std::deque<Queued> m_frames;
    Vec2 m_rest{0.0f};
    bool m_mousePresent = true;
};

} // namespace spy
