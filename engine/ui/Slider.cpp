/*
 * Keeps a number within a range and mirrors it in the anchors of a fill and a handle. Pointer
 * hooks go through SetFromPointer, SetNormalizedValue and SetValue, where the value is cleaned,
 * stored, shown and then reported. SetValueWithoutNotify takes the same path without the report.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UIRect.h"

namespace spy {

SPY_DEFINE_TYPE(Slider)
{
    t.EditModeHooks();
    t.Field<&Slider::minValue>("minValue");
    t.Field<&Slider::maxValue>("maxValue");
    t.Field<&Slider::wholeNumbers>("wholeNumbers");
    t.Field<&Slider::value>("value");
    t.Field<&Slider::interactable>("interactable");
    t.Field<&Slider::onValueChanged>("onValueChanged");
    t.Field<&Slider::fillRect>("fillRect");
    t.Field<&Slider::handleRect>("handleRect");
    t.Operation<&Slider::SetValue>("SetValue");
    t.Operation<&Slider::SetNormalizedValue>("SetNormalizedValue");
}

float Slider::Clean(float v) const
{
    // A range given the wrong way round is taken in order.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // Must precede the clamp, which would let NaN through. Infinities land on the lower bound too.
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float newValue)
{
    value = Clean(newValue);
    ShowValue();
}

void Slider::SetValue(float newValue)
{
    float v = Clean(newValue);
    // Compares the cleaned value, so dragging within one whole-number step reports nothing.
    if (v == value) return;
    value = v;
    ShowValue();
    // Comes last, so listeners find the value and the rectangles already updated.
    onValueChanged.Invoke(value);
}

void Slider::ShowValue()
{
    float at = NormalizedValue();
    if (UIRect* fill = fillRect.Get()) fill->SetAnchors(Vec2(0.0f, fill->anchorMin.y), Vec2(at, fill->anchorMax.y));
    if (UIRect* handle = handleRect.Get())
        handle->SetAnchors(Vec2(at, handle->anchorMin.y), Vec2(at, handle->anchorMax.y));
}

void Slider::OnEnable() { ShowValue(); }

float Slider::NormalizedValue() const
{
    float span = maxValue - minValue;
    // A reversed range works as well: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
    return span == 0.0f ? 0.0f : std::clamp((value - minValue) / span, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized)
{
    SetValue(minValue + (maxValue - minValue) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::SetFromPointer(const PointerEvent& event)
{
    if (!interactable) return;
    UIRect* rect = GetComponent<UIRect>();
    if (!rect) return;
    Canvas* canvas = FindCanvas(Owner());
    Vec2 local;
    if (!ScreenPointToLocalPointInRectangle(*rect, event.position, canvas ? canvas->EventCamera() : nullptr, local))
        return;
    UIRect::Rect r = rect->LocalRect();
    float width = r.max.x - r.min.x;
    if (width <= 0.0f) return;
    // With a rectangle from -100 to 100, a local x of 50 gives 150 / 200 = 0.75. Positions past
    // the ends are clamped by the callee.
    SetNormalizedValue((local.x - r.min.x) / width);
}

void Slider::OnUIClick(const PointerEvent& event) { SetFromPointer(event); }
void Slider::OnUIDragBegin(const PointerEvent& event) { SetFromPointer(event); }
void Slider::OnUIDrag(const PointerEvent& event) { SetFromPointer(event); }

} // namespace spy
