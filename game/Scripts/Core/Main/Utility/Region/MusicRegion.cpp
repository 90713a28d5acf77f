#include "game/Scripts/Core/Main/Utility/Region/MusicRegion.h"

#include "engine/core/TypeBuilder.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"

namespace Scripts::Core::Main::Utility::Region {

using Model::GlobalSetting;

SPY_DEFINE_TYPE(MusicRegion) { t.State<&MusicRegion::audioSource>("audioSource"); }

void MusicRegion::OnCreate() { audioSource = GetComponent<spy::AudioSource>(); }

void MusicRegion::OnStart()
{
    // The player's stored choice, not the record's initial value, whichever object of the
    // scene starts first.
    GlobalSetting::InitializeSetting();
    if (spy::AudioSource* source = audioSource.Get()) source->SetVolume(GlobalSetting::SoundVolume);
    GlobalSetting::SoundChangeAction.Subscribe<&MusicRegion::OnSoundChangeAction>(this);
}

void MusicRegion::OnSoundChangeAction(float f)
{
    if (spy::AudioSource* source = audioSource.Get()) source->SetVolume(f);
}

void MusicRegion::OnPointerPressed()
{
    // Playing again starts the clip over on the source's own channel.
    if (spy::AudioSource* source = audioSource.Get()) source->Play();
}

void MusicRegion::OnDestroy() { GlobalSetting::SoundChangeAction.Unsubscribe<&MusicRegion::OnSoundChangeAction>(this); }

} // namespace Scripts::Core::Main::Utility::Region
