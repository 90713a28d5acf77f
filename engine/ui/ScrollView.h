#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UIRect.h"

namespace spy {

/// How a scroll view treats content dragged past its edges.
enum class ScrollMovement { Unrestricted, Elastic, Clamped };

/// A window onto content larger than itself: dragging moves the content (its anchored
/// position, in canvas units), with inertia after the release and the content kept inside the
/// viewport's edges as movementType says.
class ScrollView : public Component {
    SPY_TYPE(ScrollView, Component)

    /// The moving content; it should be a child of the viewport.
    Handle<UIRect> content;
    /// The visible window; none means this object's own rectangle.
    Handle<UIRect> viewport;
    bool horizontal = true;
    bool vertical = true;
    ScrollMovement movementType = ScrollMovement::Elastic;
    /// Seconds an elastic pull-back takes (roughly).
    float elasticity = 0.1f;
    /// Whether the content keeps moving after a release.
    bool inertia = true;
    /// Share of the velocity kept after one second of coasting.
    float decelerationRate = 0.135f;
    /// Canvas units the content moves per wheel notch while the pointer is over the viewport;
    /// forward scrolls towards the top (or the left of a horizontal-only view). 0 ignores the wheel.
    float scrollSensitivity = 40.0f;

    /// Canvas units per second the content moves at now.
    Vec2 Velocity() const { return m_velocity; }
    void StopMovement() { m_velocity = Vec2(0.0f); }
    bool IsDragging() const { return m_dragging; }
    /// Content position as 0..1 of its free travel on each axis (0 = left / bottom).
    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 normalized);

protected:
    void OnUIDragBegin(const PointerEvent& event) override;
    void OnUIDrag(const PointerEvent& event) override;
    void OnUIDragEnd(const PointerEvent& event) override;
    void EveryFrame() override;
    void LateEveryFrame() override;

private:
    UIRect* View() const;
    /// The content's anchored-position range that keeps its rectangle over the viewport.
    bool Travel(Vec2& min, Vec2& max) const;
    float Scale() const;
    /// Keeps p inside the travel as movementType says for a move the player made.
    Vec2 Restrict(Vec2 p, Vec2 delta) const;

    Vec2 m_velocity{0.0f};
    Vec2 m_lastPosition{0.0f};
    bool m_dragging = false;
};

} // namespace spy

SPY_ENUM_NAMES(spy::ScrollMovement, "Unrestricted", "Elastic", "Clamped")
