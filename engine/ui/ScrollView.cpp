/*
 * Scrolls a content rectangle behind a viewport by drag, wheel and coasting. The drag hooks and
 * EveryFrame turn pointer pixels or wheel notches into a canvas-unit delta, pass it through
 * Restrict and write the content's anchored position. While no drag is held, LateEveryFrame spends
 * the velocity the last drag left and brings the content back into the range Travel computes.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvent.h"

namespace spy {

SPY_DEFINE_TYPE(ScrollView)
{
    t.Field<&ScrollView::content>("content");
    t.Field<&ScrollView::viewport>("viewport");
    t.Field<&ScrollView::horizontal>("horizontal");
    t.Field<&ScrollView::vertical>("vertical");
    t.Field<&ScrollView::movementType>("movementType");
    t.Field<&ScrollView::elasticity>("elasticity");
    t.Field<&ScrollView::inertia>("inertia");
    t.Field<&ScrollView::decelerationRate>("decelerationRate");
    t.Field<&ScrollView::scrollSensitivity>("scrollSensitivity");
    t.Operation<&ScrollView::StopMovement>("StopMovement");
}

// Still null when the object has no UIRect either, so callers check.
UIRect* ScrollView::View() const
{
    if (UIRect* v = viewport.Get()) return v;
    return GetComponent<UIRect>();
}

float ScrollView::Scale() const
{
    // Falling back to 1 keeps the division in OnUIDrag valid without a canvas or with a zero
    // factor.
    Canvas* canvas = FindCanvas(Owner());
    float s = canvas ? canvas->ScaleFactor() : 1.0f;
    return s > 0.0f ? s : 1.0f;
}

bool ScrollView::Travel(Vec2& min, Vec2& max) const
{
    UIRect* c = content.Get();
    UIRect* v = View();
    if (!c || !v) return false;
    // Both rectangles in the viewport's space: the content's local rectangle sits at its
    // local position, which moves one for one with its anchored position.
    UIRect::Rect view = v->LocalRect();
    UIRect::Rect own = c->LocalRect();
    // Taking the anchored position out leaves the part scrolling does not change, so the bounds
    // below are absolute anchored positions.
    Vec2 offset = Vec2(c->Owner().LocalPosition()) - c->anchoredPosition;
    for (int i = 0; i < 2; ++i) {
        // At lo the right or top edges meet, at hi the left or bottom ones. A view of 0..100 over
        // content of 0..300 with no offset gives -200..0.
        float lo = view.max[i] - (own.max[i] + offset[i]);
        float hi = view.min[i] - (own.min[i] + offset[i]);
        // Content smaller than the view does not move: it rests at the view's left or top edge.
        if (lo > hi) lo = hi = (i == 0 ? hi : lo);
        min[i] = lo;
        max[i] = hi;
    }
    return true;
}

Vec2 ScrollView::NormalizedPosition() const
{
    Vec2 lo, hi;
    UIRect* c = content.Get();
    if (!c || !Travel(lo, hi)) return Vec2(0.0f);
    Vec2 out(0.0f);
    // The content moves opposite to the view, so hi maps to 0: in -200..0, a position of -50 gives
    // 1 - 150/200 = 0.25.
    for (int i = 0; i < 2; ++i)
        out[i] = hi[i] > lo[i] ? 1.0f - (c->anchoredPosition[i] - lo[i]) / (hi[i] - lo[i]) : 0.0f;
    return out;
}

void ScrollView::SetNormalizedPosition(Vec2 normalized)
{
    Vec2 lo, hi;
    UIRect* c = content.Get();
    if (!c || !Travel(lo, hi)) return;
    Vec2 p = c->anchoredPosition;
    for (int i = 0; i < 2; ++i) p[i] = lo[i] + (1.0f - std::clamp(normalized[i], 0.0f, 1.0f)) * (hi[i] - lo[i]);
    c->SetAnchoredPosition(p);
    // Leftover velocity would carry the content off the requested place.
    m_velocity = Vec2(0.0f);
}

void ScrollView::OnUIDragBegin(const PointerEvent& event)
{
    m_dragging = true;
    m_velocity = Vec2(0.0f);
    // Deltas count from here, so the distance covered before the drag began causes no jump.
    m_lastPosition = event.position;
}

void ScrollView::OnUIDrag(const PointerEvent& event)
{
    UIRect* c = content.Get();
    if (!c || !m_dragging) return;
    Vec2 delta = (event.position - m_lastPosition) / Scale();
    m_lastPosition = event.position;
    if (!horizontal) delta.x = 0.0f;
    if (!vertical) delta.y = 0.0f;
    Vec2 p = Restrict(c->anchoredPosition + delta, delta);
    float dt = Time().UnscaledDeltaTime();
    // Taken from the restricted move, so coasting starts at the pace the content really had.
    if (dt > 0.0f) m_velocity = (p - c->anchoredPosition) / dt;
    c->SetAnchoredPosition(p);
}

// p already includes delta, which the elastic branch needs separately: at -4 with an upper bound
// of 0, a delta of 10 would reach 6, so the step is halved and gives 1.
Vec2 ScrollView::Restrict(Vec2 p, Vec2 delta) const
{
    UIRect* c = content.Get();
    Vec2 lo, hi;
    if (!c || movementType == ScrollMovement::Unrestricted || !Travel(lo, hi)) return p;
    for (int i = 0; i < 2; ++i) {
        if (movementType == ScrollMovement::Clamped) {
            p[i] = std::clamp(p[i], lo[i], hi[i]);
        } else if (p[i] < lo[i] || p[i] > hi[i]) {
            // Past an edge the content follows the finger at half the pace.
            p[i] = c->anchoredPosition[i] + delta[i] * 0.5f;
        }
    }
    return p;
}

void ScrollView::OnUIDragEnd(const PointerEvent& event) { m_dragging = false; }

void ScrollView::EveryFrame()
{
    const InputState& input = InputState::Current();
    const float notches = input.Axis("Mouse ScrollWheel") / InputState::kScrollPerNotch;
    if (notches == 0.0f || scrollSensitivity == 0.0f || m_dragging) return;
    UIRect* c = content.Get();
    UIRect* v = View();
    if (!c || !v) return;
    const Canvas* canvas = FindCanvas(Owner());
    if (!v->ContainsScreenPoint(input.MousePosition(), canvas ? canvas->EventCamera() : nullptr)) return;
    // Forward shows what lies above (the content moves down); in a view that only scrolls
    // sideways it shows what lies to the left.
    Vec2 delta(0.0f);
    if (vertical)
        delta.y = -notches * scrollSensitivity;
    else if (horizontal)
        delta.x = notches * scrollSensitivity;
    m_velocity = Vec2(0.0f);
    c->SetAnchoredPosition(Restrict(c->anchoredPosition + delta, delta));
}

void ScrollView::LateEveryFrame()
{
    UIRect* c = content.Get();
    if (!c || m_dragging) return;
    const float dt = Time().UnscaledDeltaTime();
    if (dt <= 0.0f) return;
    Vec2 p = c->anchoredPosition;
    if (inertia) {
        p += m_velocity * dt;
        // The power of dt makes the decay independent of frame rate: at 0.135, 1000 units per
        // second become 135 after one second.
        m_velocity *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
        if (glm::length(m_velocity) < 1.0f) m_velocity = Vec2(0.0f);
    } else {
        m_velocity = Vec2(0.0f);
    }
    Vec2 lo, hi;
    if (movementType != ScrollMovement::Unrestricted && Travel(lo, hi)) {
        for (int i = 0; i < 2; ++i) {
            float target = std::clamp(p[i], lo[i], hi[i]);
            if (target == p[i]) continue;
            if (movementType == ScrollMovement::Clamped || elasticity <= 0.0f) {
                p[i] = target;
            } else {
                // Closes a share of the gap that grows with dt: with elasticity 0.1, a total of
                // 0.1 seconds covers 1 - e^-3, about 95%.
                float k = 1.0f - std::exp(-dt / elasticity * 3.0f);
                p[i] += (target - p[i]) * k;
                // The exponential approach only nears its target, so the last bit is snapped.
                if (std::abs(target - p[i]) < 0.01f) p[i] = target;
            }
            // Velocity kept here would push the content out again next frame.
            m_velocity[i] = 0.0f;
        }
    }
    if (p != c->anchoredPosition) c->SetAnchoredPosition(p);
}

} // namespace spy
