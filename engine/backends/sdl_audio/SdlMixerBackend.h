#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Result.h"

struct Mix_Chunk;

namespace spy {

/// Sound through SDL2_mixer. Each source plays its main voice on a channel of its own (Play
/// restarts it there); one-shots take any free channel. Clips are read from the content folder
/// by their content path on first use and kept for the backend's life. Sources are told apart
/// by address only, so a destroyed source is never touched.
class SdlMixerBackend : public AudioBackend {
public:
    /// Channels mixed at first; more are added when every one is busy.
    static constexpr int kInitialChannels = 16;
    /// Never more channels than this: a sound that finds none free is dropped.
    static constexpr int kMaxChannels = 256;

    /// Opens the default sound device. Fails with "No sound device: <reason>" when there is
    /// none; the game then runs silent. What the sound libraries print while SDL probes them is
    /// kept off stderr, and libasound's later messages go nowhere, so that line says it all.
    static Result<std::unique_ptr<SdlMixerBackend>> Open(std::filesystem::path contentRoot);
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    void Play(const AudioSource& source, const AudioClip& clip, float volume, bool loop) override;
    /// Plays at `volume`, which later SetVolume calls on the source leave alone.
    void PlayOneShot(const AudioSource& source, const AudioClip& clip, float volume) override;
    /// Stops the source's main voice and its one-shots.
    void Stop(const AudioSource& source) override;
    /// Sets the volume of the source's main voice.
    void SetVolume(const AudioSource& source, float volume) override;

    /// Whether the source's main voice is sounding.
    bool IsPlaying(const AudioSource& source) const;
    /// The main voice's volume, 0 to 1 in steps of 1/128; 0 when it has no channel.
    float Volume(const AudioSource& source) const;
    /// Channels the mixer has now.
    int ChannelCount() const { return static_cast<int>(m_channels.size()); }

private:
    struct Channel {
        /// The source the channel last played for; nullptr when free to take.
        const AudioSource* owner = nullptr;
        bool mainVoice = false;
    };

    explicit SdlMixerBackend(std::filesystem::path contentRoot) : m_root(std::move(contentRoot)) {}
    /// The clip's samples, loading them on first use; nullptr (logged once) if they cannot be read.
    Mix_Chunk* Chunk(const AudioClip& clip);
    /// The channel of the source's main voice, or -1.
    int MainChannel(const AudioSource& source) const;
    /// A channel with nothing sounding, growing the mixer if needed; -1 if none can be had.
    int FreeChannel();
    void Start(int channel, Mix_Chunk* chunk, float volume, bool loop);

    std::filesystem::path m_root;
    std::map<std::string, Mix_Chunk*, std::less<>> m_chunks;
    std::vector<Channel> m_channels;
};

} // namespace spy
