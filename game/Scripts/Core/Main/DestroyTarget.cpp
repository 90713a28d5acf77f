/*
 * Lets content trigger the destruction of one chosen scene object through a named operation, with
 * the handle resolved at the call.
 */
#include "game/Scripts/Core/Main/DestroyTarget.h"

#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Main {

SPY_DEFINE_TYPE(DestroyTarget)
{
    t.Field<&DestroyTarget::Target>("Target");
    t.Operation<&DestroyTarget::DestroyTargetObject>("DestroyTargetObject");
}

void DestroyTarget::DestroyTargetObject()
{
    if (spy::SceneObject* target = Target.Get()) spy::Destroy(target);
}

} // namespace Scripts::Core::Main
