#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace spy {

/// The single-instance rule, for a component's creation hook:
///
///     void OnCreate() override { if (!ClaimSingleInstance(Instance, this)) return; ... }
///
/// If `instance` names a live component other than `self`, self's whole scene object is
/// destroyed and the result is false. Otherwise `instance` becomes self. An instance whose
/// destruction was asked for counts as live until it takes effect at the end of the frame, so a
/// newcomer made in that frame still destroys itself. The reference is never cleared: once its
/// component is destroyed it reads as none, and the next newcomer registers itself.
template <class T>
bool ClaimSingleInstance(Handle<T>& instance, T* self)
{
    T* live = instance.Get();
    if (live && live != self) {
        Destroy(&self->Owner());
        return false;
    }
    instance = self;
    return true;
}

} // namespace spy
