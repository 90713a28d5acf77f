#include <algorithm>
#include <cstring>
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

namespace {
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24); }
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
} // namespace

Result<void> AudioClip::ReadWavHeader(const std::vector<std::uint8_t>& b, AudioClip& clip)
{
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return MakeError("not a RIFF WAVE file");
    std::size_t pos = 12;
    std::uint32_t byteRate = 0;
    bool haveFormat = false;
    while (pos + 8 <= b.size()) {
        std::uint32_t size = Le32(b.data() + pos + 4);
        const std::uint8_t* body = b.data() + pos + 8;
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= b.size()) {
            clip.channels = Le16(body + 2);
            clip.sampleRate = static_cast<int>(Le32(body + 4));
            byteRate = Le32(body + 8);
            haveFormat = true;
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            if (!haveFormat || byteRate == 0) return MakeError("WAVE data before its format");
            std::size_t available = std::min<std::size_t>(size, b.size() - (pos + 8));
            clip.length = static_cast<float>(static_cast<double>(available) / byteRate);
            return {};
        }
        pos += 8 + size + (size & 1u);
    }
    return MakeError("WAVE file without data");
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
    float v = std::clamp(volume, 0.0f, 1.0f) * std::max(0.0f, volumeScale);
    AudioSystem::Current().PlayOneShot(*this, *oneShot, mute ? 0.0f : v);
}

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

AudioSystem& AudioSystem::Current()
{
    World& world = World::Current();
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
