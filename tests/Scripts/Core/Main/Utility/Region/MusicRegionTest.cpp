/*
 * Checks that pressing a music region plays its clip at the current sound volume. The test reads
 * the audio system's record of played sounds, changes the volume between two presses and finally
 * destroys the region to see its subscription go.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"
#include "tests/Scripts/FrameworkKit.h"

using nlohmann::json;
using Scripts::Core::Model::GlobalSetting;

TEST(MusicRegion, APressPlaysItsSoundAtTheSoundVolumeAndFollowsEveryChange)
{
    spytest::SceneWorld scene(0.1f);
    spytest::framework::WriteSettings(scene, json::array({"English", "Русский"}), 0, {{"DefaultSoundFxMusic", 0.4}});
    scene.Bytes("sounds/wave.wav", spytest::framework::SilentWav(1.0f));
    scene.Start({{"objects",
                  {{{"name", "Main Camera"},
                    {"position", {0, 0, -10}},
                    {"components", json::array({{{"type", "Camera"}, {"orthographic", true}}})}},
                   {{"name", "Sea"},
                    {"components", json::array({{{"type", "AudioSource"}, {"clip", "sounds/wave.wav"}},
                                                {{"type", "MusicRegion"}},
                                                {{"type", "BoxCollider2D"}}})}}}}});
    // As the title scene does before any level starts.
    ASSERT_TRUE(GlobalSetting::InitializeSetting());
    // The settings are initialised before this first frame, so the region begins with the asset's
    // 0.4 and not with the volume of an uninitialised record.
    scene.Frames(1);
    // Collects the volumes of this source in the order recorded, so index 0 is the first press and
    // index 1 the one after the change.
    auto played = [&] {
        std::vector<float> volumes;
        for (const spy::PlayedSound& s : spy::AudioSystem::Current().Played())
            if (s.source == "Sea") volumes.push_back(s.volume);
        return volumes;
    };
    EXPECT_TRUE(played().empty()) << "silent until pressed";
    spytest::framework::Tap(scene, "Sea");
    GlobalSetting::ChangeSoundVolume(0.9f);
    spytest::framework::Tap(scene, "Sea");
    const std::vector<float> volumes = played();
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_NEAR(volumes[0], 0.4f, 1e-6f) << "the settings' volume at start";
    EXPECT_NEAR(volumes[1], 0.9f, 1e-6f) << "the new volume after the change";

    // Compared relative to the count before, so other subscribers do not affect the result.
    const std::size_t subscribers = GlobalSetting::SoundChangeAction.Count();
    spy::Destroy(scene.Find("Sea"));
    scene.Frames(1);
    EXPECT_EQ(GlobalSetting::SoundChangeAction.Count(), subscribers - 1) << "unsubscribed when destroyed";
    // Announces one more change after the region is gone; getting through the call is the check.
    GlobalSetting::ChangeSoundVolume(0.2f);
}
