/*
 * Turns the primary pointer's state into click and drag hooks on scene objects. Each PointerPhase
 * ray casts through the current event system; Press fixes the click and drag targets when the
 * pointer goes down, and later frames deliver to those targets until the release. FindUIHandler
 * picks a target by walking up the parents, and DeliverUIHook calls its components. Targets are
 * held as handles and fetched again before each delivery, since a hook may destroy them.
 */
#include "engine/ui/UIInput.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UILayout.h"

namespace spy {
namespace {

// HookBit values are bit positions, not masks: position 3 becomes 8.
constexpr std::uint32_t Bit(HookBit hook) { return 1u << static_cast<std::uint32_t>(hook); }
constexpr std::uint32_t kClickHooks = Bit(HookBit::UIClick);
// Overriding any one of the three makes an object a drag target.
constexpr std::uint32_t kDragHooks = Bit(HookBit::UIDragBegin) | Bit(HookBit::UIDrag) | Bit(HookBit::UIDragEnd);

bool Receives(const Component& c) { return c.IsActiveAndEnabled() && !c.IsDestroying(); }

/// The touch driving the primary pointer, or -1 for the mouse.
int PressingPointerId(const InputState& input) { return input.PrimaryTouchId(); }

} // namespace

UIInput& UIInput::Current()
{
    World& world = World::Current();
    if (UIInput* input = world.Find<UIInput>()) return *input;
    // Installed before this service so that they are in place before any frame reaches it.
    InputState::Current();
    UILayout::Current();
    return world.Install(std::make_unique<UIInput>());
}

UIInput* UIInput::Find()
{
    World* world = World::CurrentOrNull();
    return world ? world->Find<UIInput>() : nullptr;
}

void UIInput::Add(UIEventSystem& system)
{
    // Adding a listed system again moves it to the back, making it current: A, B becomes B, A.
    Remove(system);
    m_systems.push_back(&system);
}

void UIInput::Remove(UIEventSystem& system)
{
    auto it = std::find(m_systems.begin(), m_systems.end(), &system);
    // Erasing in order matters: after the current system goes, the one enabled before it takes
    // over.
    if (it != m_systems.end()) m_systems.erase(it);
}

SceneObject* UIInput::TopHit(UIEventSystem& system, Vec2 position)
{
    system.RaycastAll(position, m_hits);
    return m_hits.empty() ? nullptr : m_hits.front().object;
}

// Leaves m_pressOnUI alone, as it must still answer after the release has been handled.
void UIInput::ResetPress()
{
    m_pressActive = false;
    m_dragging = false;
    m_pressed.Reset();
    m_clickTarget.Reset();
    m_dragTarget.Reset();
}

void UIInput::PointerPhase()
{
    InputState* input = World::Current().Find<InputState>();
    UIEventSystem* system = CurrentSystem();
    if (!input || !system) {
        ResetPress();
        if (input && input->PointerDown()) m_pressOnUI = false;
        return;
    }
    Vec2 position = input->PointerPosition();
    Vec2 delta = position - m_lastPosition;
    m_lastPosition = position;

    if (input->PointerDown()) {
        Press(*system, position, PressingPointerId(*input));
        // A new touch may land far from the last position, and that jump is not movement.
        delta = Vec2(0.0f);
    }
    if (!m_pressActive) return;

    PointerEvent event;
    event.position = position;
    event.delta = delta;
    event.pressPosition = m_pressPosition;
    event.pointerId = m_pointerId;
    event.pressed = m_pressed;
    bool hitKnown = false;
    // Ray casts at most once per frame, and only if a hook or the click test needs the hit.
    auto withHit = [&]() -> const PointerEvent& {
        if (!hitKnown) event.hit = TopHit(*system, position);
        hitKnown = true;
        return event;
    };

    if (!m_dragging) {
        SceneObject* target = m_dragTarget.Get();
        float threshold = static_cast<float>(std::max(system->pixelDragThreshold, 0));
        // With the default of 10, moving from (100, 100) to (106, 108) is exactly enough. Without
        // a drag target no drag starts, so a release can still click however far the pointer went.
        if (target && glm::length(position - m_pressPosition) >= threshold) {
            m_dragging = true;
            DeliverUIHook(*target, HookBit::UIDragBegin, withHit());
        }
    }
    if (m_dragging && delta != Vec2(0.0f))
        if (SceneObject* target = m_dragTarget.Get()) DeliverUIHook(*target, HookBit::UIDrag, withHit());

    if (!input->PointerUp()) return;
    if (m_dragging) {
        if (SceneObject* target = m_dragTarget.Get()) DeliverUIHook(*target, HookBit::UIDragEnd, withHit());
    } else if (SceneObject* target = m_clickTarget.Get()) {
        // A release counts as a click when it resolves to the same handler as the press did.
        SceneObject* hit = withHit().hit.Get();
        // Comparing handlers, not elements, lets a press on a button's label and a release on its
        // icon count as one click.
        if (hit && FindUIHandler(hit, kClickHooks) == target) DeliverUIHook(*target, HookBit::UIClick, event);
    }
    // Follows the hooks, so PressedObject and IsDragging still describe the press while they run.
    ResetPress();
}

void UIInput::Press(UIEventSystem& system, Vec2 position, int pointerId)
{
    ResetPress();
    SceneObject* hit = TopHit(system, position);
    m_pressActive = true;
    m_pressPosition = position;
    m_pointerId = pointerId;
    m_pressed = hit;
    m_pressOnUI = hit != nullptr;
    // The two targets are found independently: on a button inside a scroll view, the button takes
    // the click and the view takes the drag.
    m_clickTarget = hit ? FindUIHandler(hit, kClickHooks) : nullptr;
    m_dragTarget = hit ? FindUIHandler(hit, kDragHooks) : nullptr;
}

SceneObject* FindUIHandler(SceneObject* from, std::uint32_t hookMask)
{
    for (SceneObject* o = from; o; o = o->Parent())
        for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
            const Component& c = *o->ComponentAt(i);
            if (Receives(c) && (c.GetType().hooks & hookMask)) return o;
        }
    return nullptr;
}

void DeliverUIHook(SceneObject& target, HookBit hook, const PointerEvent& event)
{
    void (*call)(Component&, const PointerEvent&) = nullptr;
    switch (hook) {
    case HookBit::UIClick: call = &ComponentHooks::UIClick; break;
    case HookBit::UIDragBegin: call = &ComponentHooks::UIDragBegin; break;
    case HookBit::UIDrag: call = &ComponentHooks::UIDrag; break;
    case HookBit::UIDragEnd: call = &ComponentHooks::UIDragEnd; break;
    default: Log::Error(fmt::format("DeliverUIHook: hook {} is not a UI hook", static_cast<int>(hook))); return;
    }
    // Indexed, since a hook may add components to its own object.
    for (std::size_t i = 0; i < target.ComponentCount(); ++i) {
        Component& c = *target.ComponentAt(i);
        // Checked per component as the loop reaches it, so one disabled by an earlier hook is
        // skipped.
        if (Receives(c) && c.GetType().Overrides(hook)) call(c, event);
    }
}

} // namespace spy
