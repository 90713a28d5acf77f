/*
 * Reads the sound-effect volume into the owner's audio source at start, then takes each new value
 * from the sound notification until a disable ends the subscription.
 */
#include "game/Scripts/Core/Main/Utility/Tracker/SoundVolumeTracker.h"

#include "engine/core/TypeBuilder.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"

namespace Scripts::Core::Main::Utility::Tracker {

using Model::GlobalSetting;

SPY_DEFINE_TYPE(SoundVolumeTracker) { t.State<&SoundVolumeTracker::audioSource>("audioSource"); }

void SoundVolumeTracker::OnStart()
{
    // The player's stored choice, not the record's initial value, whichever object of the
    // scene starts first.
    GlobalSetting::InitializeSetting();
    audioSource = GetComponent<spy::AudioSource>();
    if (spy::AudioSource* source = audioSource.Get()) source->SetVolume(GlobalSetting::SoundVolume);
    GlobalSetting::SoundChangeAction.Subscribe<&SoundVolumeTracker::ChangeMusic>(this);
}

// Receives sound-effect volumes, whatever its name says: it is subscribed to SoundChangeAction,
// not MusicChangeAction. The value is passed on unclamped.
void SoundVolumeTracker::ChangeMusic(float f)
{
    if (spy::AudioSource* source = audioSource.Get()) source->SetVolume(f);
}

void SoundVolumeTracker::OnDisable()
{
    GlobalSetting::SoundChangeAction.Unsubscribe<&SoundVolumeTracker::ChangeMusic>(this);
}

} // namespace Scripts::Core::Main::Utility::Tracker
