#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFiles.h"

// stb_vorbis is C written for one translation unit; only its length query is used here.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif
#include <stb/stb_vorbis.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace spy {

Result<std::unique_ptr<Asset>> LoadAudioFile(const std::filesystem::path& file, std::string_view path)
{
    auto clip = std::make_unique<AudioClip>();
    std::string ext = file.extension().string();
    if (ext == ".ogg") {
        int error = 0;
        stb_vorbis* v = stb_vorbis_open_filename(file.string().c_str(), &error, nullptr);
        if (!v) return MakeError(fmt::format("{}: not a readable Ogg Vorbis file", file.string()));
        stb_vorbis_info info = stb_vorbis_get_info(v);
        clip->sampleRate = static_cast<int>(info.sample_rate);
        clip->channels = info.channels;
        clip->length = stb_vorbis_stream_length_in_seconds(v);
        stb_vorbis_close(v);
        return std::unique_ptr<Asset>(std::move(clip));
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto r = AudioClip::ReadWavHeader(bytes, *clip);
    if (!r) return MakeError(fmt::format("{}: {}", file.string(), r.Message()));
    return std::unique_ptr<Asset>(std::move(clip));
}

} // namespace spy
