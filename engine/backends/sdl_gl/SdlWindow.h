#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Result.h"

struct SDL_Window;
union SDL_Event;

namespace spy {

class Screen;

/// A rectangle in window coordinates: x, y of its top-left corner, then its size.
struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
};

/// Where a window goes on a desktop whose usable area (without panels and docks) is `usable`:
/// `width` × `height` as asked, centred where it fits, else from the usable area's left or top
/// edge, so its title bar stays on the desktop. A size of 0 or less picks the default: 1280 × 720,
/// shrunk in its shape to nine tenths of the usable area where that is smaller.
WindowRect PlaceWindow(int width, int height, const WindowRect& usable);

/// A resizable, high-DPI aware SDL window with a current OpenGL 3.3 core context.
/// One at a time; it starts SDL's video subsystem and stops it again when it closes.
class SdlWindow {
public:
    /// Opens the window, `width` × `height` in window coordinates (0 × 0 for a default size
    /// that fits the desktop), placed on the desktop by PlaceWindow(), and makes its context
    /// current; the error says what SDL refused.
    static Result<std::unique_ptr<SdlWindow>> Open(const std::string& title = "Spyglass", int width = 1280,
                                                   int height = 720);
    /// Where the window is: its top-left corner in desktop coordinates and its size.
    WindowRect Placement() const;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Size in window coordinates (the coordinates of SDL's mouse events).
    int Width() const;
    int Height() const;
    /// Size in pixels of the framebuffer GL draws into.
    int DrawableWidth() const;
    int DrawableHeight() const;
    /// Resizes the window, in window coordinates.
    void SetSize(int width, int height);
    /// The title bar's text (UTF-8).
    void SetTitle(const std::string& title);

    /// Whether buffer swaps wait for the display's refresh.
    bool HasVsync() const { return m_vsync; }
    /// The display's refresh rate in Hz; 60 when the display does not say.
    int RefreshRate() const;
    /// Whether the window is minimised or hidden, so swaps do not pace the frame.
    bool IsHidden() const;

    /// Keeps `screen` at the drawable size, its native resolution with it (re-read on every
    /// call, so a resize is a new display), and at the display's density. A resolution the game
    /// requests sizes only the render target (Screen::RenderSize), never the screen or the window.
    void UpdateScreen(Screen& screen);
    /// The desktop's size in pixels on the window's display; the drawable size where the video
    /// driver knows no desktop.
    void DesktopSize(int& width, int& height) const;

    /// Presents the frame drawn into the default framebuffer.
    void Swap();

    /// Whether the window went away under the program: its display's connection was lost (the
    /// X server ended, the client was killed) or another client destroyed it. Everything that
    /// touches the window is then a no-op; the run should end as if the window had closed.
    bool IsGone() const;
    /// Whether `event` ends the run: a quit, the window's close button, or the window gone.
    bool EndsRun(const SDL_Event& event) const;

    SDL_Window* Native() const { return m_window; }
    /// SDL's id of the window, as its events carry it.
    std::uint32_t Id() const;

private:
    SdlWindow() = default;

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_vsync = false;
};

} // namespace spy
