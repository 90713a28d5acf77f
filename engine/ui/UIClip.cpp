/*
 * Registers the clip type, which has no fields, and tells whether an object's clip currently
 * counts.
 */
#include "engine/ui/UIClip.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(UIClip) {}

bool ClipsChildren(const SceneObject& object)
{
    const UIClip* clip = object.GetComponent<UIClip>();
    return clip && clip->IsEnabled() && !clip->IsDestroying();
}

} // namespace spy
