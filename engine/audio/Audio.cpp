/*
 * Lets sources start, stop and adjust sounds through the world's AudioSystem, which can record
 * what is played and forwards requests to a backend if there is one. Each source tracks its own
 * playing flag and start time, so IsPlaying works from game time without asking the backend. Mute
 * is applied when a volume is sent and leaves the stored volume unchanged.
 */
#include <algorithm>
#include <fstream>

#include <fmt/format.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(AudioClip) { t.Field<&AudioClip::length>("length"); }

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
    // Without a clip nothing changes, so a sound already started keeps its playing state.
    if (!c) return;
    m_playing = true;
    m_startedAt = World::Current().Time().Time();
    AudioSystem::Current().Play(*this, *c, mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f), loop);
}

void AudioSource::Stop()
{
    if (!m_playing) return;
    m_playing = false;
    AudioSystem::Current().Stop(*this);
}

// One-shots leave the playing flag and start time alone, so IsPlaying does not report them. The
// scale has no upper limit here: volume 0.5 with scale 3 sends 1.5.
void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale)
{
    if (!oneShot) return;
    float v = std::clamp(volume, 0.0f, 1.0f) * std::max(0.0f, volumeScale);
    AudioSystem::Current().PlayOneShot(*this, *oneShot, mute ? 0.0f : v);
}

// The flag stays set when a clip runs out; the elapsed game time decides instead, so a 2 second
// clip stops counting as playing at exactly 2 seconds.
bool AudioSource::IsPlaying() const
{
    const AudioClip* c = clip.Get();
    if (!m_playing || !c) return false;
    if (loop) return true;
    return World::Current().Time().Time() - m_startedAt < c->length;
}

void AudioSource::OnEnable()
{
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

// Installs the system in the current world on first use, so callers need no setup step.
AudioSystem& AudioSystem::Current()
{
    World& world = World::Current();
    if (AudioSystem* a = world.Find<AudioSystem>()) return *a;
    return world.Install(std::make_unique<AudioSystem>());
}

// Runs before the backend check in its callers, so sounds are recorded even without a backend,
// muted ones with volume 0.
void AudioSystem::Record(const AudioSource& source, const AudioClip& clip, bool oneShot, float volume)
{
    if (!m_recording) return;
    m_played.push_back(
        PlayedSound{World::Current().Time().FrameCount(), source.Owner().Path(), clip.Path(), oneShot, volume});
}

void AudioSystem::Play(const AudioSource& source, const AudioClip& clip, float volume, bool loop)
{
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
