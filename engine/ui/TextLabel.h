#pragma once

#include <cstdint>
#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/ui/UIGraphic.h"

namespace spy {

/// Where text sits in its rectangle.
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A line (or lines) of text in its UIRect.
class TextLabel : public UIGraphic {
    SPY_TYPE(TextLabel, UIGraphic)

    /// UTF-8; write it through SetText so that renderers notice.
    std::string text;
    /// Height in canvas units; default 14.
    int fontSize = 14;
    /// Default MiddleCenter.
    TextAlignment alignment = TextAlignment::MiddleCenter;

    /// The text as it is now.
    const std::string& Text() const { return text; }
    /// Changes the text; bumps Version() when it differs.
    void SetText(std::string value);
    /// Increases with every text change made through SetText or MarkChanged, so renderers can cache.
    std::uint32_t Version() const { return m_version; }
    /// Bumps Version() after writing the fields directly.
    void MarkChanged() { ++m_version; }

private:
    std::uint32_t m_version = 0;
};

} // namespace spy

SPY_ENUM_NAMES(spy::TextAlignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
               "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
