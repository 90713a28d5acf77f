#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace spy {

/// Gives the UI element on its object another rectangle while its canvas is taller than wide (a
/// phone held upright): the fields below stand in for the UIRect's own then, and the UIRect's
/// own values, as they were when this component was first enabled, come back when the canvas is
/// wide again. The layout pass checks the canvas's shape at the start of every frame, so a window
/// turned upright lays out as a phone; enabling applies at once, so a panel never shows a frame
/// of the other layout. A move made by code (a banner making room, a drag) is kept across a
/// change of shape. Not for a canvas's own rectangle, nor for the children of a StackLayout,
/// which places them itself.
class PortraitRect : public Component {
    SPY_TYPE(PortraitRect, Component)

    /// The UIRect's fields while the canvas is taller than wide; defaults as the UIRect's.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
    Vec2 pivot{0.5f, 0.5f};

    /// Whether the portrait rectangle is the one in use.
    bool InPortrait() const { return m_portrait; }
    /// Puts the rectangle for the canvas's current shape in place now.
    void Apply();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UILayout;

    struct Values {
        Vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
    };

    bool m_captured = false;
    bool m_portrait = false;
    /// The UIRect's own values, taken when first enabled.
    Values m_landscape{};
    /// The anchored position last written, so that a move made since is carried over.
    Vec2 m_written{0.0f};
    /// Position in the layout pass's list while registered.
    std::uint32_t m_layoutIndex = 0xffffffffu;
};

} // namespace spy
