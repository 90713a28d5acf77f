#pragma once

#include "engine/animation/FloatCurve.h"
#include "engine/core/Component.h"
#include "engine/core/FrameRoutine.h"
#include "engine/core/UIEvent.h"

namespace Scripts::Core::Main::Utility::Animation {

/// Timed progress for prop animations: a frame routine drives currentTime from 0 towards 1 over
/// TimeDuration, then after a short pause raises AfterDone and hides the parent (or the own
/// object). Subclasses read currentTime every frame and map it through AnimationCurve.
class QuarrowLerp : public spy::Component {
    SPY_TYPE_NAMED(QuarrowLerp, spy::Component, "Scripts.Core.Main.Utility.Animation.QuarrowLerp")

    /// Maps progress to the animated amount; default a straight line from (0, 0) to (1, 1).
    spy::FloatCurve AnimationCurve = spy::FloatCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    /// Seconds of scaled game time; 0 or less skips the progress and goes straight to the pause.
    float TimeDuration = 1.0f;
    /// Starts the animation on start.
    bool PlayOnStart = true;
    /// Progress 0..1, written by the routine only; its last value is that of the last frame
    /// before the duration was reached, a little below 1.
    float currentTime = 0.0f;
    /// At the end, deactivate the parent (the findable object this effect belongs to) rather
    /// than the own object; an object without a parent deactivates itself.
    bool HideHiddenObjAfterDone = true;
    /// Raised after the pause, before the hiding.
    spy::UIEvent<> AfterDone;

    /// Starts one more run of the animation beside any already running.
    void StartAnimation();
    /// The curve's value at `time`.
    float GetLerpValue(float time) const;

protected:
    void OnStart() override;

private:
    spy::FrameRoutine LerpFunction(float duration);

    float WaitForSecondBeforeHide = 0.3f;
};

} // namespace Scripts::Core::Main::Utility::Animation
