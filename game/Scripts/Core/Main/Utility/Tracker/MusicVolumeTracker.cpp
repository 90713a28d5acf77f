/*
 * Copies the global music volume to the audio source on the owner, once directly at start and then
 * through the music notification, until the component is disabled.
 */
#include "game/Scripts/Core/Main/Utility/Tracker/MusicVolumeTracker.h"

#include "engine/core/TypeBuilder.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"

namespace Scripts::Core::Main::Utility::Tracker {

using Model::GlobalSetting;

SPY_DEFINE_TYPE(MusicVolumeTracker) { t.State<&MusicVolumeTracker::audioSource>("audioSource"); }

void MusicVolumeTracker::OnStart()
{
    // The player's stored choice, not the record's initial value, whichever object of the
    // scene starts first.
    GlobalSetting::InitializeSetting();
    audioSource = GetComponent<spy::AudioSource>();
    // Initialising raises no notification, so the starting volume is read here; later ones come
    // through ChangeMusic. A source that resolves to null is skipped.
    if (spy::AudioSource* source = audioSource.Get()) source->SetVolume(GlobalSetting::MusicVolume);
    GlobalSetting::MusicChangeAction.Subscribe<&MusicVolumeTracker::ChangeMusic>(this);
}

void MusicVolumeTracker::ChangeMusic(float f)
{
    if (spy::AudioSource* source = audioSource.Get()) source->SetVolume(f);
}

void MusicVolumeTracker::OnDisable()
{
    GlobalSetting::MusicChangeAction.Unsubscribe<&MusicVolumeTracker::ChangeMusic>(this);
}

} // namespace Scripts::Core::Main::Utility::Tracker
