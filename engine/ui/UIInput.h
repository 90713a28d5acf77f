#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UIRaycaster.h"

namespace spy {

class UIEventSystem;

/// The pointer phase of the UI: follows the primary pointer of InputState and delivers the UI
/// hooks as UIEventSystem describes. A press in progress is dropped, without further hooks,
/// when no event system is enabled.
class UIInput : public WorldService {
public:
    /// The live world's UI input; installed on first use (with InputState and the layout before it).
    static UIInput& Current();
    /// The live world's UI input if it is installed, else nullptr.
    static UIInput* Find();

    /// The object the pointer went down on, while it is held; else nullptr.
    SceneObject* PressedObject() const { return m_pressActive ? m_pressed.Get() : nullptr; }
    /// True between OnUIDragBegin and OnUIDragEnd.
    bool IsDragging() const { return m_dragging; }
    /// Whether the latest press of the primary pointer went down on a UI element: while it is
    /// held, and in the frame of its release (after the UI hooks, so also when the click hid
    /// the element). What the press pressed belongs to the UI, not to the scene behind it.
    bool PressWentDownOnUI() const { return m_pressOnUI; }

    /// Makes the system the last enabled one; done by UIEventSystem on enable.
    void Add(UIEventSystem& system);
    /// Forgets the system; done by UIEventSystem on disable.
    void Remove(UIEventSystem& system);
    /// The event system enabled last, or nullptr.
    UIEventSystem* CurrentSystem() const { return m_systems.empty() ? nullptr : m_systems.back(); }

    /// Reads the pointer and delivers the frame's UI hooks.
    void PointerPhase() override;

private:
    void Press(UIEventSystem& system, Vec2 position, int pointerId);
    SceneObject* TopHit(UIEventSystem& system, Vec2 position);
    void ResetPress();

    std::vector<UIEventSystem*> m_systems;
    std::vector<UIHit> m_hits;
    bool m_pressActive = false;
    bool m_dragging = false;
    bool m_pressOnUI = false;
    Vec2 m_pressPosition{0.0f};
    Vec2 m_lastPosition{0.0f};
    int m_pointerId = -1;
    Handle<SceneObject> m_pressed;
    Handle<SceneObject> m_clickTarget;
    Handle<SceneObject> m_dragTarget;
};

/// The nearest object from `from` upwards with an enabled component whose class overrides one
/// of the hooks in `hookMask` (bits of HookBit), or nullptr.
SceneObject* FindUIHandler(SceneObject* from, std::uint32_t hookMask);
/// Calls the hook on every enabled component of the object whose class overrides it. Only the
/// UI hooks (UIClick, UIDragBegin, UIDrag, UIDragEnd) are delivered.
void DeliverUIHook(SceneObject& target, HookBit hook, const PointerEvent& event);

} // namespace spy
