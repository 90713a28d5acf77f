#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/ui/UIRect.h"

/// The answer to a tap on a locked level of the level menu: the level's button shakes from side
/// to side and a short sound plays, so the tap is seen to have arrived and been refused.
class LockedLevelFeedback : public spy::Component {
    SPY_TYPE(LockedLevelFeedback, spy::Component)

    /// The element that shakes (the level's button); it ends where it began.
    spy::Handle<spy::UIRect> shakeTarget;
    /// Played at each refused tap.
    spy::Handle<spy::AudioSource> lockedSound;
    /// Seconds of scaled game time the shake lasts.
    float shakeDuration = 0.4f;
    /// Largest sideways offset, canvas units; the swing dies away towards the end.
    float shakeDistance = 14.0f;
    /// Full swings (left and right) during the shake.
    float shakeSwings = 3.0f;

    /// Plays the sound and (re)starts the shake; a tap during a shake starts it over from the
    /// same resting place.
    void Shake();

    bool IsShaking() const { return isShaking; }

protected:
    void OnDisable() override;

private:
    spy::FrameRoutine ShakeTarget();
    void Settle();

    bool isShaking = false;
    spy::Vec2 restingPosition{0.0f};
};
