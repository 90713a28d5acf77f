#include "engine/backends/sdl_gl/SdlWindow.h"

#include <cmath>

#include <SDL.h>

#include <fmt/format.h>

#include "engine/render/Screen.h"

namespace spy {

Result<std::unique_ptr<SdlWindow>> SdlWindow::Open(const std::string& title, int width, int height)
{
    // Mouse clicks stay mouse clicks; SdlInput reads fingers from finger events only.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return MakeError(fmt::format("Cannot start SDL video: {}", SDL_GetError()));
    std::unique_ptr<SdlWindow> w(new SdlWindow());

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    w->m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->m_window) return MakeError(fmt::format("Cannot open a window: {}", SDL_GetError()));
    w->m_context = SDL_GL_CreateContext(w->m_window);
    if (!w->m_context) return MakeError(fmt::format("Cannot create an OpenGL 3.3 core context: {}", SDL_GetError()));
    if (SDL_GL_MakeCurrent(w->m_window, static_cast<SDL_GLContext>(w->m_context)) != 0)
        return MakeError(fmt::format("Cannot make the OpenGL context current: {}", SDL_GetError()));

    w->m_vsync = SDL_GL_SetSwapInterval(1) == 0;
    if (!w->m_vsync) SDL_GL_SetSwapInterval(0);
    return w;
}

SdlWindow::~SdlWindow()
{
    if (m_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SdlWindow::Width() const
{
    int w = 0;
    SDL_GetWindowSize(m_window, &w, nullptr);
    return w;
}

int SdlWindow::Height() const
{
    int h = 0;
    SDL_GetWindowSize(m_window, nullptr, &h);
    return h;
}

int SdlWindow::DrawableWidth() const
{
    int w = 0;
    SDL_GL_GetDrawableSize(m_window, &w, nullptr);
    return w;
}

int SdlWindow::DrawableHeight() const
{
    int h = 0;
    SDL_GL_GetDrawableSize(m_window, nullptr, &h);
    return h;
}

void SdlWindow::SetSize(int width, int height) { SDL_SetWindowSize(m_window, width, height); }

int SdlWindow::RefreshRate() const
{
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(m_window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

bool SdlWindow::IsHidden() const
{
    return (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void SdlWindow::DesktopSize(int& width, int& height) const
{
    width = height = 0;
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(m_window);
    if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
    // Some drivers (offscreen, dummy) know no desktop: the window is all there is.
    if (width <= 0 || height <= 0) {
        width = DrawableWidth();
        height = DrawableHeight();
    }
}

std::uint32_t SdlWindow::Id() const { return SDL_GetWindowID(m_window); }

void SdlWindow::UpdateScreen(Screen& screen)
{
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(m_window, &ww, &wh);
    SDL_GL_GetDrawableSize(m_window, &dw, &dh);

    // A requested resolution is the size the game draws at; the window keeps its own size and
    // shows the frame scaled (ScaledOutput).
    if (screen.HasRequest())
        screen.SetSize(screen.RequestedWidth(), screen.RequestedHeight());
    else
        screen.SetSize(dw, dh);

    float ddpi = 0.0f;
    int display = SDL_GetWindowDisplayIndex(m_window);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0) screen.SetDpi(ddpi);
}

void SdlWindow::SetTitle(const std::string& title) { SDL_SetWindowTitle(m_window, title.c_str()); }

void SdlWindow::Swap() { SDL_GL_SwapWindow(m_window); }

} // namespace spy
