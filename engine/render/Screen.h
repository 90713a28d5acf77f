#pragma once

#include "engine/core/World.h"

namespace spy {

/// The size of the area the game draws into, in pixels; the window (or the offscreen target)
/// keeps it current. Cameras and canvases read it every frame.
///
/// It also holds the display as the game sees it: the display's native resolution, which a
/// front end reads once at start (the desktop's size in a window, the scenario's screen in the
/// scenario runner), the full-screen flag, and the resolution the game asked for. A request
/// becomes the screen's size: in a window the frame is drawn at that size and scaled to the
/// window, which keeps its own size.
class Screen : public WorldService {
public:
    Screen(int width = 1280, int height = 720)
    {
        SetSize(width, height);
        SetNativeResolution(width, height);
    }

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

    /// The display's own resolution in pixels, never the window's; sizes below 1 become 1.
    int NativeWidth() const { return m_nativeWidth; }
    int NativeHeight() const { return m_nativeHeight; }
    void SetNativeResolution(int width, int height)
    {
        m_nativeWidth = width < 1 ? 1 : width;
        m_nativeHeight = height < 1 ? 1 : height;
    }

    /// Whether the game runs full screen; false in a window and in the scenario runner until a
    /// request says otherwise.
    bool FullScreen() const { return m_fullScreen; }

    /// Asks for a resolution (sizes below 1 become 1) and the full-screen flag; the screen takes
    /// that size at once and keeps it, the front end drawing at it from the next frame.
    void RequestResolution(int width, int height, bool fullScreen)
    {
        m_requestedWidth = width < 1 ? 1 : width;
        m_requestedHeight = height < 1 ? 1 : height;
        m_fullScreen = fullScreen;
        SetSize(m_requestedWidth, m_requestedHeight);
    }
    /// Forgets the request: the front end sizes the screen again (the level editor, back from a
    /// play-test whose display tuning asked for a resolution).
    void ClearRequest()
    {
        m_requestedWidth = 0;
        m_requestedHeight = 0;
        m_fullScreen = false;
    }
    /// The last request, or 0 × 0 while there was none.
    int RequestedWidth() const { return m_requestedWidth; }
    int RequestedHeight() const { return m_requestedHeight; }
    bool HasRequest() const { return m_requestedWidth > 0; }

    /// The quality setting that scales the resolution of fixed-DPI displays; 1 by default. The
    /// desktop and headless front ends draw at the requested resolution and keep it for the report.
    float ResolutionScalingFixedDpiFactor() const { return m_fixedDpiFactor; }
    void SetResolutionScalingFixedDpiFactor(float factor) { m_fixedDpiFactor = factor; }

    /// The live world's screen; a default 1280×720 one is installed on first use.
    static Screen& Current();

private:
    int m_width = 1280;
    int m_height = 720;
    float m_dpi = 96.0f;
    int m_nativeWidth = 1280;
    int m_nativeHeight = 720;
    bool m_fullScreen = false;
    int m_requestedWidth = 0;
    int m_requestedHeight = 0;
    float m_fixedDpiFactor = 1.0f;
};

} // namespace spy
