/*
 * Runs a timed animation as a frame routine, started by OnStart or StartAnimation. Each frame it
 * stores the elapsed share of the duration in currentTime, which derived classes can feed to the
 * curve. It then waits, raises AfterDone and hides an object.
 */
#include "game/Scripts/Core/Main/Utility/Animation/QuarrowLerp.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

namespace Scripts::Core::Main::Utility::Animation {

SPY_DEFINE_TYPE(QuarrowLerp)
{
    t.Field<&QuarrowLerp::AnimationCurve>("AnimationCurve");
    t.Field<&QuarrowLerp::TimeDuration>("TimeDuration");
    t.Field<&QuarrowLerp::PlayOnStart>("PlayOnStart");
    t.State<&QuarrowLerp::currentTime>("currentTime");
    t.Field<&QuarrowLerp::HideHiddenObjAfterDone>("HideHiddenObjAfterDone");
    t.State<&QuarrowLerp::WaitForSecondBeforeHide>("WaitForSecondBeforeHide");
    t.Field<&QuarrowLerp::AfterDone>("AfterDone");
    t.Operation<&QuarrowLerp::StartAnimation>("StartAnimation");
}

void QuarrowLerp::OnStart()
{
    if (PlayOnStart) StartRoutine(LerpFunction(TimeDuration));
}

void QuarrowLerp::StartAnimation() { StartRoutine(LerpFunction(TimeDuration)); }

float QuarrowLerp::GetLerpValue(float time) const { return AnimationCurve.Evaluate(time); }

spy::FrameRoutine QuarrowLerp::LerpFunction(float duration)
{
    float t = 0.0f;
    // A duration of zero or less skips the loop, so the division inside never sees zero.
    while (t < duration) {
        currentTime = std::clamp(t / duration, 0.0f, 1.0f);
        t += spy::Time().DeltaTime();
        co_await spy::NextFrame{};
    }
    co_await spy::WaitSeconds{WaitForSecondBeforeHide};
    // Listeners run while the object has not yet been deactivated by this routine.
    AfterDone.Invoke();
    spy::SceneObject* parent = Owner().Parent();
    // Without a parent, the object itself is hidden even if the flag is set.
    if (HideHiddenObjAfterDone && parent)
        parent->SetActive(false);
    else
        Owner().SetActive(false);
}

} // namespace Scripts::Core::Main::Utility::Animation
