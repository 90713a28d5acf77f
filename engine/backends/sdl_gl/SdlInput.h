#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/input/InputState.h"

union SDL_Event;

namespace spy {

/// The window's input: SDL mouse, wheel, finger and back-key (Escape) events turned into InputFrames. The app
/// hands it every event it reads (Feed); each Poll reports what happened since the last one.
/// Positions are drawable pixels from the bottom-left corner. Mouse events SDL makes up from
/// touches are ignored, so a finger is only ever a touch.
class SdlInput : public InputSource {
public:
    /// The window's size in SDL window coordinates and its drawable size in pixels; on a
    /// high-DPI display the two differ. Events fed afterwards are mapped with these sizes.
    void SetViewport(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    /// Where the game's frame of targetWidth × targetHeight pixels is shown inside the drawable:
    /// `area` is x, y, width, height in drawable pixels from the bottom-left. Positions are then
    /// reported in the frame's pixels. An empty area (the default) is the whole drawable.
    void SetTargetArea(Vec4 area, int targetWidth, int targetHeight);

    /// Takes one SDL event; other kinds than mouse, wheel, finger, Escape and focus loss are ignored.
    void Feed(const SDL_Event& event);

    void Poll(InputFrame& frame) override;

    /// Whether the system reports any touch device.
    static bool HasTouchDevice();

private:
    struct Finger {
        std::int64_t device = 0;
        std::int64_t finger = 0;
        int id = 0;
        Vec2 position{0.0f};
        Vec2 polledPosition{0.0f};
        bool began = false;
        bool ended = false;
        bool cancelled = false;
        /// Its last phase went out; it is dropped.
        bool reported = false;
    };

    Vec2 WindowToPixels(float x, float y) const;
    Vec2 NormalizedToPixels(float x, float y) const;
    /// A drawable pixel in the game frame's pixels.
    Vec2 ToTarget(Vec2 drawable) const;
    Finger* FindFinger(std::int64_t device, std::int64_t finger);
    int FreeFingerId() const;
    void SetButton(std::size_t index, bool down);
    void LoseFocus();

    int m_windowWidth = 1;
    int m_windowHeight = 1;
    int m_drawableWidth = 1;
    int m_drawableHeight = 1;
    Vec4 m_targetArea{0.0f};
    Vec2 m_targetSize{0.0f};

    Vec2 m_mousePosition{0.0f};
    std::array<bool, 3> m_held{};
    std::array<bool, 3> m_pressed{};
    std::array<bool, 3> m_released{};
    float m_wheel = 0.0f;
    bool m_back = false;
    std::vector<Finger> m_fingers;
};

} // namespace spy
