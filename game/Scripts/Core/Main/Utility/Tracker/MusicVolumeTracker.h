#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace Scripts::Core::Main::Utility::Tracker {

/// Keeps the audio source on its own object at the music volume: set on start, then followed
/// until the tracker is first disabled (it does not subscribe again when enabled later).
class MusicVolumeTracker : public spy::Component {
    SPY_TYPE_NAMED(MusicVolumeTracker, spy::Component, "Scripts.Core.Main.Utility.Tracker.MusicVolumeTracker")

protected:
    void OnStart() override;
    void OnDisable() override;

private:
    void ChangeMusic(float f);

    spy::Handle<spy::AudioSource> audioSource;
};

} // namespace Scripts::Core::Main::Utility::Tracker
