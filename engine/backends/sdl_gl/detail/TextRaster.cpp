#include "engine/backends/sdl_gl/detail/TextRaster.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include "engine/core/Log.h"

#ifndef SPYGLASS_FONT_FILE
#define SPYGLASS_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace spy {

TextLineAlign LineAlignOf(TextAlignment a)
{
    switch (a) {
    case TextAlignment::UpperLeft:
    case TextAlignment::MiddleLeft:
    case TextAlignment::LowerLeft: return TextLineAlign::Left;
    case TextAlignment::UpperRight:
    case TextAlignment::MiddleRight:
    case TextAlignment::LowerRight: return TextLineAlign::Right;
    default: return TextLineAlign::Center;
    }
}

TextRaster::TextRaster()
{
    // TTF_Init counts its callers, so the window's own text (if any) is not disturbed.
    if (TTF_Init() == 0)
        m_ttfStarted = true;
    else
        Log::Error(fmt::format("TextRaster: cannot start SDL_ttf: {}", TTF_GetError()));
}

TextRaster::~TextRaster()
{
    for (auto& [size, font] : m_fonts)
        if (font) TTF_CloseFont(static_cast<TTF_Font*>(font));
    if (m_ttfStarted) TTF_Quit();
}

void* TextRaster::FontFor(int pixelSize)
{
    if (!m_ttfStarted) return nullptr;
    auto it = m_fonts.find(pixelSize);
    if (it != m_fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(SPYGLASS_FONT_FILE, pixelSize);
    if (!font && !m_reportedFont) {
        m_reportedFont = true;
        Log::Error(fmt::format("TextRaster: cannot open the font {}: {}", SPYGLASS_FONT_FILE, TTF_GetError()));
    }
    // A font that failed stays null in the table so it is not retried every frame.
    m_fonts.emplace(pixelSize, font);
    return font;
}

bool TextRaster::Rasterize(std::string_view text, int pixelSize, int wrapWidth, TextLineAlign align, TextImage& out)
{
    if (text.empty()) return false;
    auto* font = static_cast<TTF_Font*>(FontFor(std::clamp(pixelSize, 1, 512)));
    if (!font) return false;
    TTF_SetFontWrappedAlign(font, align == TextLineAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == TextLineAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                   : TTF_WRAPPED_ALIGN_RIGHT);
    std::string zeroEnded(text);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* drawn =
        TTF_RenderUTF8_Blended_Wrapped(font, zeroEnded.c_str(), white, static_cast<Uint32>(std::max(wrapWidth, 0)));
    if (!drawn) {
        if (!m_reportedRender) {
            m_reportedRender = true;
            Log::Error(fmt::format("TextRaster: cannot draw the text \"{}\": {}", zeroEnded, TTF_GetError()));
        }
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(drawn);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4u);
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    const std::size_t row = static_cast<std::size_t>(out.width) * 4u;
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * row,
                    src + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch), row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

} // namespace spy
