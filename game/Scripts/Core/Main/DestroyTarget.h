#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace Scripts::Core::Main {

/// Destroys a scene object on request, for the content's UI events and clip events.
class DestroyTarget : public spy::Component {
    SPY_TYPE_NAMED(DestroyTarget, spy::Component, "Scripts.Core.Main.DestroyTarget")

    /// The object to destroy.
    spy::Handle<spy::SceneObject> Target;

    /// Destroys Target at the end of the frame; nothing without one.
    void DestroyTargetObject();
};

} // namespace Scripts::Core::Main
