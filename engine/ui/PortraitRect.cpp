/*
 * Swaps a UIRect between its own values and the portrait fields whenever the canvas changes
 * between wide and tall. Apply captures the own values once, compares the canvas's shape with
 * m_portrait and writes just on a change. Disabling ends the registration with UILayout but leaves
 * the current rectangle in place.
 */
#include "engine/ui/PortraitRect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRect.h"

namespace spy {

SPY_DEFINE_TYPE(PortraitRect)
{
    t.Field<&PortraitRect::anchorMin>("anchorMin");
    t.Field<&PortraitRect::anchorMax>("anchorMax");
    t.Field<&PortraitRect::anchoredPosition>("anchoredPosition");
    t.Field<&PortraitRect::sizeDelta>("sizeDelta");
    t.Field<&PortraitRect::pivot>("pivot");
    t.State<&PortraitRect::m_portrait>("portrait");
    t.Operation<&PortraitRect::Apply>("Apply");
}

void PortraitRect::Apply()
{
    UIRect* rect = GetComponent<UIRect>();
    const Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    // Leaves before the capture, so a later call can still take the values once a canvas is found.
    if (!rect || !canvas || rect->IsDrivenByCanvas()) return;
    if (!m_captured) {
        m_captured = true;
        m_landscape = {rect->anchorMin, rect->anchorMax, rect->anchoredPosition, rect->sizeDelta, rect->pivot};
        m_written = rect->anchoredPosition;
    }
    const Vec2 size = canvas->CanvasSize();
    // A square canvas counts as landscape.
    const bool portrait = size.y > size.x;
    if (portrait == m_portrait) return;
    m_portrait = portrait;
    // A move by code survives the swap: landscape y -20 moved to -70 gives -50, so a portrait y of
    // -40 becomes -90, and turning back restores -70.
    const Vec2 moved = rect->anchoredPosition - m_written;
    const Values target = portrait ? Values{anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot} : m_landscape;
    rect->anchorMin = target.anchorMin;
    rect->anchorMax = target.anchorMax;
    rect->sizeDelta = target.sizeDelta;
    rect->pivot = target.pivot;
    m_written = target.anchoredPosition;
    rect->anchoredPosition = target.anchoredPosition + moved;
    rect->ApplyLayout();
}

void PortraitRect::OnEnable()
{
    UILayout::Current().Add(*this);
    Apply();
}

void PortraitRect::OnDisable()
{
    if (UILayout* layout = UILayout::Find()) layout->Remove(*this);
}

} // namespace spy
