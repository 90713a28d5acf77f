/*
 * Adds the three animation types to the type registry behind a static flag, which is set before
 * the loop so repeated calls return at once.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/Animator.h"
#include "engine/core/TypeInfo.h"

namespace spy {

void RegisterAnimationTypes()
{
    static bool done = false;
    if (done) return;
    done = true;
    for (const TypeInfo* t : {&AnimationClip::StaticType(), &AnimationPlayer::StaticType(), &Animator::StaticType()})
        TypeRegistry::Register(*t);
}

} // namespace spy
