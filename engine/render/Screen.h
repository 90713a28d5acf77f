#pragma once

#include "engine/core/World.h"

namespace spy {

/// The size of the area the game draws into, in pixels; the window (or the offscreen target)
/// keeps it current. Cameras and canvases read it every frame.
class Screen : public WorldService {
public:
    Screen(int width = 1280, int height = 720) { SetSize(width, height); }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    /// Width / height; 1 for an empty screen.
    float Aspect() const { return m_height > 0 ? static_cast<float>(m_width) / static_cast<float>(m_height) : 1.0f; }
    /// Pixels per inch of the display; 96 when unknown.
    float Dpi() const { return m_dpi; }

    /// Sizes below 1 pixel become 1.
    void SetSize(int width, int height)
    {
        m_width = width < 1 ? 1 : width;
        m_height = height < 1 ? 1 : height;
    }
    void SetDpi(float dpi) { m_dpi = dpi > 0.0f ? dpi : 96.0f; }

    /// Resolution the game asked the display for (display tuning); the front end applies it.
    void RequestResolution(int width, int height)
    {
        m_requestedWidth = width < 1 ? 1 : width;
        m_requestedHeight = height < 1 ? 1 : height;
    }
    int RequestedWidth() const { return m_requestedWidth; }
    int RequestedHeight() const { return m_requestedHeight; }

    /// The live world's screen; a default 1280×720 one is installed on first use.
    static Screen& Current();

private:
    int m_width = 1280;
    int m_height = 720;
    float m_dpi = 96.0f;
    int m_requestedWidth = 0;
    int m_requestedHeight = 0;
};

} // namespace spy
