/*
 * Builds small sound files byte by byte, many of them with chunk sizes that do not match their
 * contents, and checks how the WAV header reader and the file loader answer. The helpers write a
 * claimed size apart from the real body, so a table of cases can lie about lengths. Good files are
 * judged by their length in seconds, bad ones by a piece of the error message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFiles.h"
#include "tests/support/TestTypes.h"

using spy::AudioClip;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first, as RIFF files store numbers: 1600, or 0x640, becomes 40 06 00 00 in hex.
void Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The size is written exactly as given and never compared with the body, which is what lets a case
// claim more than it holds. An odd body gets no pad byte here; the caller adds it.
void Chunk(Bytes& b, const char* id, std::uint32_t size, const Bytes& body = {})
{
    b.insert(b.end(), id, id + 4);
    Put32(b, size);
    b.insert(b.end(), body.begin(), body.end());
}

/// The 16-byte format body of 16-bit PCM: `channels` at `rate` samples a second.
Bytes Format(std::uint16_t channels, std::uint32_t rate)
{
    Bytes f;
    f.push_back(1), f.push_back(0);
    f.push_back(static_cast<std::uint8_t>(channels)), f.push_back(0);
    Put32(f, rate);
    // Bytes per second, at two bytes a sample: 8000 * 1 * 2 = 16000 for mono. The next field is
    // the bytes of one sample across all channels.
    Put32(f, rate * channels * 2);
    f.push_back(static_cast<std::uint8_t>(channels * 2)), f.push_back(0);
    f.push_back(16), f.push_back(0);
    return f;
}

// The overall size stays 0, and the plain file below must still read, so the reader may not rely
// on that field.
Bytes Riff() { return Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}; }

} // namespace

TEST(WavHeader, TheChunkWalkEndsAtTheFilesEndWhateverSizesTheChunksClaim)
{
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error; // nullptr: reads, with `length` seconds
        float length;
    };
    std::vector<Case> cases;
    {
        // The 28-byte file: a chunk claiming 0xFFFFFFF8 bytes, whose 8 + size wraps to 0 in 32 bits.
        Bytes b = Riff();
        // 12 bytes of file header, 8 of chunk header and 8 of body make the 28 checked next.
        Chunk(b, "junk", 0xFFFFFFF8u, Bytes(8, 0));
        ASSERT_EQ(b.size(), 28u);
        cases.push_back({"a chunk size that wraps a 32-bit walk back onto itself", b, "runs past the end", 0});
    }
    {
        Bytes b = Riff();
        // With its pad byte this size rounds up to 2^32, which is 0 again in 32 bits.
        Chunk(b, "LIST", 0xFFFFFFFFu);
        cases.push_back({"the largest odd chunk size", b, "runs past the end", 0});
    }
    {
        Bytes b = Riff();
        Chunk(b, "fmt ", 16, Format(1, 8000));
        Chunk(b, "LIST", 100, Bytes(4, 0));
        cases.push_back({"a chunk cut short by the end of the file", b, "runs past the end", 0});
    }
    {
        Bytes b = Riff();
        Chunk(b, "fmt ", 16, Format(1, 8000));
        // 1600 bytes at 16000 bytes a second last 0.1 seconds.
        Chunk(b, "data", 1600, Bytes(1600, 0));
        cases.push_back({"a plain file", b, nullptr, 0.1f});
    }
    {
        Bytes b = Riff();
        Chunk(b, "fmt ", 16, Format(2, 8000));
        Chunk(b, "note", 3, Bytes{1, 2, 3, 0});
        // The 3200 bytes present, at 8000 * 2 * 2 = 32000 a second, give 0.1 seconds. Without
        // skipping the pad byte before it, the walk would miss this chunk's header.
        Chunk(b, "data", 0xFFFFFFFFu, Bytes(3200, 0));
        cases.push_back({"an odd chunk's pad byte is skipped, and a streamed data size counts only what is there", b,
                         nullptr, 0.1f});
    }
    {
        Bytes b = Riff();
        Chunk(b, "fmt ", 16, Format(1, 8000));
        cases.push_back({"no data chunk", b, "without data", 0});
    }
    {
        Bytes b = Riff();
        Chunk(b, "data", 4, Bytes(4, 0));
        cases.push_back({"data before its format", b, "before its format", 0});
    }
    // Only four bytes, shorter than the file header itself.
    cases.push_back({"not a RIFF file", Bytes{'O', 'g', 'g', 'S'}, "not a RIFF WAVE file", 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioClip clip;
        auto r = spy::ReadWavHeader(c.bytes, clip);
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_NE(r.Message().find(c.error), std::string::npos) << r.Message();
        } else {
            ASSERT_TRUE(r) << r.Message();
            EXPECT_NEAR(clip.length, c.length, 1e-6f);
        }
    }
}

// The loader has to add the full path to whatever the reader reports, so that a broken sound can
// be traced to its file.
TEST(AudioFiles, AFileThatLiesAboutItsChunkSizeFailsToLoadNamingTheFile)
{
    spytest::TempContent content;
    Bytes b = Riff();
    Chunk(b, "junk", 0xFFFFFFF8u, Bytes(8, 0));
    // Built from iterators, since the zero bytes in the header would end a plain C string early.
    content.Write("sounds/bad.wav", std::string(b.begin(), b.end()));
    content.Write("sounds/bad.ogg", "OggS but nothing after");
    for (const char* name : {"sounds/bad.wav", "sounds/bad.ogg"}) {
        SCOPED_TRACE(name);
        auto loaded = spy::LoadAudioFile(content.Root() / name, name);
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.Message().find((content.Root() / name).string()), std::string::npos) << loaded.Message();
    }
}
