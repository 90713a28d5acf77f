/*
 * Settles which OpenGL flavour the back end runs on and checks the context it got. With
 * SPYGLASS_GLES the answer is fixed to ES at build time; otherwise libepoxy is asked about the
 * current context, so one must be current by then. RequestGlContext comes first, before the window
 * and its context are created, and the checks follow.
 */
#include "engine/backends/sdl_gl/detail/Gl.h"

#include <cstdio>
#include <cstring>

#include <SDL.h>
#include <fmt/format.h>

namespace spy {

namespace {

constexpr const char* kDesktopHeader = "#version 330 core\n";
constexpr const char* kEsHeader = "#version 300 es\n"
                                  "precision highp float;\n"
                                  "precision highp int;\n"
                                  "precision highp sampler2D;\n"
                                  "precision highp sampler2DArray;\n"
                                  "precision highp sampler2DShadow;\n";

/// Major × 10 + minor of the current context, read from its version string ("OpenGL ES 3.0
/// WebGL 2.0", "4.6 (Core Profile) Mesa"); 0 when there is none.
int VersionOfCurrentContext()
{
#if defined(SPYGLASS_GLES)
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!text) return 0;
    // Skips to the first digit, so "OpenGL ES 3.0 WebGL 2.0" is read as 3.0 and gives 30.
    const char* digits = std::strpbrk(text, "0123456789");
    int major = 0, minor = 0;
    if (!digits || std::sscanf(digits, "%d.%d", &major, &minor) != 2) return 0;
    return major * 10 + minor;
#else
    return epoxy_gl_version();
#endif
}

} // namespace

GlApi DefaultGlApi()
{
#if defined(SPYGLASS_GLES)
    return GlApi::Es;
#else
    return GlApi::Desktop;
#endif
}

// Only sets SDL attributes, which take effect for a window and context created later.
void RequestGlContext(GlApi api)
{
    if (api == GlApi::Es) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
}

const char* GlApiName(GlApi api) { return api == GlApi::Es ? "OpenGL ES 3.0" : "OpenGL 3.3 core"; }

GlApi CurrentGlApi()
{
#if defined(SPYGLASS_GLES)
    return GlApi::Es;
#else
    return epoxy_is_desktop_gl() ? GlApi::Desktop : GlApi::Es;
#endif
}

bool CurrentGlContextIsUsable(std::string& found)
{
    const int version = VersionOfCurrentContext();
    const GlApi api = CurrentGlApi();
    // A version of 0, meaning none was read, fails both limits. `found` is written only on
    // failure; 31 on desktop becomes "OpenGL 3.1".
    if (version >= (api == GlApi::Es ? 30 : 33)) return true;
    found = fmt::format("{} {}.{}", api == GlApi::Es ? "OpenGL ES" : "OpenGL", version / 10, version % 10);
    return false;
}

const char* GlShaderHeader() { return CurrentGlApi() == GlApi::Es ? kEsHeader : kDesktopHeader; }

} // namespace spy
