#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace Scripts::Core::Main::Utility::Tracker {

/// Keeps the audio source on its own object at the sound-effect volume: set on start, then followed
/// until the tracker is first disabled (it does not subscribe again when enabled later).
class SoundVolumeTracker : public spy::Component {
    SPY_TYPE_NAMED(SoundVolumeTracker, spy::Component, "Scripts.Core.Main.Utility.Tracker.SoundVolumeTracker")

protected:
    void OnStart() override;
    void OnDisable() override;

private:
    void ChangeMusic(float f);

    spy::Handle<spy::AudioSource> audioSource;
};

} // namespace Scripts::Core::Main::Utility::Tracker
