#pragma once

#include "engine/core/World.h"

namespace spy {

/// The size of the area the game draws into, in pixels; the window (or the offscreen target)
/// keeps it current. Cameras and canvases read it every frame.
///
/// It also holds the display as the game sees it: the display's native resolution (the
/// scenario's screen in the scenario runner, set once; in a window the window's current size,
/// re-read on every resize), the full-screen flag, and the resolution the game asked for. What a
/// request does depends on the front end (see RequestEffect): on a phone, and in the scenario
/// runner that stands for one, it becomes the screen's size; in a window it sizes only the render
/// target, and the window, which is the screen for layout, keeps its size.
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

    /// What a resolution request changes.
    enum class RequestEffect {
        /// The screen takes the requested size at once and keeps it (a phone's display; the
        /// scenario runner). The default.
        ResizesScreen,
        /// The screen keeps the size the front end gives it and the request sizes only the
        /// target the frame is rendered into (a desktop window, see RenderSize()).
        SizesRenderTarget,
    };
    RequestEffect Effect() const { return m_effect; }
    void SetRequestEffect(RequestEffect effect) { m_effect = effect; }

    /// Asks for a resolution (sizes below 1 become 1) and the full-screen flag. With
    /// RequestEffect::ResizesScreen the screen takes that size at once and keeps it, the front
    /// end drawing at it from the next frame.
    void RequestResolution(int width, int height, bool fullScreen)
    {
        m_requestedWidth = width < 1 ? 1 : width;
        m_requestedHeight = height < 1 ? 1 : height;
        m_requestBaseWidth = m_nativeWidth;
        m_requestBaseHeight = m_nativeHeight;
        m_fullScreen = fullScreen;
        if (m_effect == RequestEffect::ResizesScreen) SetSize(m_requestedWidth, m_requestedHeight);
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

    /// The size in pixels to render a frame of the screen at: the screen's size, or where a
    /// request sizes the render target (RequestEffect::SizesRenderTarget), the request's share
    /// of the display it was made on applied to the screen as it is now, so that a window
    /// resized since still gets a frame of its own shape that fills it. At least 1 × 1.
    void RenderSize(int& width, int& height) const;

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
    /// The native resolution when the request was made.
    int m_requestBaseWidth = 1;
    int m_requestBaseHeight = 1;
    RequestEffect m_effect = RequestEffect::ResizesScreen;
    float m_fixedDpiFactor = 1.0f;
};

} // namespace spy
