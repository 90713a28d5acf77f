/*
 * Turns a source's settings into calls on the current audio system and keeps just enough state to
 * tell whether its main clip still sounds. Play sets the playing flag and start time, IsPlaying
 * reads both, and Stop clears the flag. One-shots touch neither.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

namespace spy {

SPY_DEFINE_TYPE(AudioSource)
{
    t.Field<&AudioSource::clip>("clip");
    t.Field<&AudioSource::volume>("volume");
    t.Field<&AudioSource::loop>("loop");
    t.Field<&AudioSource::mute>("mute");
    t.Field<&AudioSource::playOnAwake>("playOnAwake");
    t.Operation<&AudioSource::Play>("Play");
    t.Operation<&AudioSource::Stop>("Stop");
    t.Operation<&AudioSource::SetVolume>("SetVolume");
}

void AudioSource::SetVolume(float value)
{
    volume = std::clamp(value, 0.0f, 1.0f);
    if (m_playing) AudioSystem::Current().SetVolume(*this, mute ? 0.0f : volume);
}

void AudioSource::Play()
{
    const AudioClip* c = clip.Get();
    if (!c) return;
    m_playing = true;
    m_startedAt = World::Current().Time().Time();
    // Clamped again because the public field can be set without SetVolume.
    AudioSystem::Current().Play(*this, *c, mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f), loop);
}

void AudioSource::Stop()
{
    if (!m_playing) return;
    m_playing = false;
    AudioSystem::Current().Stop(*this);
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale)
{
    if (!oneShot) return;
    // The scale has no upper limit: 0.5 at scale 3 gives 1.5, while a negative scale gives 0.
    float v = std::clamp(volume, 0.0f, 1.0f) * std::max(0.0f, volumeScale);
    AudioSystem::Current().PlayOneShot(*this, *oneShot, mute ? 0.0f : v);
}

bool AudioSource::IsPlaying() const
{
    const AudioClip* c = clip.Get();
    if (!m_playing || !c) return false;
    if (loop) return true;
    // The flag stays set after a clip runs out, so time decides: started at 10 with length 2.5, it
    // ends at 12.5.
    return World::Current().Time().Time() - m_startedAt < c->length;
}

void AudioSource::OnEnable()
{
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

} // namespace spy
