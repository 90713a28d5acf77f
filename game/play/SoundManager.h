#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

/// Plays the find sound of every found animation. One per scene.
class SoundManager : public spy::Component {
    SPY_TYPE(SoundManager, spy::Component)

    /// The live sound player, or none.
    static spy::Handle<SoundManager> Instance;

    /// Plays the find sound from its start.
    void PlayFindSound();

protected:
    void OnCreate() override;

private:
    spy::Handle<spy::AudioSource> audioSource;
};
