#include "engine/backends/sdl_audio/SdlMixerBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <fmt/format.h>

#include "engine/audio/AudioClip.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

namespace spy {

namespace {

#define SPY_MIX_FUNCTIONS(X)                                                                                           \
    X(Init)                                                                                                            \
    X(Quit)                                                                                                            \
    X(OpenAudio)                                                                                                       \
    X(CloseAudio)                                                                                                      \
    X(AllocateChannels)                                                                                                \
    X(LoadWAV)                                                                                                         \
    X(FreeChunk)                                                                                                       \
    X(PlayChannel)                                                                                                     \
    X(HaltChannel)                                                                                                     \
    X(Playing)                                                                                                         \
    X(Volume)

/// The SDL_mixer functions the backend calls.
struct MixerApi {
#define SPY_MIX_MEMBER(name) decltype(&Mix_##name) name = nullptr;
    SPY_MIX_FUNCTIONS(SPY_MIX_MEMBER)
#undef SPY_MIX_MEMBER
};

/// SDL_mixer, loaded when the sound device is first opened: it and its codec libraries are
/// many, and only a window plays sound. Linked in directly where there are no shared libraries
/// (the web build).
const Result<const MixerApi*>& LoadMixer()
{
    static const Result<const MixerApi*> loaded = []() -> Result<const MixerApi*> {
        static MixerApi api;
#ifdef __EMSCRIPTEN__
#define SPY_MIX_BIND(name) api.name = &Mix_##name;
        SPY_MIX_FUNCTIONS(SPY_MIX_BIND)
#else
        auto library = SharedLibrary::Open("libSDL2_mixer-2.0.so.0");
        if (!library) return library.GetError();
#define SPY_MIX_BIND(name)                                                                                             \
    if (!library.Value().Bind(api.name, "Mix_" #name))                                                                 \
        return Error{fmt::format("cannot use {}: it has no Mix_{}", library.Value().File(), #name)};
        SPY_MIX_FUNCTIONS(SPY_MIX_BIND)
#endif
#undef SPY_MIX_BIND
        return &api;
    }();
    return loaded;
}

/// The functions; only for callers that have seen LoadMixer() succeed.
const MixerApi& Mixer() { return *LoadMixer().Value(); }

} // namespace

namespace {

int MixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

extern "C" void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

/// Routes libasound's error messages (one "ALSA lib ..." line per step of every failed device
/// probe, also later during playback) to nowhere. SDL loads libasound at run time and unloads
/// it again; this process keeps its own reference, so the library, and the handler set on it,
/// stay for the whole run.
void QuietAlsa()
{
#ifdef __EMSCRIPTEN__
    // The page's sound is Web Audio: no ALSA to quieten, and nothing to load at run time.
#else
    static void* alsa = [] {
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) return library;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")))
            set(&IgnoreAlsaMessage);
        return library;
    }();
    (void)alsa;
#endif
}

/// Sends what is written to the process's stderr to /dev/null while it lives. The sound
/// libraries SDL tries one after another (PipeWire, PulseAudio, ALSA, sndio, ...) each print
/// their own complaints when there is no device; the one warning the caller logs says it all.
class StderrSilenced {
public:
    StderrSilenced()
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~StderrSilenced()
    {
        std::fflush(stderr);
        if (m_saved < 0) return;
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    StderrSilenced(const StderrSilenced&) = delete;
    StderrSilenced& operator=(const StderrSilenced&) = delete;

private:
    int m_saved = -1;
};

} // namespace

Result<std::unique_ptr<SdlMixerBackend>> SdlMixerBackend::Open(std::filesystem::path contentRoot)
{
    if (const Result<const MixerApi*>& mixer = LoadMixer(); !mixer)
        return MakeError(fmt::format("No sound device: {}", mixer.Message()));
    QuietAlsa();
    StderrSilenced quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return MakeError(fmt::format("No sound device: {}", SDL_GetError()));
    // WAV needs no decoder library; without the OGG one, OGG clips fail to load one by one.
    Mixer().Init(MIX_INIT_OGG);
    if (Mixer().OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::string reason = Mix_GetError();
        Mixer().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return MakeError(fmt::format("No sound device: {}", reason));
    }
    std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend(std::move(contentRoot)));
    backend->m_channels.resize(static_cast<std::size_t>(Mixer().AllocateChannels(kInitialChannels)));
    return backend;
}

SdlMixerBackend::~SdlMixerBackend()
{
    Mixer().HaltChannel(-1);
    for (auto& [path, chunk] : m_chunks)
        if (chunk) Mixer().FreeChunk(chunk);
    Mixer().CloseAudio();
    Mixer().Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerBackend::Chunk(const AudioClip& clip)
{
    if (auto it = m_chunks.find(clip.Path()); it != m_chunks.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (clip.Path().empty()) {
        Log::Error("Cannot play a sound clip without a content path");
    } else {
        // Through the content library where there is one: a source folder takes the sounds the
        // build makes from the built content.
        ContentLibrary* library = ContentLibrary::Current();
        std::filesystem::path file = library ? library->FileFor(clip.Path()) : m_root / clip.Path();
        chunk = Mixer().LoadWAV(file.string().c_str());
        if (!chunk) Log::Error(fmt::format("Cannot play {}: {}", file.string(), Mix_GetError()));
    }
    // A clip that failed stays cached as missing: one error, not one per play.
    m_chunks.emplace(clip.Path(), chunk);
    return chunk;
}

int SdlMixerBackend::MainChannel(const AudioSource& source) const
{
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].owner == &source && m_channels[i].mainVoice) return static_cast<int>(i);
    return -1;
}

int SdlMixerBackend::FreeChannel()
{
    // Channels nobody holds first, then finished one-shots, then the silent main voice of
    // another source, which will find a new channel when it plays again.
    int best = -1, bestRank = 3;
    for (std::size_t i = 0; i < m_channels.size() && bestRank > 0; ++i) {
        int ch = static_cast<int>(i);
        if (Mixer().Playing(ch)) continue;
        const Channel& c = m_channels[i];
        int rank = !c.owner ? 0 : !c.mainVoice ? 1 : 2;
        if (rank < bestRank) {
            best = ch;
            bestRank = rank;
        }
    }
    if (best >= 0) return best;
    int have = static_cast<int>(m_channels.size());
    if (have >= kMaxChannels) return -1;
    int now = Mixer().AllocateChannels(std::min(kMaxChannels, std::max(1, have * 2)));
    m_channels.resize(static_cast<std::size_t>(now));
    return now > have ? have : -1;
}

void SdlMixerBackend::Start(int channel, Mix_Chunk* chunk, float volume, bool loop)
{
    Mixer().Volume(channel, MixVolume(volume));
    if (Mixer().PlayChannel(channel, chunk, loop ? -1 : 0) < 0)
        Log::Warning(fmt::format("Cannot start a sound: {}", Mix_GetError()));
}

void SdlMixerBackend::Play(const AudioSource& source, const AudioClip& clip, float volume, bool loop)
{
    Mix_Chunk* chunk = Chunk(clip);
    int channel = MainChannel(source);
    if (!chunk) {
        if (channel >= 0) Mixer().HaltChannel(channel);
        return;
    }
    if (channel < 0) channel = FreeChannel();
    if (channel < 0) return;
    m_channels[static_cast<std::size_t>(channel)] = Channel{&source, true};
    Start(channel, chunk, volume, loop);
}

void SdlMixerBackend::PlayOneShot(const AudioSource& source, const AudioClip& clip, float volume)
{
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    int channel = FreeChannel();
    if (channel < 0) return;
    m_channels[static_cast<std::size_t>(channel)] = Channel{&source, false};
    Start(channel, chunk, volume, false);
}

void SdlMixerBackend::Stop(const AudioSource& source)
{
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].owner != &source) continue;
        Mixer().HaltChannel(static_cast<int>(i));
        m_channels[i] = Channel{};
    }
}

void SdlMixerBackend::SetVolume(const AudioSource& source, float volume)
{
    if (int channel = MainChannel(source); channel >= 0) Mixer().Volume(channel, MixVolume(volume));
}

bool SdlMixerBackend::IsPlaying(const AudioSource& source) const
{
    int channel = MainChannel(source);
    return channel >= 0 && Mixer().Playing(channel) != 0;
}

float SdlMixerBackend::Volume(const AudioSource& source) const
{
    int channel = MainChannel(source);
    if (channel < 0) return 0.0f;
    return static_cast<float>(Mixer().Volume(channel, -1)) / static_cast<float>(MIX_MAX_VOLUME);
}

} // namespace spy
