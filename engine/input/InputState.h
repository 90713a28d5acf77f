#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace spy {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

/// One finger in the current frame. Positions are screen pixels from the bottom-left.
struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f};
    /// Movement since the previous frame.
    Vec2 deltaPosition{0.0f};
};

enum class MouseButton { Primary = 0, Secondary = 1, Middle = 2 };

/// Raw input of one frame, as a source reports it.
struct InputFrame {
    static constexpr int kMaxTouches = 10;
    std::array<Touch, kMaxTouches> touches{};
    int touchCount = 0;

    /// Whether a mouse (or other pointing device) is attached; false on touch-only input.
    bool mousePresent = false;
    Vec2 mousePosition{0.0f};
    std::array<bool, 3> held{};
    /// Went down / up during this frame (both can be true for a click inside one frame).
    std::array<bool, 3> pressed{};
    std::array<bool, 3> released{};
    /// Wheel notches this frame, forward positive.
    float wheelNotches = 0.0f;
    /// The back key went down during this frame: Escape on a keyboard, the back button of a phone.
    bool backPressed = false;

    void AddTouch(const Touch& touch)
    {
        if (touchCount < kMaxTouches) touches[static_cast<std::size_t>(touchCount++)] = touch;
    }
};

/// Where input comes from: the scenario runner's script, or the window's events.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// Fills `frame` (cleared beforehand) with this frame's input.
    virtual void Poll(InputFrame& frame) = 0;
};

/// The input the game reads in a frame. The primary pointer is the primary mouse button; while
/// fingers are down the first touch acts as it (down when it begins, up when it ends, at its
/// position), so game code written for the pointer works on touch screens.
class InputState : public WorldService {
public:
    /// One tenth of a pixel-movement unit per pixel: a 10-pixel move reads 1 on "Mouse X".
    static constexpr float kMouseAxisPerPixel = 0.1f;
    /// "Mouse ScrollWheel" per wheel notch.
    static constexpr float kScrollPerNotch = 0.1f;

    void SetSource(InputSource* source) { m_source = source; }
    /// Whether the game is driven by a mouse rather than by touch: set by the front end for a
    /// desktop window without touch input. Camera controllers pick their mouse handlers then.
    bool IsMouseDriven() const { return m_mouseDriven; }
    void SetMouseDriven(bool mouseDriven) { m_mouseDriven = mouseDriven; }
    InputSource* Source() const { return m_source; }

    int TouchCount() const { return m_frame.touchCount; }
    /// Touch i of this frame; i must be below TouchCount().
    const Touch& GetTouch(int index) const { return m_frame.touches[static_cast<std::size_t>(index)]; }

    bool MousePresent() const { return m_frame.mousePresent; }
    /// The pointer's position: the mouse, or the first touch while one is down (kept after it lifts).
    Vec2 MousePosition() const { return m_pointerPosition; }
    bool GetMouseButton(MouseButton button) const { return m_held[Index(button)]; }
    bool GetMouseButtonDown(MouseButton button) const { return m_down[Index(button)]; }
    bool GetMouseButtonUp(MouseButton button) const { return m_up[Index(button)]; }

    /// Id of the touch acting as the primary pointer, or -1 while none does.
    int PrimaryTouchId() const { return m_primaryTouchId; }

    bool PointerDown() const { return m_down[0]; }
    bool PointerHeld() const { return m_held[0]; }
    bool PointerUp() const { return m_up[0]; }
    Vec2 PointerPosition() const { return m_pointerPosition; }

    /// "Mouse X", "Mouse Y" (pointer movement this frame) and "Mouse ScrollWheel"; 0 otherwise.
    float Axis(std::string_view name) const;

    /// Whether the back key (Escape, a phone's back button) went down in this frame.
    bool BackPressed() const { return m_back; }

    /// Reads the source for the new frame.
    void BeginFrame() override;

    /// Hides the rest of this frame's input from everything that reads it afterwards (hooks,
    /// routines, late hooks): no touches, buttons, movement, wheel or keys. For a full-screen overlay
    /// that has taken the input, such as an advert. The pointer keeps its position; the next
    /// frame reads the source afresh.
    void Withhold();
    /// Whether Withhold() took this frame's input.
    bool IsWithheld() const { return m_withheld; }

    /// The live world's input state; installed on first use.
    static InputState& Current();

private:
    static std::size_t Index(MouseButton b) { return static_cast<std::size_t>(b); }

    InputSource* m_source = nullptr;
    InputFrame m_frame;
    Vec2 m_pointerPosition{0.0f};
    Vec2 m_pointerDelta{0.0f};
    float m_scroll = 0.0f;
    bool m_back = false;
    std::array<bool, 3> m_held{};
    std::array<bool, 3> m_down{};
    std::array<bool, 3> m_up{};
    int m_primaryTouchId = -1;
    bool m_havePosition = false;
    bool m_mouseDriven = false;
    bool m_withheld = false;
};

} // namespace spy
