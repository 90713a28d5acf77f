/*
 * Finds the rectangle a label's letters cover by rasterising the text and scanning the picture for
 * visible pixels. RasterSizeFor turns canvas units into pixels, PlaceTextBlock anchors the picture
 * in the label's area, and DrawnArea divides by the scale to return to canvas units. Each
 * measurement overwrites the same scratch image.
 */
#include "engine/backends/sdl_gl/TextMeasure.h"

#include <algorithm>
#include <cmath>

#include "engine/backends/sdl_gl/detail/TextRaster.h"

namespace spy {

LabelRasterSize RasterSizeFor(const TextLabel& label, const UIRect::Rect& area, float scaleFactor)
{
    const float scale = scaleFactor > 0.0f ? scaleFactor : 1.0f;
    LabelRasterSize size;
    // Font size 14 at scale 1.5 gives 21 pixels; the result is held within 1 to 512.
    size.pixelSize = std::clamp(static_cast<int>(std::lround(static_cast<float>(label.fontSize) * scale)), 1, 512);
    size.wrapWidth = std::max(1, static_cast<int>(std::floor(area.Size().x * scale + 0.5f)));
    return size;
}

Vec2 PlaceTextBlock(const UIRect::Rect& area, Vec2 size, TextAlignment alignment)
{
    // Relies on the enum counting row by row from the top left: value 5 gives column 2, row 1, so
    // right-aligned and vertically centred.
    const int a = static_cast<int>(alignment);
    const int column = a % 3, row = a / 3;
    Vec2 lo;
    lo.x = column == 0 ? area.min.x : column == 1 ? area.Center().x - size.x * 0.5f : area.max.x - size.x;
    lo.y = row == 0 ? area.max.y - size.y : row == 1 ? area.Center().y - size.y * 0.5f : area.min.y;
    return lo;
}

TextMeasure::TextMeasure() : m_raster(std::make_unique<TextRaster>()), m_scratch(std::make_unique<TextImage>()) {}

TextMeasure::~TextMeasure() = default;

std::optional<UIRect::Rect> TextMeasure::DrawnArea(const TextLabel& label, float scaleFactor)
{
    const UIRect* rect = label.GetComponent<UIRect>();
    if (!rect || label.text.empty()) return std::nullopt;
    const UIRect::Rect area = rect->LocalRect();
    const LabelRasterSize raster = RasterSizeFor(label, area, scaleFactor);
    if (!m_raster->Rasterize(label.text, raster.pixelSize, raster.wrapWidth, LineAlignOf(label.alignment), *m_scratch))
        return std::nullopt;
    // Must match the fallback in RasterSizeFor, or pixels would convert back at another scale than
    // they were drawn at.
    const float scale = scaleFactor > 0.0f ? scaleFactor : 1.0f;
    const TextImage& image = *m_scratch;
    const Vec2 size = Vec2(static_cast<float>(image.width), static_cast<float>(image.height)) / scale;
    const Vec2 lo = PlaceTextBlock(area, size, label.alignment);
    // The letters themselves: the picture is as wide as the line width and as high as its lines.
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    // Alpha of 24 or less counts as blank, so faint edge pixels do not widen the box.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                            static_cast<std::size_t>(x)) *
                               4u +
                           3u] > 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return std::nullopt;
    // Rows run from the top down; the label's space has y up.
    UIRect::Rect drawn;
    // In a picture 20 rows high with letters in rows 3 to 14, the box spans 5 to 17 pixels from
    // the bottom, 12 rows in all.
    drawn.min = lo + Vec2(static_cast<float>(x0), static_cast<float>(image.height - 1 - y1)) / scale;
    drawn.max = lo + Vec2(static_cast<float>(x1 + 1), static_cast<float>(image.height - y0)) / scale;
    return drawn;
}

} // namespace spy
