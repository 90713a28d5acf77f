#pragma once

// Component lifecycle
// -------------------
// A component is a behaviour attached to one scene object. The world calls its hooks:
//
//   OnCreate        once, when the component first finds itself on an object that is active in
//                   the hierarchy (at scene load, at AddComponent, or at the object's first
//                   activation). Scene loads run OnCreate (each followed by that component's
//                   OnEnable) for every component of the scene before any OnStart.
//   OnEnable        each time the component becomes enabled on an object active in the hierarchy.
//   OnStart         once, at the beginning of the first frame in which the component is enabled
//                   on an active object, before its first EveryFrame. A component disabled before
//                   that frame starts when it is first enabled.
//   EveryFrame      every frame while enabled and active, after the pointer hooks.
//   (frame routines whose wait is over resume here)
//   LateEveryFrame  every frame, after all EveryFrame hooks and routines.
//   OnDisable       when the component is disabled, its object leaves the active hierarchy, or
//                   it is destroyed while enabled.
//   OnDestroy       when destruction takes effect, if OnCreate ran.
//
// Destruction requested with Destroy() takes effect at the end of the frame: until then the
// object and its components keep their memory, but get no further hooks and are skipped by
// lookups. Handles read as none from the moment destruction takes effect.
//
// Frame routines belong to the component that started them. They stop when that component's
// object leaves the active hierarchy, when the component is destroyed, and on StopRoutine /
// StopAllRoutines. Disabling the component alone does not stop them.
//
// Any hook may create, activate, deactivate or destroy objects, start routines and load scenes.
// Per-frame work is opt-in: a class that does not override EveryFrame or LateEveryFrame costs
// nothing per frame.

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "engine/core/FrameRoutine.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace spy {

class SceneObject;
struct PointerEvent;

namespace detail {
template <class C>
Object* CreatePooledComponent();
}

class Component : public Object {
    SPY_TYPE(Component, Object)
    static constexpr TypeCategory kCategory = TypeCategory::Component;

    ~Component() override;
    /// Gives the memory back where it came from: the class's pool for components with a
    /// per-frame hook (see ComponentPool.h), else the heap.
    void operator delete(Component* component, std::destroying_delete_t);

    /// The scene object this component is attached to; valid for the component's whole life.
    SceneObject& Owner() const { return *m_owner; }
    /// The owner's name.
    const std::string& Name() const;

    bool IsEnabled() const { return m_enabled; }
    /// Enables or disables the component's hooks; runs OnEnable/OnDisable when that changes
    /// what the component sees. Does not stop its frame routines.
    void SetEnabled(bool enabled);
    /// Enabled, on an object active in the hierarchy, and not being destroyed.
    bool IsActiveAndEnabled() const { return m_enableCalled && !m_destroying; }
    /// True from Destroy() (of the component or its object) until destruction takes effect.
    bool IsDestroying() const;

    /// First component of type T on the same object, or nullptr.
    template <class T>
    T* GetComponent() const;

    /// Starts a frame routine owned by this component and runs it at once up to its first
    /// wait. Refused with a warning, returning a handle that is not running, while the
    /// component's object is not active in the hierarchy.
    RoutineHandle StartRoutine(FrameRoutine routine);
    void StopRoutine(RoutineHandle routine);
    void StopAllRoutines();

    /// Calls this component's bound operation `operation` after `seconds` of scaled game time
    /// (at least one frame later). It fires also while the object is inactive; destroying the
    /// component or CancelCalls stops it. An unknown operation logs an error.
    void CallLater(std::string_view operation, float seconds);
    /// Cancels the pending delayed calls of `operation`, or all of them when it is empty.
    void CancelCalls(std::string_view operation = {});
    bool HasPendingCall(std::string_view operation) const;

protected:
    Component() = default;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void EveryFrame() {}
    virtual void LateEveryFrame() {}
    virtual void OnDestroy() {}

    /// Pointer hooks over the collider of this component's object.
    virtual void OnPointerPressed() {}
    /// Every frame while the pointer is held after pressing this object's collider.
    virtual void OnPointerDragged() {}
    virtual void OnPointerReleased() {}
    virtual void OnPointerEntered() {}
    virtual void OnPointerExited() {}

    /// UI hooks on this component's UI element.
    virtual void OnUIClick(const PointerEvent& event) {}
    virtual void OnUIDragBegin(const PointerEvent& event) {}
    virtual void OnUIDrag(const PointerEvent& event) {}
    virtual void OnUIDragEnd(const PointerEvent& event) {}

private:
    friend class SceneObject;
    friend class World;
    friend class RoutineScheduler;
    friend struct ComponentHooks;
    template <class C>
    friend Object* detail::CreatePooledComponent();

    void RefreshFrameFlag() { m_inFrame = m_started && m_enableCalled && !m_destroying; }

    static constexpr std::uint32_t kNoIndex = 0xffffffffu;

    SceneObject* m_owner = nullptr;
    // GetType() without a virtual call, for the look-ups by type that every frame makes.
    const TypeInfo* m_type = nullptr;
    std::uint32_t m_everyFrameIndex = kNoIndex;
    std::uint32_t m_lateFrameIndex = kNoIndex;
    std::uint32_t m_routineCount = 0;
    std::uint32_t m_hookMask = 0;
    bool m_enabled = true;
    bool m_created = false;
    bool m_enableCalled = false;
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroying = false;
    bool m_inFrame = false;
    bool m_pooled = false;
};

/// Lets engine systems (input, UI, physics) deliver the pointer and UI hooks.
struct ComponentHooks {
    static void PointerPressed(Component& c) { c.OnPointerPressed(); }
    static void PointerDragged(Component& c) { c.OnPointerDragged(); }
    static void PointerReleased(Component& c) { c.OnPointerReleased(); }
    static void PointerEntered(Component& c) { c.OnPointerEntered(); }
    static void PointerExited(Component& c) { c.OnPointerExited(); }
    static void UIClick(Component& c, const PointerEvent& e) { c.OnUIClick(e); }
    static void UIDragBegin(Component& c, const PointerEvent& e) { c.OnUIDragBegin(e); }
    static void UIDrag(Component& c, const PointerEvent& e) { c.OnUIDrag(e); }
    static void UIDragEnd(Component& c, const PointerEvent& e) { c.OnUIDragEnd(e); }
};

} // namespace spy

#include "engine/core/SceneObject.h"

template <class T>
T* spy::Component::GetComponent() const
{
    return m_owner->GetComponent<T>();
}
