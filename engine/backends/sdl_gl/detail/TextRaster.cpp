/*
 * Binds the SDL_ttf functions at run time and uses them to turn a string into a tightly packed
 * RGBA8 picture. The constructor triggers the load and starts the library; m_ttfStarted records
 * the outcome, and FontFor checks it before it touches a function, so a raster whose start failed
 * still exists and answers every request with false. Rasterize takes a font from FontFor, has
 * SDL_ttf draw a surface, converts it and copies it into the caller's image. The function table is
 * shared by all rasters, while the fonts and the error flags belong to one raster.
 */
#include "engine/backends/sdl_gl/detail/TextRaster.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

#ifndef SPYGLASS_FONT_FILE
// A build can choose another font by defining the macro beforehand; FontFor opens this path.
#define SPYGLASS_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace spy {

namespace {

// One list drives both the members of TtfApi and their binding, so a function added here is
// declared and looked up together.
#define SPY_TTF_FUNCTIONS(X)                                                                                           \
    X(Init)                                                                                                            \
    X(Quit)                                                                                                            \
    X(OpenFont)                                                                                                        \
    X(CloseFont)                                                                                                       \
    X(SetFontWrappedAlign)                                                                                             \
    X(RenderUTF8_Blended_Wrapped)

/// The SDL_ttf functions the raster calls.
struct TtfApi {
// decltype does not evaluate its operand, so the types come from the header without making the
// program link to the functions.
#define SPY_TTF_MEMBER(name) decltype(&TTF_##name) name = nullptr;
    SPY_TTF_FUNCTIONS(SPY_TTF_MEMBER)
#undef SPY_TTF_MEMBER
};

/// SDL_ttf, loaded with the first raster: it and the font libraries under it are many, and
/// only commands that draw text need them. Linked in directly where there are no shared
/// libraries (the web build).
const Result<const TtfApi*>& LoadTtf()
{
    // The initialiser of a local static runs once, so a failed load is remembered as well and a
    // later raster does not try again.
    static const Result<const TtfApi*> loaded = []() -> Result<const TtfApi*> {
        static TtfApi api;
#ifdef __EMSCRIPTEN__
#define SPY_TTF_BIND(name) api.name = &TTF_##name;
        SPY_TTF_FUNCTIONS(SPY_TTF_BIND)
#else
        auto library = SharedLibrary::Open("libSDL2_ttf-2.0.so.0");
        if (!library) return library.GetError();
// Returns from the lambda at the first name the library lacks, so a success means that every
// pointer in the table is set.
#define SPY_TTF_BIND(name)                                                                                             \
    if (!library.Value().Bind(api.name, "TTF_" #name))                                                                 \
        return Error{fmt::format("cannot use {}: it has no TTF_{}", library.Value().File(), #name)};
        SPY_TTF_FUNCTIONS(SPY_TTF_BIND)
#endif
#undef SPY_TTF_BIND
        return &api;
    }();
    return loaded;
}

/// The functions; only for callers that have seen LoadTtf() succeed.
const TtfApi& Ttf() { return *LoadTtf().Value(); }

} // namespace

// Keeps the horizontal half of the label's alignment and drops the vertical one: LowerRight gives
// Right, and a value not listed, such as one of the centre column, gives Center.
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
    if (const Result<const TtfApi*>& ttf = LoadTtf(); !ttf) {
        Log::Error(fmt::format("TextRaster: cannot start SDL_ttf: {}", ttf.Message()));
        return;
    }
    // TTF_Init counts its callers, so the window's own text (if any) is not disturbed.
    if (Ttf().Init() == 0)
        m_ttfStarted = true;
    else
        Log::Error(fmt::format("TextRaster: cannot start SDL_ttf: {}", TTF_GetError()));
}

// Fonts have to be closed before Quit shuts the library down. When the load or the start failed,
// FontFor stored nothing and m_ttfStarted is false, so Ttf() is not reached without its table.
TextRaster::~TextRaster()
{
    for (auto& [size, font] : m_fonts)
        if (font) Ttf().CloseFont(static_cast<TTF_Font*>(font));
    if (m_ttfStarted) Ttf().Quit();
}

void* TextRaster::FontFor(int pixelSize)
{
    if (!m_ttfStarted) return nullptr;
    auto it = m_fonts.find(pixelSize);
    if (it != m_fonts.end()) return it->second;
    TTF_Font* font = Ttf().OpenFont(SPYGLASS_FONT_FILE, pixelSize);
    // The flag covers the whole raster, not one size: if 12 pixels fails and then 14 pixels fails,
    // one line is logged.
    if (!font && !m_reportedFont) {
        m_reportedFont = true;
        Log::Error(fmt::format("TextRaster: cannot open the font {}: {}", SPYGLASS_FONT_FILE, TTF_GetError()));
    }
    // A font that failed stays null in the table so it is not retried every frame.
    m_fonts.emplace(pixelSize, font);
    return font;
}

// `out` is written after drawing and conversion have both succeeded, so on false it keeps its
// earlier contents.
bool TextRaster::Rasterize(std::string_view text, int pixelSize, int wrapWidth, TextLineAlign align, TextImage& out)
{
    if (text.empty()) return false;
    // Clamped before the lookup, so sizes out of range share one entry: 0 opens the font at 1
    // pixel, and 600 and 900 both use 512.
    auto* font = static_cast<TTF_Font*>(FontFor(std::clamp(pixelSize, 1, 512)));
    if (!font) return false;
    // The alignment is a setting of the font, and one font serves all the texts of its size, so it
    // is set again before each drawing.
    Ttf().SetFontWrappedAlign(font, align == TextLineAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                    : align == TextLineAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                     : TTF_WRAPPED_ALIGN_RIGHT);
    // A string_view need not end in a zero byte, which the C function relies on to find the end.
    std::string zeroEnded(text);
    SDL_Color white{255, 255, 255, 255};
    // The width is unsigned there: without the max, -1 would turn into 4294967295 instead of 0.
    SDL_Surface* drawn =
        Ttf().RenderUTF8_Blended_Wrapped(font, zeroEnded.c_str(), white, static_cast<Uint32>(std::max(wrapWidth, 0)));
    if (!drawn) {
        if (!m_reportedRender) {
            m_reportedRender = true;
            Log::Error(fmt::format("TextRaster: cannot draw the text \"{}\": {}", zeroEnded, TTF_GetError()));
        }
        return false;
    }
    // RGBA32 names the byte order R, G, B, A in memory on any machine, which is the layout
    // TextImage promises whatever format SDL_ttf drew in.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(drawn);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4u);
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    const std::size_t row = static_cast<std::size_t>(out.width) * 4u;
    // Copied row by row because a surface's pitch may include padding: a picture 3 pixels wide has
    // 12 bytes of pixels per row, and with a pitch of 16 row 1 is read from offset 16 but written
    // to offset 12.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * row,
                    src + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch), row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

} // namespace spy
