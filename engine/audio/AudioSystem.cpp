/*
 * Passes sound calls on to the backend if there is one, first logging each start while recording
 * is on. Stops and volume changes are not logged, so an entry keeps the volume its sound started
 * with.
 */
#include "engine/audio/AudioSystem.h"

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace spy {

AudioSystem& AudioSystem::Current()
{
    World& world = World::Current();
    // Looked up first, so a system already installed keeps its backend and record.
    if (AudioSystem* a = world.Find<AudioSystem>()) return *a;
    return world.Install(std::make_unique<AudioSystem>());
}

void AudioSystem::Record(const AudioSource& source, const AudioClip& clip, bool oneShot, float volume)
{
    if (!m_recording) return;
    m_played.push_back(
        PlayedSound{World::Current().Time().FrameCount(), source.Owner().Path(), clip.Path(), oneShot, volume});
}

void AudioSystem::Play(const AudioSource& source, const AudioClip& clip, float volume, bool loop)
{
    // Recorded before the backend test, so silent runs list their sounds too, muted ones at volume
    // 0.
    Record(source, clip, false, volume);
    if (m_backend) m_backend->Play(source, clip, volume, loop);
}

void AudioSystem::PlayOneShot(const AudioSource& source, const AudioClip& clip, float volume)
{
    Record(source, clip, true, volume);
    if (m_backend) m_backend->PlayOneShot(source, clip, volume);
}

void AudioSystem::Stop(const AudioSource& source)
{
    if (m_backend) m_backend->Stop(source);
}

void AudioSystem::SetVolume(const AudioSource& source, float volume)
{
    if (m_backend) m_backend->SetVolume(source, volume);
}

} // namespace spy
