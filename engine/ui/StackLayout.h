#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace spy {

/// The direction a StackLayout lines its children up in.
enum class StackAxis {
    /// Left to right.
    Horizontal,
    /// Top to bottom.
    Vertical,
};

/// Lines up the rectangles of its object's children one after another along an axis, in child
/// order: each child is anchored at the start edge (left, or top) of this rectangle and placed
/// after the one before it. Children that are inactive, being destroyed or without a UIRect
/// take no room. Across the axis a child keeps its own anchors and position. Arranges in the
/// layout pass at the start of every frame and on Arrange().
class StackLayout : public Component {
    SPY_TYPE(StackLayout, Component)

    /// Default Horizontal.
    StackAxis axis = StackAxis::Horizontal;
    /// Canvas units between two children; default 0.
    float spacing = 0.0f;
    /// Canvas units before the first child and after the last; default 0.
    float padding = 0.0f;
    /// Sizes this rectangle along the axis to hold the children, keeping its pivot where it is
    /// in its parent; default true.
    bool fitContent = true;

    /// Places the children now (their local positions follow at once).
    void Arrange();
    /// The length along the axis the children and the padding take, as of the last Arrange().
    float ContentLength() const { return m_length; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_length = 0.0f;
};

} // namespace spy

SPY_ENUM_NAMES(spy::StackAxis, "Horizontal", "Vertical")
