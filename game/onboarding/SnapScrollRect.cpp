/*
 * Moves a row of items with the pointer and, on release, glides it to a resting position one item
 * away at most. Start counts and measures the items and opens the drag handlers through m_started.
 * The handlers shift the row and sum the movement, the drag's end turns that sum into a new
 * currentIndex, and SmoothMove animates the row there. While isSnapping is set the handlers ignore
 * the pointer, so a drag and a glide do not both move the row.
 */
#include "game/onboarding/SnapScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/ui/PointerEvent.h"

SPY_DEFINE_TYPE(SnapScrollRect)
{
    t.Field<&SnapScrollRect::scrollRect>("scrollRect");
    t.Field<&SnapScrollRect::content>("content");
    t.Field<&SnapScrollRect::canvas>("canvas");
    t.Field<&SnapScrollRect::stepOffset>("stepOffset");
    t.Field<&SnapScrollRect::overshootFactor>("overshootFactor");
    t.Field<&SnapScrollRect::returnSpeedMultiplier>("returnSpeedMultiplier");
    t.State<&SnapScrollRect::itemWidth>("itemWidth");
    t.State<&SnapScrollRect::totalItems>("totalItems");
    t.State<&SnapScrollRect::currentIndex>("currentIndex");
    t.State<&SnapScrollRect::isSnapping>("isSnapping");
    t.State<&SnapScrollRect::dragDelta>("dragDelta");
}

namespace {
// Eases in and out: the slope is 0 at t = 0 and t = 1, and t = 0.25 gives 0.15625.
float SmoothStep(float t) { return 3.0f * t * t - 2.0f * t * t * t; }
} // namespace

void SnapScrollRect::OnStart()
{
    spy::UIRect* row = content.Get();
    totalItems = row ? static_cast<std::int32_t>(std::min<std::size_t>(row->Owner().ChildCount(), INT32_MAX)) : 0;
    // Without items m_started stays false, which keeps all three drag handlers idle.
    if (totalItems == 0) return;
    spy::UIRect* first = row->Owner().Child(0)->GetComponent<spy::UIRect>();
    itemWidth = first ? first->Size().x : 0.0f;
    if (stepOffset <= 0.0f) stepOffset = itemWidth;
    if (spy::ScrollView* view = scrollRect.Get()) view->inertia = false;
    if (!canvas) canvas = Owner().GetComponentInParent<spy::Canvas>();
    m_started = true;
}

float SnapScrollRect::ScaleFactor() const
{
    const spy::Canvas* c = canvas.Get();
    const float scale = c ? c->ScaleFactor() : 1.0f;
    // The result is used as a divisor, so a scale of 0 or less is replaced by 1.
    return scale > 0.0f ? scale : 1.0f;
}

void SnapScrollRect::SetContentX(float x)
{
    if (spy::UIRect* row = content.Get()) row->SetAnchoredPosition(spy::Vec2(x, row->anchoredPosition.y));
}

void SnapScrollRect::OnUIDragBegin(const spy::PointerEvent& event)
{
    // Until start has found the items there is nothing to snap to.
    if (isSnapping || !m_started) return;
    lastPointerPosition = event.position;
    dragDelta = spy::Vec2(0.0f);
}

void SnapScrollRect::OnUIDrag(const spy::PointerEvent& event)
{
    if (isSnapping || !m_started) return;
    const spy::Vec2 delta = event.position - lastPointerPosition;
    // Pixels become canvas units here: 30 pixels at a scale of 2 move the row by 15.
    if (spy::UIRect* row = content.Get()) SetContentX(row->anchoredPosition.x + delta.x / ScaleFactor());
    lastPointerPosition = event.position;
    // The sum stays in pixels, so the threshold at release does not depend on the canvas scale.
    dragDelta += delta;
}

void SnapScrollRect::OnUIDragEnd(const spy::PointerEvent& event)
{
    if (isSnapping || !m_started) return;
    spy::UIRect* row = content.Get();
    if (!row) return;
    std::int32_t index = currentIndex;
    // A sum of -80 steps to the next item and +80 to the previous one, while anything from -50 to
    // 50 keeps the current one. A longer drag still moves one step.
    if (std::abs(dragDelta.x) > 50.0f) index = dragDelta.x < 0.0f ? currentIndex + 1 : currentIndex - 1;
    // Dragging right on item 0 gives -1, which is clamped to 0, so the row returns to its resting
    // place.
    currentIndex = std::clamp(index, 0, std::max(totalItems - 1, 0));
    StartRoutine(SmoothMove(row->anchoredPosition.x, -static_cast<float>(currentIndex) * stepOffset));
}

spy::FrameRoutine SnapScrollRect::SmoothMove(float fromX, float toX)
{
    isSnapping = true;
    const float duration = SnapDuration;
    const float side = toX > fromX ? 1.0f : -1.0f;
    // Going from 0 to -300 with items 300 wide and a factor of 0.1, side is -1 and the row first
    // runs to -330.
    const float overshoot = toX + side * itemWidth * overshootFactor;
    float elapsed = 0.0f;
    while (elapsed < duration) {
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        SetContentX(fromX + SmoothStep(t) * (overshoot - fromX));
        elapsed += spy::Time().DeltaTime();
        co_await spy::NextFrame{};
    }
    elapsed = 0.0f;
    // A multiplier of 0 or less would make the spring-back endless; it is immediate instead.
    const float returnDuration = returnSpeedMultiplier > 0.0f ? duration / returnSpeedMultiplier : 0.0f;
    // With the default multiplier of 1.5 the spring-back takes 0.2 / 1.5, about 0.13 seconds.
    while (elapsed < returnDuration) {
        const float t = std::clamp(elapsed / returnDuration, 0.0f, 1.0f);
        SetContentX(overshoot + SmoothStep(t) * (toX - overshoot));
        elapsed += spy::Time().DeltaTime();
        co_await spy::NextFrame{};
    }
    // Both loops stop before t reaches 1, so the exact resting position is set here.
    SetContentX(toX);
    isSnapping = false;
}
