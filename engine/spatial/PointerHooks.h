#pragma once

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

namespace spy {

/// Delivers the pointer hooks (OnPointerEntered, OnPointerExited, OnPointerPressed,
/// OnPointerDragged, OnPointerReleased) to the components of the object whose collider is under
/// the primary pointer, as seen by Camera::Main() within its far clip plane. A 3D collider hit
/// (default ray layers) wins; with an orthographic main camera a BoxCollider2D at the pointer's
/// world point is taken otherwise. Each frame, in order:
///   entered / exited  when the object under the pointer changes (exited first);
///   pressed           on the object under the pointer when the pointer goes down, unless an
///                     element of the UI is under it too (the press is the UI's);
///   dragged           on the pressed object, each later frame while the pointer is held;
///   released          on the pressed object when the pointer goes up, wherever it is.
/// Hooks go to every enabled component of that object whose class overrides them. Switching the
/// pressed object's collider off keeps its press (so what lies under it can be entered while it
/// is dragged); a pressed object that leaves the active hierarchy ends its press without a
/// release, since its components get no hooks then, and is not dragged if it comes back.
class PointerHooks : public WorldService {
public:
    /// The live world's pointer hooks; installed on first use, with InputState, Screen and
    /// PhysicsWorld if they are not yet.
    static PointerHooks& Current();

    /// The object under the pointer as of this frame's pointer phase, or nullptr.
    SceneObject* Hovered() const { return m_hovered.Get(); }
    /// The object pressed and not yet released, or nullptr.
    SceneObject* Pressed() const { return m_pressed.Get(); }

    void PointerPhase() override;

private:
    SceneObject* FindUnderPointer() const;
    static void Deliver(SceneObject* object, HookBit hook);

    Handle<SceneObject> m_hovered;
    Handle<SceneObject> m_pressed;
};

} // namespace spy
