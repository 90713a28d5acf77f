/*
 * Checks how audio sources sound through the SDL mixer by reading the mixer's own playback state.
 * The fixture builds a headless world over a temporary content folder, opens the mixer on that
 * folder and hands it to the audio system. Tests then act through the sources or the audio system
 * and look at the outcome in the mixer. Opening needs a sound driver that SDL can start, so
 * without one the fixture's tests are skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl_audio/SdlMixerBackend.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestTypes.h"

using namespace spy;

namespace {

const std::filesystem::path kFixtureSounds =
    std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/fixtures/search/sounds";

using spytest::ScopedEnv;

/// A headless world over a content folder holding one WAV clip, with the mixer as its backend.
struct AudioMixerTest : ::testing::Test {
    spytest::TempContent content;
    std::unique_ptr<World> world;
    ContentLibrary* library = nullptr;
    // Not owned: SetUp() hands the backend to the audio system and keeps this pointer for looking
    // inside it.
    SdlMixerBackend* mixer = nullptr;
    AudioClip* clip = nullptr;

    void SetUp() override
    {
        Log::SetEcho(false);
        content.SceneList({"Main"});
        content.Write("scenes/Main.json", R"({"objects": []})");
        std::filesystem::create_directories(content.Root() / "sounds");
        std::filesystem::copy_file(kFixtureSounds / "find.wav", content.Root() / "sounds/find.wav");
        HeadlessConfig config;
        config.content = content.Root();
        auto made = CreateHeadlessWorld(std::move(config));
        ASSERT_TRUE(made) << made.Message();
        world = std::move(made.Value().world);
        library = made.Value().content;
        ASSERT_TRUE(world->LoadSceneNow("Main"));

        auto opened = SdlMixerBackend::Open(content.Root());
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        // A machine without sound skips the test, but the dummy driver needs no device, so with it
        // a failed open falls through to the assertion below.
        if (!opened && !(driver && std::string(driver) == "dummy")) GTEST_SKIP() << opened.Message();
        ASSERT_TRUE(opened) << opened.Message();
        // The pointer has to be taken before the next line moves the owner away.
        mixer = opened.Value().get();
        AudioSystem::Current().SetBackend(std::move(opened).Value());
        clip = library->Load<AudioClip>("sounds/find.wav");
        ASSERT_NE(clip, nullptr);
    }
    void TearDown() override
    {
        world.reset();
        Log::SetEcho(true);
    }
    AudioSource& Source(const std::string& name) { return *SceneObject::Create(name)->AddComponent<AudioSource>(); }
};

} // namespace

TEST(SdlMixerOpen, WithoutASoundDeviceOpeningFailsAsNoSoundDevice)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    auto opened = SdlMixerBackend::Open(".");
    ASSERT_FALSE(opened);
    // rfind with start 0 can match only at index 0, so this is a starts-with test.
    EXPECT_EQ(opened.Message().rfind("No sound device: ", 0), 0u) << opened.Message();
}

TEST_F(AudioMixerTest, SourceMainVoicePlaysLoopsTakesVolumeAndStops)
{
    AudioSource& speaker = Source("Speaker");
    speaker.SetClip(clip);
    // Looping keeps a short clip from running out between Play() and the IsPlaying() checks.
    speaker.loop = true;
    speaker.SetVolume(0.5f);
    speaker.Play();
    EXPECT_TRUE(mixer->IsPlaying(speaker));
    EXPECT_FLOAT_EQ(mixer->Volume(speaker), 0.5f);

    speaker.SetVolume(0.25f);
    EXPECT_FLOAT_EQ(mixer->Volume(speaker), 0.25f);

    speaker.PlayOneShot(clip, 1.0f);
    speaker.Play();
    EXPECT_TRUE(mixer->IsPlaying(speaker)) << "playing again restarts the looping voice";
    EXPECT_FLOAT_EQ(mixer->Volume(speaker), 0.25f) << "the one-shot left the main voice alone";

    speaker.Stop();
    EXPECT_FALSE(mixer->IsPlaying(speaker));
}

TEST_F(AudioMixerTest, EverySourceGetsItsOwnVoiceAndTheMixerGrowsForThem)
{
    std::vector<AudioSource*> speakers;
    // Four more than the mixer starts with, so the last four sources find no free channel unless
    // it grows.
    int count = SdlMixerBackend::kInitialChannels + 4;
    for (int i = 0; i < count; ++i) {
        AudioSource& s = Source("Speaker " + std::to_string(i));
        s.SetClip(clip);
        s.loop = true;
        s.Play();
        speakers.push_back(&s);
    }
    EXPECT_GE(mixer->ChannelCount(), count);
    for (AudioSource* s : speakers) EXPECT_TRUE(mixer->IsPlaying(*s)) << s->Owner().Name();
    speakers[0]->Stop();
    EXPECT_FALSE(mixer->IsPlaying(*speakers[0]));
    EXPECT_TRUE(mixer->IsPlaying(*speakers[1])) << "stopping one source leaves the others";
}

TEST_F(AudioMixerTest, ClipThatCannotBeReadLogsOneErrorAndStaysSilent)
{
    // The file exists, so the failure comes from decoding its text as sound, not from a missing
    // path.
    content.Write("sounds/broken.wav", "not a sound");
    AudioClip broken;
    broken.SetPath("sounds/broken.wav");
    AudioSource& speaker = Source("Speaker");
    LogCapture log;
    // Three attempts through two entry points must yield one error, so a failed load has to be
    // remembered instead of reported again.
    AudioSystem::Current().Play(speaker, broken, 1.0f, false);
    AudioSystem::Current().PlayOneShot(speaker, broken, 1.0f);
    AudioSystem::Current().Play(speaker, broken, 1.0f, false);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "broken.wav"), 1u);
    EXPECT_FALSE(mixer->IsPlaying(speaker));
}
