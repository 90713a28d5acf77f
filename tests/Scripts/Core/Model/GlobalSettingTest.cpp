/*
 * Checks the static settings record: how it is filled from its asset and the preferences store,
 * how changes are announced and saved, and what a bad list, index, key, asset or disk leads to.
 * Most tests build a Settings object, which starts a world with one listening component but leaves
 * the record uninitialised, so the test itself decides which call loads it. The record is shared
 * by the whole process, and the tests count on a new world bringing back its initial values,
 * volumes of 1.0 and English. The listener keeps its notifications as strings in one list, so a
 * comparison covers their number, order and values together.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/services/Preferences.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"
#include "tests/Scripts/FrameworkKit.h"
#include "tests/support/FullDisk.h"

using nlohmann::json;
using Scripts::Core::Model::GlobalSetting;

namespace {

/// Hears the three notification lists of the settings.
class SettingsEar : public spy::Component {
    SPY_TYPE(SettingsEar, spy::Component)
    std::vector<std::string> heard;
    // fmt prints a float with the fewest digits that still identify it, so 0.8f is heard as "music
    // 0.8" and can be compared as text.
    void Music(float v) { heard.push_back(fmt::format("music {}", v)); }
    void Sound(float v) { heard.push_back(fmt::format("sound {}", v)); }
    void Language(const std::string& key) { heard.push_back("language " + key); }

protected:
    // Subscribing happens when the component is enabled, so whatever is announced later in the run
    // lands in `heard`.
    void OnEnable() override
    {
        GlobalSetting::MusicChangeAction.Subscribe<&SettingsEar::Music>(this);
        GlobalSetting::SoundChangeAction.Subscribe<&SettingsEar::Sound>(this);
        GlobalSetting::LanguageChangeAction.Subscribe<&SettingsEar::Language>(this);
    }
};
SPY_DEFINE_TYPE(SettingsEar) {}

/// A world whose content holds the settings asset as given (none when `asset` is null) and a
/// scene with one ear.
struct Settings {
    spytest::SceneWorld scene;
    SettingsEar* ear = nullptr;
    explicit Settings(const json& asset)
    {
        // A null asset writes no file at all, which is how a test gets a world without settings.
        if (!asset.is_null()) scene.File("QuarrowSetting/DefaultQuarrowSetting.json", asset);
        scene.Start(
            {{"objects", json::array({{{"name", "Ear"}, {"components", json::array({{{"type", "SettingsEar"}}})}}})}});
        // The component belongs to the scene, so this pointer is good only while `scene` lives.
        ear = scene.Get<SettingsEar>("Ear");
    }
};

// Volumes are left out unless `extra` names them, and the tests then expect 0.5 for both. `extra`
// is merged last, so it would also replace a key set here.
json Asset(json keys, int index = 0, json extra = json::object())
{
    json a = {{"type", "QuarrowSetting"}, {"LanguagesKey", keys}, {"DefaultLanguagesIndex", index}};
    a.update(extra);
    return a;
}

} // namespace

TEST(GlobalSetting, InitialisationTakesTheAssetsDefaultsOnceAndAnnouncesNothing)
{
    // The list holds Deutsch alone, while a new run begins with English, so the language seen
    // after the initialisation must come from the asset.
    Settings s(Asset({"Deutsch"}));
    EXPECT_FLOAT_EQ(GlobalSetting::MusicVolume, 1.0f) << "the values of a new run";
    EXPECT_FLOAT_EQ(GlobalSetting::SoundVolume, 1.0f);
    EXPECT_EQ(GlobalSetting::CurrentLanguage, "English");
    EXPECT_FALSE(GlobalSetting::IsInitialized());
    ASSERT_TRUE(GlobalSetting::InitializeSetting());
    EXPECT_FLOAT_EQ(GlobalSetting::MusicVolume, 0.5f);
    EXPECT_FLOAT_EQ(GlobalSetting::SoundVolume, 0.5f);
    EXPECT_EQ(GlobalSetting::CurrentLanguage, "Deutsch");
    EXPECT_TRUE(s.ear->heard.empty());

    GlobalSetting::ChangeSoundVolume(0.25f);
    // An announcement made by this second call would show up as another entry after "sound 0.25".
    GlobalSetting::InitializeSetting();
    EXPECT_FLOAT_EQ(GlobalSetting::SoundVolume, 0.25f) << "a second initialisation changes nothing";
    EXPECT_EQ(s.ear->heard, (std::vector<std::string>{"sound 0.25"}));
}

TEST(GlobalSetting, TheFirstChangeOfARunInitialisesTheRecordFirstAndItsValueWins)
{
    Settings s(Asset({"English", "Русский"}, 1, {{"DefaultBackgroundMusic", 0.3}, {"DefaultSoundFxMusic", 0.6}}));
    // This call loads the record before it applies its value: index 1 gives Русский, the sound
    // volume becomes 0.6, and the asset's 0.3 for music gives way to 0.8. Only "music 0.8" is
    // heard, so loading stays silent here too.
    GlobalSetting::ChangeMusicVolume(0.8f);
    EXPECT_FLOAT_EQ(GlobalSetting::MusicVolume, 0.8f);
    EXPECT_FLOAT_EQ(GlobalSetting::SoundVolume, 0.6f);
    EXPECT_EQ(GlobalSetting::CurrentLanguage, "Русский");
    EXPECT_EQ(s.ear->heard, (std::vector<std::string>{"music 0.8"}));
    GlobalSetting::ChangeMusicVolume(1.7f);
    EXPECT_FLOAT_EQ(GlobalSetting::MusicVolume, 1.7f) << "passed on as given; the sliders keep it in range";
}

TEST(GlobalSetting, LanguagesWrapAroundTheListAndEveryStepIsAnnounced)
{
    // From index 2 of three, next goes to 3 and wraps to 0, "A"; from 0, prev goes to -1 and wraps
    // to 2, "C". A key outside the list becomes the current language without moving the position:
    // after "X" it is still 0, so next gives "B" at 1.
    struct Case {
        const char* name;
        json keys;
        int index;
        std::vector<const char*> steps; // "next", "prev" or a key to change to
        std::vector<std::string> heard;
        const char* current;
        int position;
    } cases[] = {
        {"next on the last selects the first", {"A", "B", "C"}, 2, {"next"}, {"language A"}, "A", 0},
        {"prev on the first selects the last", {"A", "B", "C"}, 0, {"prev"}, {"language C"}, "C", 2},
        {"one language is chosen again, and announced",
         {"A"},
         0,
         {"next", "prev"},
         {"language A", "language A"},
         "A",
         0},
        {"a key outside the list keeps the position",
         {"A", "B", "C"},
         0,
         {"X", "next"},
         {"language X", "language B"},
         "B",
         1},
        {"the same key again is announced again", {"A", "B"}, 0, {"A"}, {"language A"}, "A", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so no position carries over. The first step also initialises
        // the record, which adds nothing to `heard`.
        Settings s(Asset(c.keys, c.index));
        for (const char* step : c.steps) {
            // As a std::string the step is compared by its characters; == on two const char* would
            // compare addresses.
            std::string what = step;
            if (what == "next")
                GlobalSetting::NextLanguage();
            else if (what == "prev")
                GlobalSetting::PrevLanguage();
            else
                GlobalSetting::ChangeCurrentLanguage(what);
        }
        EXPECT_EQ(s.ear->heard, c.heard);
        EXPECT_EQ(GlobalSetting::CurrentLanguage, c.current);
        EXPECT_EQ(GlobalSetting::CurrentLanguageIndex(), c.position);
    }
}

TEST(GlobalSetting, ABadLanguageListOrIndexIsOneErrorLineAndKeepsTheLanguage)
{
    const std::string empty = "GlobalSetting: the language list of QuarrowSetting/DefaultQuarrowSetting is empty";
    // A bad index is reported but still counts as the starting point of a step. Index 5 of two: 5
    // + 1 = 6, which wraps to 0, "A". Index -1 of three: -1 - 1 = -2, plus 3 is 1, "B"; the %
    // operator alone would leave -2 negative. With an empty list, next logs the line twice, once
    // for the initialisation and once for the step, and announces nothing.
    struct Case {
        const char* name;
        json asset;
        const char* step;
        std::vector<std::string> errors;
        const char* language;
        std::vector<std::string> heard;
    } cases[] = {
        {"an empty list", Asset(json::array()), "init", {empty}, "English", {}},
        {"an empty list, then next", Asset(json::array()), "next", {empty, empty}, "English", {}},
        {"an index past the end",
         Asset({"A", "B"}, 5),
         "init",
         {"GlobalSetting: DefaultLanguagesIndex 5 is outside the language list of "
          "QuarrowSetting/DefaultQuarrowSetting (2 languages)"},
         "English",
         {}},
        {"an index past the end, then next wraps to the list",
         Asset({"A", "B"}, 5),
         "next",
         {"GlobalSetting: DefaultLanguagesIndex 5 is outside the language list of "
          "QuarrowSetting/DefaultQuarrowSetting (2 languages)"},
         "A",
         {"language A"}},
        {"a negative index, then prev",
         Asset({"A", "B", "C"}, -1),
         "prev",
         {"GlobalSetting: DefaultLanguagesIndex -1 is outside the language list of "
          "QuarrowSetting/DefaultQuarrowSetting (3 languages)"},
         "B",
         {"language B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands before Settings, so lines logged while the scene starts are compared as well.
        spy::LogCapture log;
        Settings s(c.asset);
        std::string step = c.step;
        if (step == "init") {
            // True even for an empty list or a bad index: these cost the language choice, not the
            // initialisation.
            EXPECT_TRUE(GlobalSetting::InitializeSetting());
        } else if (step == "next") {
            GlobalSetting::NextLanguage();
        } else {
            GlobalSetting::PrevLanguage();
        }
        std::vector<std::string> errors;
        for (const spy::LogLine& line : log.Lines()) {
            // A warning or info line fails the case too, so the expected errors must be all that
            // was logged.
            EXPECT_EQ(line.level, spy::LogLevel::Error);
            errors.push_back(line.text);
        }
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(GlobalSetting::CurrentLanguage, c.language);
        EXPECT_EQ(s.ear->heard, c.heard);
        EXPECT_TRUE(GlobalSetting::IsInitialized()) << "the record counts as initialised all the same";
        EXPECT_FLOAT_EQ(GlobalSetting::MusicVolume, 0.5f) << "with the asset's volumes";
    }
}

TEST(GlobalSetting, WithoutItsAssetTheRecordStaysAsItWasAndTheNextCallTriesAgain)
{
    spy::LogCapture log;
    // nullptr becomes a json null, so no settings file is written.
    Settings s(nullptr);
    GlobalSetting::ChangeMusicVolume(0.2f);
    EXPECT_FALSE(GlobalSetting::IsInitialized());
    EXPECT_FLOAT_EQ(GlobalSetting::MusicVolume, 1.0f) << "the change does not complete";
    EXPECT_TRUE(s.ear->heard.empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.CountContaining(spy::LogLevel::Error, "QuarrowSetting/DefaultQuarrowSetting.json"), 1u)
        << log.Lines()[0].text;

    // The file appears while the same scene is running. The call below succeeds only if the failed
    // attempt was not remembered as final.
    s.scene.File("QuarrowSetting/DefaultQuarrowSetting.json", Asset({"English"}));
    GlobalSetting::ChangeMusicVolume(0.2f);
    EXPECT_TRUE(GlobalSetting::IsInitialized());
    EXPECT_FLOAT_EQ(GlobalSetting::MusicVolume, 0.2f);
    EXPECT_FLOAT_EQ(GlobalSetting::SoundVolume, 0.5f);
    // Both calls asked for 0.2; a single entry shows that the failed one neither announced its
    // value nor made up for it later.
    EXPECT_EQ(s.ear->heard, (std::vector<std::string>{"music 0.2"}));
}

TEST(GlobalSetting, EveryRunStartsFromTheInitialValues)
{
    {
        // This scope ends the first world before the second one is built, as two runs of the game
        // would follow each other.
        Settings s(Asset({"English", "Русский"}));
        GlobalSetting::ChangeMusicVolume(0.1f);
        GlobalSetting::NextLanguage();
        EXPECT_EQ(GlobalSetting::CurrentLanguage, "Русский");
    }
    Settings again(Asset({"English", "Русский"}));
    // Nothing has initialised the second run yet, so the checks below see the bare initial values
    // and not those of the asset.
    EXPECT_FALSE(GlobalSetting::IsInitialized());
    EXPECT_FLOAT_EQ(GlobalSetting::MusicVolume, 1.0f);
    EXPECT_EQ(GlobalSetting::CurrentLanguage, "English");
    EXPECT_EQ(GlobalSetting::CurrentLanguageIndex(), 0);
    // A subscription left over from the first run would make this 2.
    EXPECT_EQ(GlobalSetting::LanguageChangeAction.Count(), 1u) << "only this run's ear";
}

TEST(GlobalSetting, ChangesAreStoredAtOnceAndTheStoredChoicesWinOverTheAssetsDefaults)
{
    {
        Settings s(Asset({"English", "Русский", "Deutsch"}));
        GlobalSetting::ChangeMusicVolume(0.7f);
        GlobalSetting::ChangeSoundVolume(0.2f);
        GlobalSetting::NextLanguage();
        spy::PreferencesStore& prefs = spy::Prefs();
        // The fallback of -1 is no volume used here, so a missing key cannot pass for a stored
        // value.
        EXPECT_FLOAT_EQ(prefs.GetFloat("MusicVolume", -1.0f), 0.7f);
        EXPECT_FLOAT_EQ(prefs.GetFloat("SoundVolume", -1.0f), 0.2f);
        EXPECT_EQ(prefs.GetString("Language"), "Русский");
    }
    // A stored language that the list lacks falls back to the asset's default, index 0, with one
    // warning. A stored volume that is not a number gives way to the asset's 0.5 without that
    // warning, and the language stored beside it still counts.
    struct Case {
        const char* what;
        float music;
        std::string language;
        float expectedMusic;
        std::string expectedLanguage;
        std::int32_t expectedIndex;
        std::size_t warnings;
    } cases[] = {
        {"stored choices", 0.7f, "Deutsch", 0.7f, "Deutsch", 2, 0},
        {"a language the list no longer has", 0.7f, "Français", 0.7f, "English", 0, 1},
        {"a volume that is not a number", std::nanf(""), "Русский", 0.5f, "Русский", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built by hand because Settings has no way to pass a filled store to Start.
        spytest::SceneWorld scene;
        scene.File("QuarrowSetting/DefaultQuarrowSetting.json", Asset({"English", "Русский", "Deutsch"}));
        auto prefs = spy::PreferencesStore::OpenInMemory();
        // SoundVolume is left out on purpose, so each case also shows the asset's default for a
        // value that was never stored.
        prefs->SetFloat("MusicVolume", c.music);
        prefs->SetString("Language", c.language);
        scene.Start({{"objects", json::array()}}, 0, std::move(prefs));
        spy::LogCapture log;
        ASSERT_TRUE(GlobalSetting::InitializeSetting());
        EXPECT_FLOAT_EQ(GlobalSetting::MusicVolume, c.expectedMusic);
        EXPECT_FLOAT_EQ(GlobalSetting::SoundVolume, 0.5f) << "nothing stored: the asset's default";
        EXPECT_EQ(GlobalSetting::CurrentLanguage, c.expectedLanguage);
        EXPECT_EQ(GlobalSetting::CurrentLanguageIndex(), c.expectedIndex);
        // The text is put together for every case, also where the stored language is in the list;
        // there the expected count is 0.
        EXPECT_EQ(log.Count(spy::LogLevel::Warning,
                            "GlobalSetting: the stored language \"" + c.language +
                                "\" is not in the language list of QuarrowSetting/DefaultQuarrowSetting"),
                  c.warnings);
    }
}

TEST(GlobalSetting, ASliderMovedOnAFullDiskSaysOnceThatItCannotSaveAndSavesWhenThereIsRoom)
{
    // A slider saves on every step: on a full disk each step logged its own error line.
    spytest::FullDisk disk(spytest::FullDisk::Kind::Injected);
    const std::filesystem::path file = disk.Path() / "preferences.db";
    {
        // The scene takes over the store, so the end of this scope lets go of the file before it
        // is opened again below.
        spytest::SceneWorld scene;
        scene.File("QuarrowSetting/DefaultQuarrowSetting.json", Asset({"English", "Русский"}));
        auto opened = spy::PreferencesStore::Open(file);
        ASSERT_TRUE(opened) << opened.Message();
        scene.Start({{"objects", json::array()}}, 0, std::move(opened).Value());
        // The disk is filled only after the store is open and the scene has started, so the setup
        // still has room and just the changes run into the failure.
        disk.Fill();
        spy::LogCapture log;
        // Four saves fail in a row, but the error is logged when saving begins to fail and not for
        // each attempt, hence a count of 1.
        for (float volume : {0.9f, 0.8f, 0.7f, 0.6f}) GlobalSetting::ChangeMusicVolume(volume);
        EXPECT_EQ(log.CountContaining(spy::LogLevel::Error, "Progress cannot be saved: "), 1u);
        EXPECT_TRUE(spy::Prefs().SavesFailing());
        disk.Free();
        // This is the first save with room again, and it is a change of the sound volume. The
        // reopened file must still hold 0.6 for the music, so values that could not be written
        // have to be kept and go out with a later save.
        GlobalSetting::ChangeSoundVolume(0.3f);
        EXPECT_FALSE(spy::Prefs().SavesFailing());
        EXPECT_EQ(log.CountContaining(spy::LogLevel::Info, "progress is saved again"), 1u);
    }
    auto reopened = spy::PreferencesStore::Open(file);
    ASSERT_TRUE(reopened) << reopened.Message();
    EXPECT_FLOAT_EQ(reopened.Value()->GetFloat("MusicVolume", -1.0f), 0.6f) << "the last step is kept";
    EXPECT_FLOAT_EQ(reopened.Value()->GetFloat("SoundVolume", -1.0f), 0.3f);
}
