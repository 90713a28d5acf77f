/*
 * Shakes a UI element sideways with a decaying sine and plays a sound. Shake, the routine and
 * OnDisable share isShaking and restingPosition: while the flag is set, the resting place is the
 * stored one, and Settle restores it and clears the flag.
 */
#include "game/play/LockedLevelFeedback.h"

#include <cmath>

#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

SPY_DEFINE_TYPE(LockedLevelFeedback)
{
    t.Field<&LockedLevelFeedback::shakeTarget>("shakeTarget");
    t.Field<&LockedLevelFeedback::lockedSound>("lockedSound");
    t.Field<&LockedLevelFeedback::shakeDuration>("shakeDuration");
    t.Field<&LockedLevelFeedback::shakeDistance>("shakeDistance");
    t.Field<&LockedLevelFeedback::shakeSwings>("shakeSwings");
    t.State<&LockedLevelFeedback::isShaking>("isShaking");
    t.Operation<&LockedLevelFeedback::Shake>("Shake");
}

void LockedLevelFeedback::Shake()
{
    if (spy::AudioSource* sound = lockedSound.Get()) sound->Play();
    spy::UIRect* target = shakeTarget.Get();
    if (!target) return;
    // Mid-shake the target stands off its place: the place taken first is the one to return to.
    if (!isShaking) restingPosition = target->anchoredPosition;
    // The previous routine has to end first, or two would move the same target.
    StopAllRoutines();
    isShaking = true;
    StartRoutine(ShakeTarget());
}

spy::FrameRoutine LockedLevelFeedback::ShakeTarget()
{
    const float duration = shakeDuration;
    float elapsed = 0.0f;
    while (elapsed < duration) {
        spy::UIRect* target = shakeTarget.Get();
        if (!target) break;
        const float t = elapsed / duration;
        // The sine gives the swings and (1 - t) shrinks them to nothing. With distance 14 and 3
        // swings, t = 0.25 gives 14 × 0.75 × -1 = -10.5.
        const float offset = shakeDistance * (1.0f - t) * std::sin(2.0f * 3.14159265f * shakeSwings * t);
        target->SetAnchoredPosition(restingPosition + spy::Vec2(offset, 0.0f));
        co_await spy::NextFrame{};
        elapsed += spy::Time().DeltaTime();
    }
    // Also reached when the target vanishes or the duration is zero, so the flag is cleared then
    // too.
    Settle();
}

void LockedLevelFeedback::OnDisable()
{
    // A routine stopped by leaving the hierarchy never reaches its end: put the target back here.
    if (isShaking) {
        StopAllRoutines();
        Settle();
    }
}

void LockedLevelFeedback::Settle()
{
    if (spy::UIRect* target = shakeTarget.Get()) target->SetAnchoredPosition(restingPosition);
    isShaking = false;
}
