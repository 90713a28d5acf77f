/*
 * Reports the SDL linked at run time, which may differ from the headers'.
 */
#include "engine/backends/sdl_gl/detail/SdlVersion.h"

#include <SDL.h>

#include <fmt/format.h>

namespace spy {

std::string SdlVersionText()
{
    SDL_version v;
    SDL_GetVersion(&v);
    return fmt::format("SDL {}.{}.{}", v.major, v.minor, v.patch);
}

} // namespace spy
