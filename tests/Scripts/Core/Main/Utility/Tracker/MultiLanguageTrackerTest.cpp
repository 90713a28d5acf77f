/*
 * Starts small scenes with language and volume trackers and checks what the label, image or audio
 * source beside each tracker holds after a settings change. The fixture writes the content, starts
 * the scene and runs one frame. The tests then change the language or a volume through the static
 * GlobalSetting and read the result at once, with no further frame in between. The last test
 * builds its own scene, because it needs a preferences store that is filled before the start.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/services/PreferencesStore.h"
#include "engine/ui/InputModeText.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIImage.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"
#include "tests/Scripts/FrameworkKit.h"

using nlohmann::json;
using Scripts::Core::Model::GlobalSetting;

namespace {

json Texts(std::initializer_list<std::pair<const char*, const char*>> records)
{
    // An explicit array, because a default json value is null and would stay null for an empty
    // list of records. The order given is kept and a key may occur twice, which the Hello label
    // relies on.
    json out = json::array();
    for (const auto& [key, value] : records) out.push_back({{"LanguageKey", key}, {"Value", value}});
    return out;
}

json Label(const std::string& name, json records, bool enabled = true)
{
    return {{"name", name},
            {"components",
             json::array({{{"type", "TextLabel"}, {"text", "unset"}},
                          {{"type", "MultiLanguageTextTracker"}, {"enabled", enabled}, {"LanguageValue", records}}})}};
}

/// Labels, a flag and two volume trackers; nothing but the trackers themselves initialises the
/// settings.
struct Trackers : ::testing::Test {
    spytest::SceneWorld scene;
    void SetUp() override
    {
        // The settings, sprites and sound are written before Start, so that they are there when
        // the scene's components first look for them.
        spytest::framework::WriteSettings(scene);
        scene.File("flags/en.json", {{"type", "Sprite"}});
        scene.File("flags/ru.json", {{"type", "Sprite"}});
        scene.Bytes("sounds/music.wav", spytest::framework::SilentWav(0.5f));
        json flag = {
            {"name", "Flag"},
            {"components",
             json::array({{{"type", "UIImage"}},
                          {{"type", "MultiLanguageImageTracker"},
                           {"LanguageValue", json::array({{{"LanguageKey", "English"}, {"Value", "flags/en"}},
                                                          {{"LanguageKey", "Русский"}, {"Value", "flags/ru"}}})}}})}};
        auto sound = [](const char* name, const char* tracker) {
            return json{{"name", name},
                        {"components",
                         json::array({{{"type", "AudioSource"}, {"clip", "sounds/music.wav"}}, {{"type", tracker}}})}};
        };
        // Hello has two English records, "Hello" and then "Later", to show which of two equal keys
        // counts. OnlyEnglish has no Russian record and so covers the case of a missing language.
        // The volume trackers' audio sources set no volume of their own.
        scene.Start(
            {{"objects",
              json::array({Label("Hello", Texts({{"English", "Hello"}, {"Русский", "Привет"}, {"English", "Later"}})),
                           Label("OnlyEnglish", Texts({{"English", "Play"}})),
                           Label("Sleeper", Texts({{"English", "Night"}, {"Русский", "Ночь"}})), flag,
                           sound("Music", "MusicVolumeTracker"), sound("Effects", "SoundVolumeTracker")})}});
        scene.Frames(1);
    }
    std::string Text(const std::string& object) { return scene.Get<spy::TextLabel>(object)->Text(); }
    std::string FlagPath() { return scene.Get<spy::UIImage>("Flag")->sprite->Path(); }
    float Volume(const std::string& object) { return scene.Get<spy::AudioSource>(object)->volume; }
};

} // namespace

TEST_F(Trackers, LanguageTrackersShowTheCurrentLanguageAndFollowItsChanges)
{
    EXPECT_TRUE(GlobalSetting::IsInitialized()) << "a tracker's start loads the settings record before it reads it";
    EXPECT_EQ(Text("Hello"), "Hello") << "the first record of a key wins";
    EXPECT_EQ(FlagPath(), "flags/en");

    // Capturing starts only now, so the line counted below comes from the language change and not
    // from the start of the scene.
    spy::LogCapture log;
    GlobalSetting::NextLanguage();
    EXPECT_EQ(Text("Hello"), "Привет");
    EXPECT_EQ(FlagPath(), "flags/ru");
    EXPECT_EQ(Text("OnlyEnglish"), "Play") << "a tracker without the language keeps its text";
    // Hello, Sleeper and the flag have a Russian record and log nothing; the one line belongs to
    // OnlyEnglish.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Count(spy::LogLevel::Error, "OnlyEnglish not containРусский"), 1u) << log.Lines()[0].text;

    GlobalSetting::PrevLanguage();
    EXPECT_EQ(Text("Hello"), "Hello");
    EXPECT_EQ(Text("OnlyEnglish"), "Play");
}

TEST_F(Trackers, ALanguageTrackerDisabledDuringAChangeShowsTheOldTextUntilTheNextChange)
{
    ASSERT_EQ(Text("Sleeper"), "Night");
    scene.Find("Sleeper")->SetActive(false);
    // Announced while Sleeper is inactive, so its tracker misses the change. Being enabled again
    // does not make it catch up, hence "Night" below.
    GlobalSetting::ChangeCurrentLanguage("Русский");
    scene.Find("Sleeper")->SetActive(true);
    EXPECT_EQ(Text("Sleeper"), "Night");
    // Русский is already the current language here. The label catches up only because choosing the
    // same key again is announced again; skipping equal keys would leave it at "Night".
    GlobalSetting::ChangeCurrentLanguage("Русский");
    EXPECT_EQ(Text("Sleeper"), "Ночь");
}

TEST_F(Trackers, VolumeTrackersFollowTheirVolumeFromTheirStartUntilFirstDisabled)
{
    EXPECT_FLOAT_EQ(Volume("Music"), 0.5f) << "the settings asset's default, loaded by the tracker's start";
    EXPECT_FLOAT_EQ(Volume("Effects"), 0.5f);
    GlobalSetting::ChangeMusicVolume(0.3f);
    EXPECT_FLOAT_EQ(Volume("Music"), 0.3f);
    EXPECT_FLOAT_EQ(Volume("Effects"), 0.5f) << "a music change leaves the sound effects";
    GlobalSetting::ChangeSoundVolume(0.7f);
    EXPECT_FLOAT_EQ(Volume("Effects"), 0.7f);
    EXPECT_FLOAT_EQ(Volume("Music"), 0.3f);

    // Going off and on once ends the following for good: 0.9 is set below, yet the source stays at
    // 0.3. The language tracker of Sleeper differs, as it hears the next change after being
    // enabled again.
    scene.Find("Music")->SetActive(false);
    scene.Find("Music")->SetActive(true);
    GlobalSetting::ChangeMusicVolume(0.9f);
    EXPECT_FLOAT_EQ(Volume("Music"), 0.3f) << "a tracker enabled again no longer follows";
}

// A component that writes its own label from text fields (here the touch and mouse wordings of
// a hint) gets them in the current language before its own hooks read them, and again on
// every change; a tracker naming something the object lacks says so once.
TEST(MultiLanguageFieldTracker, WritesAnotherComponentsTextFieldBeforeItsHooksAndOnEveryChange)
{
    // The target is given by two strings, a component type and a field name, so a wrong name shows
    // up only at run time. The last two trackers of the scene use this to miss on purpose.
    auto tracker = [](const char* component, const char* field, json records) {
        return json{{"type", "MultiLanguageFieldTracker"},
                    {"Component", component},
                    {"Field", field},
                    {"LanguageValue", records}};
    };
    spytest::SceneWorld scene;
    spytest::framework::WriteSettings(scene);
    spy::LogCapture log;
    // The player chose Russian in an earlier run; the tracker's creation loads the settings record.
    auto prefs = spy::PreferencesStore::OpenInMemory();
    // Has to be set before Start, which takes the store over by std::move; `prefs` is not to be
    // used after that.
    prefs->SetString("Language", "Русский");
    // The fields of InputModeText are written in English in the scene, so Russian wording found
    // later can only come from the two trackers listed before it.
    scene.Start(
        {{"objects",
          json::array(
              {{{"name", "Hint"},
                {"components",
                 json::array(
                     {{{"type", "TextLabel"}},
                      tracker("InputModeText", "touchText", Texts({{"English", "Swipe"}, {"Русский", "Проведите"}})),
                      tracker("InputModeText", "mouseText", Texts({{"English", "Drag"}, {"Русский", "Тяните"}})),
                      {{"type", "InputModeText"}, {"touchText", "Swipe"}, {"mouseText", "Drag"}},
                      tracker("BannerAd", "text", Texts({{"English", "x"}, {"Русский", "y"}})),
                      tracker("InputModeText", "enabled", Texts({{"English", "x"}, {"Русский", "y"}}))})}}})}},
        0, std::move(prefs));
    scene.Frames(1);
    spy::SceneObject* hint = scene.Find("Hint");
    auto* mode = hint->GetComponent<spy::InputModeText>();
    EXPECT_EQ(hint->GetComponent<spy::TextLabel>()->Text(), "Проведите") << "in place before the enable hook";
    EXPECT_EQ(mode->mouseText, "Тяните");

    GlobalSetting::ChangeCurrentLanguage("English");
    EXPECT_EQ(mode->touchText, "Swipe");
    EXPECT_EQ(mode->mouseText, "Drag");
    // Switching the hint off and on runs the enable hooks again, and the label is read only after
    // that: the language change itself is checked on the two fields, not on the label.
    hint->SetActive(false);
    hint->SetActive(true);
    EXPECT_EQ(hint->GetComponent<spy::TextLabel>()->Text(), "Swipe") << "the component takes the field when it uses it";

    // Two languages have been applied by now, Russian at the start and English at the change, so
    // one line for each attempt would make this count 2.
    EXPECT_EQ(log.Count(spy::LogLevel::Error,
                        "MultiLanguageFieldTracker on \"Hint\": no component \"BannerAd\" on the object"),
              1u);
    EXPECT_EQ(log.Count(spy::LogLevel::Error,
                        "MultiLanguageFieldTracker on \"Hint\": \"InputModeText\" has no text field "
                        "\"enabled\""),
              1u)
        << "once per tracker, not once per change";
}
