/*
 * Breaks the children into rows by width, writes their anchors and anchored positions, then fits
 * this rectangle's height to the result. Arrange does all of it and keeps just the row count
 * between calls. It runs on enable, and registering with UILayout brings it into the layout pass.
 */
#include "engine/ui/FlowLayout.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRect.h"

namespace spy {

SPY_DEFINE_TYPE(FlowLayout)
{
    t.Field<&FlowLayout::spacing>("spacing");
    t.Field<&FlowLayout::padding>("padding");
    t.Field<&FlowLayout::centerRows>("centerRows");
    t.Field<&FlowLayout::fitContent>("fitContent");
    t.Operation<&FlowLayout::Arrange>("Arrange");
}

void FlowLayout::Arrange()
{
    UIRect* own = GetComponent<UIRect>();
    SceneObject& self = Owner();
    const float width = own ? own->Size().x : 0.0f;
    const float room = std::max(0.0f, width - 2.0f * padding);
    // Two walks over the children: the first finds where each row ends and how wide it is, the
    // second places the row's children, so that rows can be centred without any storage.
    float top = padding;
    m_rows = 0;
    std::size_t start = 0;
    const std::size_t count = self.ChildCount();
    // Both walks must skip the same children, or the measured row width would not match what is
    // placed.
    auto usable = [&](std::size_t i) -> UIRect* {
        SceneObject& child = *self.Child(i);
        if (!child.IsActiveSelf() || child.IsDestroying()) return nullptr;
        return child.GetComponent<UIRect>();
    };
    while (start < count) {
        float rowWidth = 0.0f, rowHeight = 0.0f;
        std::size_t end = start;
        bool any = false;
        for (; end < count; ++end) {
            UIRect* rect = usable(end);
            if (!rect) continue;
            const float w = rect->sizeDelta.x;
            // The first child of a row is taken even when wider than the room; otherwise the row
            // would stay empty and the walk would not advance. With room 280 and spacing 10,
            // children 100 wide reach 100, then 210, and the third would need 320, so it wraps.
            if (any && rowWidth + spacing.x + w > room) break;
            rowWidth += (any ? spacing.x : 0.0f) + w;
            rowHeight = std::max(rowHeight, rect->sizeDelta.y);
            any = true;
        }
        // Only skipped children were left, and they must not count as a row.
        if (!any) break;
        float x = padding + (centerRows ? std::max(0.0f, room - rowWidth) * 0.5f : 0.0f);
        for (std::size_t i = start; i < end; ++i) {
            UIRect* rect = usable(i);
            if (!rect) continue;
            if (rect->anchorMin != Vec2(0.0f, 1.0f) || rect->anchorMax != Vec2(0.0f, 1.0f)) {
                rect->anchorMin = rect->anchorMax = Vec2(0.0f, 1.0f);
                // A child that stretched has a new size, and so does what is below it.
                rect->ApplyLayout();
            }
            const Vec2 size = rect->sizeDelta;
            // Anchored positions count from the top-left corner with y upwards, hence the minus
            // sign. A 100 × 40 child with a centred pivot at x 10 and top 10 lands at (60, -30).
            rect->anchoredPosition = Vec2(x + rect->pivot.x * size.x, -(top + (1.0f - rect->pivot.y) * size.y));
            x += size.x + spacing.x;
        }
        top += rowHeight + spacing.y;
        ++m_rows;
        start = end;
    }
    // The last row also added spacing, which is taken off again. Padding 10, spacing 5 and two
    // rows of 40 leave top at 100 and give a height of 105.
    const float height = (m_rows > 0 ? top - spacing.y : padding) + padding;
    if (!own) return;
    // Adding the difference, instead of assigning the height, keeps the part of the size that
    // comes from the anchors.
    if (fitContent) own->sizeDelta.y += height - own->Size().y;
    own->ApplyLocalPosition();
    for (std::size_t i = 0; i < count; ++i)
        if (UIRect* rect = self.Child(i)->GetComponent<UIRect>()) rect->ApplyLocalPosition();
}

void FlowLayout::OnEnable()
{
    UILayout::Current().Add(*this);
    Arrange();
}

void FlowLayout::OnDisable()
{
    if (UILayout* layout = UILayout::Find()) layout->Remove(*this);
}

} // namespace spy
