/*
 * Looks up the AudioSource on its own object once, at creation, and starts it on each
 * PlayFindSound call; with no source, a call logs an error and plays nothing.
 */
#include "game/play/SoundManager.h"

#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/TypeBuilder.h"

spy::Handle<SoundManager> SoundManager::Instance;

SPY_DEFINE_TYPE(SoundManager)
{
    t.State<&SoundManager::audioSource>("audioSource");
    t.Operation<&SoundManager::PlayFindSound>("PlayFindSound");
}

void SoundManager::OnCreate()
{
    // A copy that fails the claim stops here, without a source.
    if (!spy::ClaimSingleInstance(Instance, this)) return;
    audioSource = GetComponent<spy::AudioSource>();
}

void SoundManager::PlayFindSound()
{
    if (spy::AudioSource* source = audioSource.Get()) {
        source->Play();
        return;
    }
    spy::Log::Error("AudioSource не найден на объекте " + Owner().Name());
}
