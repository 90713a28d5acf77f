#include "engine/ui/StackLayout.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRect.h"

namespace spy {

SPY_DEFINE_TYPE(StackLayout)
{
    t.EditModeHooks();
    t.Field<&StackLayout::axis>("axis");
    t.Field<&StackLayout::spacing>("spacing");
    t.Field<&StackLayout::padding>("padding");
    t.Field<&StackLayout::fitContent>("fitContent");
    t.Operation<&StackLayout::Arrange>("Arrange");
}

void StackLayout::Arrange()
{
    const bool horizontal = axis == StackAxis::Horizontal;
    const int along = horizontal ? 0 : 1;
    float cursor = padding;
    bool any = false;
    SceneObject& self = Owner();
    for (std::size_t i = 0; i < self.ChildCount(); ++i) {
        SceneObject& child = *self.Child(i);
        UIRect* rect = child.GetComponent<UIRect>();
        if (!rect || !child.IsActiveSelf() || child.IsDestroying()) continue;
        if (any) cursor += spacing;
        any = true;
        // At the start edge the child's length along the axis is its sizeDelta alone.
        float start = horizontal ? 0.0f : 1.0f;
        if (rect->anchorMin[along] != start || rect->anchorMax[along] != start) {
            rect->anchorMin[along] = start;
            rect->anchorMax[along] = start;
            // A child that stretched along the axis has a new size, and so does what is below it.
            rect->ApplyLayout();
        }
        float length = rect->sizeDelta[along];
        if (horizontal)
            rect->anchoredPosition.x = cursor + rect->pivot.x * length;
        else
            rect->anchoredPosition.y = -(cursor + (1.0f - rect->pivot.y) * length);
        cursor += length;
    }
    m_length = cursor + padding;
    UIRect* own = GetComponent<UIRect>();
    if (!own) return;
    if (fitContent) own->sizeDelta[along] += m_length - own->Size()[along];
    own->ApplyLocalPosition();
    // The children's sizes are settled, so what lies below them keeps its local positions.
    for (std::size_t i = 0; i < self.ChildCount(); ++i)
        if (UIRect* rect = self.Child(i)->GetComponent<UIRect>()) rect->ApplyLocalPosition();
}

void StackLayout::OnEnable()
{
    UILayout::Current().Add(*this);
    Arrange();
}

void StackLayout::OnDisable()
{
    if (UILayout* layout = UILayout::Find()) layout->Remove(*this);
}

} // namespace spy
