#pragma once

#include <memory>
#include <optional>

#include "engine/core/Math.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"

namespace spy {

class TextRaster;
struct TextImage;

/// The pixel size and line width at which the renderer rasterises a label's text under a canvas
/// of `scaleFactor` screen pixels per canvas unit (values of 0 or less count as 1).
struct LabelRasterSize {
    int pixelSize = 1;
    int wrapWidth = 1;
};
LabelRasterSize RasterSizeFor(const TextLabel& label, const UIRect::Rect& area, float scaleFactor);

/// The lower-left corner, in the label's local space, of a block of text `size` canvas units
/// large placed in `area` by `alignment`.
Vec2 PlaceTextBlock(const UIRect::Rect& area, Vec2 size, TextAlignment alignment);

/// Where a label's text lands when GlRenderer draws it, found the way the renderer finds it (the
/// same font, size, line breaks and alignment), without drawing: for layout checks.
class TextMeasure {
public:
    TextMeasure();
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    /// The rectangle in the label's local space (canvas units) that the letters of its text
    /// cover under a canvas of `scaleFactor`; none for an empty or blank text, a label without a
    /// UIRect, or when the font cannot open.
    std::optional<UIRect::Rect> DrawnArea(const TextLabel& label, float scaleFactor);

private:
    std::unique_ptr<TextRaster> m_raster;
    std::unique_ptr<TextImage> m_scratch;
};

} // namespace spy
