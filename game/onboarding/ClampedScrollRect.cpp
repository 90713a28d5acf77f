/*
 * Works out scroll limits from the sizes of the list and its viewport, then corrects the list's
 * vertical position at the end of a drag, on a frame with wheel input and when limits are set.
 */
#include "game/onboarding/ClampedScrollRect.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/InputState.h"

SPY_DEFINE_TYPE(ClampedScrollRect)
{
    t.Field<&ClampedScrollRect::scrollRect>("scrollRect");
    t.Field<&ClampedScrollRect::content>("content");
    t.State<&ClampedScrollRect::minY>("minY");
    t.State<&ClampedScrollRect::maxY>("maxY");
    t.Operation<&ClampedScrollRect::SetLimits>("SetLimits");
    t.Operation<&ClampedScrollRect::ClampContentPosition>("ClampContentPosition");
}

void ClampedScrollRect::OnStart()
{
    spy::ScrollView* view = scrollRect.Get();
    // Two zero limits count as not set, so limits given earlier through SetLimits survive the
    // start.
    if (minY == 0.0f && maxY == 0.0f) {
        spy::UIRect* list = content.Get();
        spy::UIRect* viewport = view ? view->viewport.Get() : nullptr;
        if (view && !viewport) viewport = view->GetComponent<spy::UIRect>();
        // A viewport 600 high with a list 1000 high gives -400; a list 500 high would give 100,
        // which min turns into 0.
        if (list && viewport) minY = std::min(0.0f, viewport->Size().y - list->Size().y);
        maxY = 0.0f;
    }
    // With inertia the list could glide on after the clamp in OnUIDragEnd and leave the limits
    // again.
    if (view) view->inertia = false;
}

void ClampedScrollRect::OnUIDragEnd(const spy::PointerEvent& event) { ClampContentPosition(); }

void ClampedScrollRect::LateEveryFrame()
{
    // The scroll view moves the list by the wheel in its every-frame hook, before this.
    if (spy::InputState::Current().Axis("Mouse ScrollWheel") != 0.0f) ClampContentPosition();
}

void ClampedScrollRect::ClampContentPosition()
{
    spy::UIRect* list = content.Get();
    if (!list) return;
    // Limits given the wrong way round are taken in order rather than handed to std::clamp.
    const float lo = std::min(minY, maxY), hi = std::max(minY, maxY);
    const float y = std::clamp(list->anchoredPosition.y, lo, hi);
    if (y != list->anchoredPosition.y) list->SetAnchoredPosition(spy::Vec2(list->anchoredPosition.x, y));
}

void ClampedScrollRect::SetLimits(float newMinY, float newMaxY)
{
    minY = newMinY;
    maxY = newMaxY;
    ClampContentPosition();
}
