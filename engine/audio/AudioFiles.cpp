/*
 * Works out how long a sound lasts and in what format it is stored, without keeping any samples.
 * LoadAudioFile picks the reader by extension: stb_vorbis answers for ".ogg", and everything else
 * is read whole into memory and handed to ReadWavHeader. That walk goes chunk by chunk up to the
 * sound data, whose size it divides by the byte rate from the format chunk, so the format has to
 * come first.
 */
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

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

namespace {
// The top byte is widened to unsigned before its shift; as a plain int, 0x80 or more would land in
// the sign bit.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24); }
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
} // namespace

Result<void> ReadWavHeader(std::span<const std::uint8_t> b, AudioClip& clip)
{
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return MakeError("not a RIFF WAVE file");
    // Positions are 64-bit: a chunk size near 2^32 must move the walk past the end, not wrap
    // it back onto the same chunk.
    const std::uint64_t end = b.size();
    std::uint64_t pos = 12;
    std::uint32_t byteRate = 0;
    bool haveFormat = false;
    while (pos + 8 <= end) {
        const std::uint8_t* head = b.data() + pos;
        const std::uint64_t size = Le32(head + 4);
        const std::uint64_t body = pos + 8;
        if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat || byteRate == 0) return MakeError("WAVE data before its format");
            // Streaming writers leave the data size too large; the samples present are what counts.
            clip.length = static_cast<float>(static_cast<double>(std::min(size, end - body)) / byteRate);
            return {};
        }
        // Past this check the whole chunk lies inside the buffer, so the format fields below need
        // no bounds tests of their own.
        if (size > end - body) return MakeError("a WAVE chunk runs past the end of the file before any data");
        if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16) {
            clip.channels = Le16(b.data() + body + 2);
            clip.sampleRate = static_cast<int>(Le32(b.data() + body + 4));
            // Bytes per second: at 176400, a data chunk of 352800 bytes lasts 2 seconds.
            byteRate = Le32(b.data() + body + 8);
            haveFormat = true;
        }
        // Chunks are padded to an even size, so size 5 at position 12 leads to 20 + 5 + 1 = 26.
        pos = body + size + (size & 1u);
    }
    return MakeError("WAVE file without data");
}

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
    // A file that cannot be opened gives no bytes here and fails below as not being a RIFF WAVE
    // file.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto r = ReadWavHeader(bytes, *clip);
    if (!r) return MakeError(fmt::format("{}: {}", file.string(), r.Message()));
    return std::unique_ptr<Asset>(std::move(clip));
}

} // namespace spy
