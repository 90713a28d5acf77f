#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace Scripts::Core::Main::Utility::Region {

/// Plays the audio source on its object from the beginning when its collider is pressed, at the
/// sound-effect volume of the settings, following every change of it.
class MusicRegion : public spy::Component {
    SPY_TYPE_NAMED(MusicRegion, spy::Component, "Scripts.Core.Main.Utility.Region.MusicRegion")

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnPointerPressed() override;

private:
    void OnSoundChangeAction(float f);

    spy::Handle<spy::AudioSource> audioSource;
};

} // namespace Scripts::Core::Main::Utility::Region
