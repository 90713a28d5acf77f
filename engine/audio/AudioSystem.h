#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace spy {

class AudioClip;
class AudioSource;

/// Where sounds go: a sound device, or nowhere. Called on the main thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Starts `clip` for `source`, replacing what that source's main voice played.
    virtual void Play(const AudioSource& source, const AudioClip& clip, float volume, bool loop) = 0;
    /// Plays `clip` once, on top of the source's main voice.
    virtual void PlayOneShot(const AudioSource& source, const AudioClip& clip, float volume) = 0;
    virtual void Stop(const AudioSource& source) = 0;
    /// The source's volume changed while it plays.
    virtual void SetVolume(const AudioSource& source, float volume) = 0;
};

/// One sound that was started, as the scenario report lists it.
struct PlayedSound {
    std::uint64_t frame = 0;
    /// Path of the source's scene object.
    std::string source;
    /// Content path of the clip.
    std::string clip;
    bool oneShot = false;
    float volume = 1.0f;
};

/// The world's sound output. It records every sound started (for reports and tests) and passes
/// it to the backend; without a backend the game runs silent.
class AudioSystem : public WorldService {
public:
    void SetBackend(std::unique_ptr<AudioBackend> backend) { m_backend = std::move(backend); }
    AudioBackend* Backend() const { return m_backend.get(); }

    void Play(const AudioSource& source, const AudioClip& clip, float volume, bool loop);
    void PlayOneShot(const AudioSource& source, const AudioClip& clip, float volume);
    void Stop(const AudioSource& source);
    void SetVolume(const AudioSource& source, float volume);

    const std::vector<PlayedSound>& Played() const { return m_played; }
    /// Whether Played() keeps a record (on for headless runs; off in the app).
    void SetRecording(bool recording) { m_recording = recording; }

    /// The live world's audio system; installed, silent, on first use.
    static AudioSystem& Current();

private:
    void Record(const AudioSource& source, const AudioClip& clip, bool oneShot, float volume);

    std::unique_ptr<AudioBackend> m_backend;
    std::vector<PlayedSound> m_played;
    bool m_recording = true;
};

} // namespace spy
