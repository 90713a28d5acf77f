#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace spy {

/// Lines up the rectangles of its object's children in rows, in child order, from the top: a
/// child that would pass this rectangle's width starts a new row, so a row of buttons that does
/// not fit a narrow screen wraps onto the next. Each child keeps its own size and is anchored at
/// this rectangle's top-left corner. Children that are inactive, being destroyed or without a
/// UIRect take no room. Arranges in the layout pass at the start of every frame and on Arrange().
class FlowLayout : public Component {
    SPY_TYPE(FlowLayout, Component)

    /// Canvas units between two children of a row (x) and between two rows (y); default 0.
    Vec2 spacing{0.0f};
    /// Canvas units between the edges and the children; default 0.
    float padding = 0.0f;
    /// Centres each row across the width, instead of starting it at the left; default true.
    bool centerRows = true;
    /// Sizes this rectangle's height to hold the rows, keeping its pivot where it is in its
    /// parent; default true.
    bool fitContent = true;

    /// Places the children now (their local positions follow at once).
    void Arrange();
    /// The number of rows, as of the last Arrange().
    int Rows() const { return m_rows; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int m_rows = 0;
};

} // namespace spy
