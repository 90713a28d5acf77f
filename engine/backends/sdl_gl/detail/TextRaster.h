#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "engine/ui/TextLabel.h"

namespace spy {

/// How the lines of a wrapped text line up with each other.
enum class TextLineAlign { Left, Center, Right };

/// The line alignment that goes with a label's alignment in its rectangle.
TextLineAlign LineAlignOf(TextAlignment alignment);

/// White text with its coverage in alpha, RGBA8, rows from the top down.
struct TextImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// Turns UTF-8 text into pictures with SDL2_ttf and the bundled DejaVu Sans (Latin, Cyrillic
/// and more). Fonts open once per pixel size and stay open while the raster lives.
class TextRaster {
public:
    TextRaster();
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    /// Rasterises `text` at `pixelSize` pixels (clamped to 1..512), breaking lines at newlines
    /// and at word boundaries past `wrapWidth` pixels (0: at newlines only). False, with one
    /// logged error per problem, when the font cannot open or the text cannot be drawn; empty
    /// text gives false without a message.
    bool Rasterize(std::string_view text, int pixelSize, int wrapWidth, TextLineAlign align, TextImage& out);

private:
    void* FontFor(int pixelSize);

    bool m_ttfStarted = false;
    bool m_reportedFont = false;
    bool m_reportedRender = false;
    std::map<int, void*> m_fonts;
};

} // namespace spy
