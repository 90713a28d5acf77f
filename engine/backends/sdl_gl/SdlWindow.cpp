#include "engine/backends/sdl_gl/SdlWindow.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <SDL.h>

#include <fmt/format.h>

#include "engine/backends/sdl_gl/GlApi.h"
#include "engine/render/Screen.h"

#ifndef __EMSCRIPTEN__
// Last: it brings in Xlib, whose macros (None, Bool, Status, ...) would clash with the headers above.
#include <SDL_syswm.h>
#endif

namespace spy {

namespace {

#ifdef __EMSCRIPTEN__
// A page's canvas has no display connection to lose.
std::atomic<bool> g_windowGone{false};
void WatchX11Window(SDL_Window*) {}
#else

// The X connection's fate, written by Xlib's handlers (on the thread that made the failing X
// call, the main thread here) and read by the frame loop.
std::atomic<bool> g_windowGone{false};
::Window g_xWindow = 0;
XErrorHandler g_previousXErrorHandler = nullptr;
// The GLX extension's first error code on the window's display, or -1 without GLX.
int g_glxFirstError = -1;
// GLX's error for a drawable that is not there (third of its errors).
constexpr int kGlxBadDrawable = 2;

int OnXConnectionLost(Display*)
{
    g_windowGone = true;
    return 0;
}

// Returning (rather than exiting, as Xlib's default does) leaves the display marked dead:
// Xlib answers every later request on it at once, so the run can end as if closed.
void KeepRunningAfterConnectionLoss(Display*, void*) {}

int OnXError(Display* display, XErrorEvent* error)
{
    // Another client destroyed the window: requests on it fail from then on.
    // The server on its way down destroys the window too: the next swap on it fails in GLX.
    const bool glxGone = g_glxFirstError >= 0 && error->error_code == g_glxFirstError + kGlxBadDrawable;
    if ((error->error_code == BadWindow || error->error_code == BadDrawable || glxGone) &&
        error->resourceid == g_xWindow && g_xWindow != 0) {
        g_windowGone = true;
        return 0;
    }
    return g_previousXErrorHandler ? g_previousXErrorHandler(display, error) : 0;
}

/// On X11, turns the loss of the X connection (the server ending, the client killed) and the
/// destruction of the window by someone else (or by the server as it ends, seen by a swap) into
/// IsGone() instead of Xlib's exit(1).
void WatchX11Window(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    g_xWindow = info.info.x11.window;
    int glxOpcode = 0, glxFirstEvent = 0, glxFirstError = 0;
    g_glxFirstError =
        XQueryExtension(info.info.x11.display, "GLX", &glxOpcode, &glxFirstEvent, &glxFirstError) ? glxFirstError : -1;
    XSetIOErrorHandler(&OnXConnectionLost);
    XSetIOErrorExitHandler(info.info.x11.display, &KeepRunningAfterConnectionLoss, nullptr);
    XErrorHandler previous = XSetErrorHandler(&OnXError);
    if (previous != &OnXError) g_previousXErrorHandler = previous;
    // The window's own DestroyNotify arrives as a window-manager event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}
#endif

/// The usable area of the first display; an empty rectangle where the driver knows none.
WindowRect UsableDesktop()
{
    SDL_Rect r{};
    if (SDL_GetNumVideoDisplays() < 1 || SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0)
        if (SDL_GetDisplayBounds(0, &r) != 0) r = SDL_Rect{};
    return {r.x, r.y, std::max(r.w, 0), std::max(r.h, 0)};
}

} // namespace

WindowRect PlaceWindow(int width, int height, const WindowRect& usable)
{
    constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;
    if (width <= 0 || height <= 0) {
        width = kDefaultWidth;
        height = kDefaultHeight;
        if (usable.width > 0 && usable.height > 0) {
            // Room for the window's frame and title bar, which the usable area does not leave.
            const double fit =
                std::min({1.0, 0.9 * usable.width / kDefaultWidth, 0.9 * usable.height / kDefaultHeight});
            width = std::max(1, static_cast<int>(std::lround(kDefaultWidth * fit)));
            height = std::max(1, static_cast<int>(std::lround(kDefaultHeight * fit)));
        }
    }
    auto along = [](int start, int room, int size) {
        if (room <= 0) return start;
        return size <= room ? start + (room - size) / 2 : start;
    };
    return {along(usable.x, usable.width, width), along(usable.y, usable.height, height), width, height};
}

Result<std::unique_ptr<SdlWindow>> SdlWindow::Open(const std::string& title, int width, int height)
{
    // Mouse clicks stay mouse clicks; SdlInput reads fingers from finger events only.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return MakeError(fmt::format("Cannot start SDL video: {}", SDL_GetError()));
    std::unique_ptr<SdlWindow> w(new SdlWindow());

    SDL_GL_ResetAttributes();
    RequestGlContext(DefaultGlApi());
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    const WindowRect usable = UsableDesktop();
    const WindowRect place = PlaceWindow(width, height, usable);
    // Without a desktop to place it on, the driver puts it where it likes.
    const int x = usable.width > 0 ? place.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = usable.height > 0 ? place.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    w->m_window = SDL_CreateWindow(title.c_str(), x, y, place.width, place.height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->m_window) return MakeError(fmt::format("Cannot open a window: {}", SDL_GetError()));
    w->m_context = SDL_GL_CreateContext(w->m_window);
    if (!w->m_context)
        return MakeError(fmt::format("Cannot create an {} context: {}", GlApiName(DefaultGlApi()), SDL_GetError()));
    if (SDL_GL_MakeCurrent(w->m_window, static_cast<SDL_GLContext>(w->m_context)) != 0)
        return MakeError(fmt::format("Cannot make the OpenGL context current: {}", SDL_GetError()));

    w->m_vsync = SDL_GL_SetSwapInterval(1) == 0;
    if (!w->m_vsync) SDL_GL_SetSwapInterval(0);
    g_windowGone = false;
    WatchX11Window(w->m_window);
    return w;
}

bool SdlWindow::IsGone() const { return g_windowGone; }

bool SdlWindow::EndsRun(const SDL_Event& event) const
{
    if (event.type == SDL_QUIT) return true;
    if (event.type == SDL_WINDOWEVENT && event.window.windowID == Id() && event.window.event == SDL_WINDOWEVENT_CLOSE)
        return true;
#ifndef __EMSCRIPTEN__
    if (event.type == SDL_SYSWMEVENT && event.syswm.msg && event.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = event.syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == g_xWindow) g_windowGone = true;
    }
#endif
    return g_windowGone;
}

SdlWindow::~SdlWindow()
{
#ifndef __EMSCRIPTEN__
    g_xWindow = 0;
#endif
    // With the display gone, SDL's teardown would wait for X events that never come (the unmap
    // of the window): the window and its context are left to the end of the process.
    if (g_windowGone) return;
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

WindowRect SdlWindow::Placement() const
{
    WindowRect r;
    SDL_GetWindowPosition(m_window, &r.x, &r.y);
    SDL_GetWindowSize(m_window, &r.width, &r.height);
    return r;
}

void SdlWindow::UpdateScreen(Screen& screen)
{
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(m_window, &ww, &wh);
    SDL_GL_GetDrawableSize(m_window, &dw, &dh);

    // The window is the display the game sees: layout follows its size, upright or on its side,
    // and display tuning scales from it. A requested resolution only sizes the frame the
    // renderer draws, which is then scaled to fill the window (Screen::RenderSize), so scene
    // starts never shrink the window.
    screen.SetRequestEffect(Screen::RequestEffect::SizesRenderTarget);
    screen.SetSize(dw, dh);
    screen.SetNativeResolution(dw, dh);

    float ddpi = 0.0f;
    int display = SDL_GetWindowDisplayIndex(m_window);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0) screen.SetDpi(ddpi);
}

void SdlWindow::SetTitle(const std::string& title) { SDL_SetWindowTitle(m_window, title.c_str()); }

void SdlWindow::Swap() { SDL_GL_SwapWindow(m_window); }

} // namespace spy
