/*
 * Holds the volumes and the language as static state, loads them on first need and broadcasts
 * changes. Initialisation copies the defaults of the settings asset and then, when the default
 * language index fits the list, lets stored preferences replace them; the resolved asset handle
 * itself marks the state as initialised. A change initialises if needed, updates the static value,
 * writes and saves the preference, and only then raises the notification. Stepping through
 * languages moves the list index and hands the key at that position to the general language
 * change.
 */
#include "game/Scripts/Core/Model/GlobalSetting.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/StaticRecord.h"
#include "engine/core/TypeBuilder.h"
#include "engine/services/Preferences.h"

namespace Scripts::Core::Model {

SPY_DEFINE_TYPE(GlobalSetting)
{
    t.StaticField<&GlobalSetting::MusicVolume>("MusicVolume");
    t.StaticField<&GlobalSetting::SoundVolume>("SoundVolume");
    t.StaticField<&GlobalSetting::CurrentLanguage>("CurrentLanguage");
    t.StaticField<&GlobalSetting::currentLanguageIndex>("currentLanguageIndex");
    t.StaticField<&GlobalSetting::DefaultQuarrowSetting>("DefaultQuarrowSetting");
    t.StaticField<&GlobalSetting::GlobalQuarrowSettingPath>("GlobalQuarrowSettingPath");
}

SPY_STATIC_RECORD(GlobalSetting)

namespace {

/// The true modulo: never negative, whatever the sign of `value`.
std::int32_t Wrap(std::int64_t value, std::size_t count)
{
    // Signed, because with an unsigned count a negative value would be converted to a huge one
    // before the division.
    const auto n = static_cast<std::int64_t>(count);
    // With three entries, -1 gives remainder -1, then 2; 3 gives 0. The count must not be zero,
    // which StepLanguage rules out before calling.
    return static_cast<std::int32_t>(((value % n) + n) % n);
}

} // namespace

void GlobalSetting::ResetToInitialValues()
{
    MusicVolume = 1.0f;
    SoundVolume = 1.0f;
    CurrentLanguage = "English";
    MusicChangeAction = {};
    SoundChangeAction = {};
    LanguageChangeAction = {};
    currentLanguageIndex = 0;
    // Clears the initialised state too, so the next InitializeSetting loads the asset again.
    DefaultQuarrowSetting = nullptr;
}

namespace {

/// A slider moved on a full disk saves on every step: said once, kept pending for the next save.
void Save(spy::PreferencesStore& prefs) { prefs.SaveProgress(); }

/// A stored volume replaces the asset's default; one that is not a number does not.
void ReadStoredVolume(const char* key, float& volume)
{
    spy::PreferencesStore& prefs = spy::Prefs();
    if (!prefs.HasKey(key)) return;
    const float stored = prefs.GetFloat(key, volume);
    if (std::isfinite(stored)) volume = stored;
}

} // namespace

std::vector<std::string>* GlobalSetting::languageKeyList()
{
    QuarrowSetting* asset = DefaultQuarrowSetting.Get();
    return asset ? &asset->LanguagesKey : nullptr;
}

bool GlobalSetting::InitializeSetting()
{
    if (languageKeyList()) return true;
    QuarrowSetting* asset = spy::LoadResource<QuarrowSetting>(GlobalQuarrowSettingPath);
    if (!asset) return false;
    // languageKeyList() resolves this handle, so it must be set before the list is dereferenced
    // below.
    DefaultQuarrowSetting = asset;
    MusicVolume = asset->DefaultBackgroundMusic;
    SoundVolume = asset->DefaultSoundFxMusic;
    currentLanguageIndex = asset->DefaultLanguagesIndex;
    const std::vector<std::string>& list = *languageKeyList();
    // A bad index leaves the language as it was; the record is initialised all the same.
    if (currentLanguageIndex < 0 || static_cast<std::size_t>(currentLanguageIndex) >= list.size()) {
        spy::Log::Error(
            list.empty() ? fmt::format("GlobalSetting: the language list of {} is empty", GlobalQuarrowSettingPath)
                         : fmt::format("GlobalSetting: DefaultLanguagesIndex {} is outside the language list of {} ({} "
                                       "languages)",
                                       currentLanguageIndex, GlobalQuarrowSettingPath, list.size()));
        return true;
    }
    CurrentLanguage = list[static_cast<std::size_t>(currentLanguageIndex)];
    ReadStoredSettings();
    return true;
}

void GlobalSetting::ReadStoredSettings()
{
    ReadStoredVolume(MusicVolumeKey, MusicVolume);
    ReadStoredVolume(SoundVolumeKey, SoundVolume);
    spy::PreferencesStore& prefs = spy::Prefs();
    if (!prefs.HasKey(LanguageKey)) return;
    const std::string stored = prefs.GetString(LanguageKey, CurrentLanguage);
    const std::vector<std::string>& list = *languageKeyList();
    auto it = std::find(list.begin(), list.end(), stored);
    // A language the content no longer offers cannot be shown; the asset's default stands.
    if (it == list.end()) {
        spy::Log::Warning(fmt::format("GlobalSetting: the stored language \"{}\" is not in the language list of {}",
                                      stored, GlobalQuarrowSettingPath));
        return;
    }
    // Keeps the index on the stored language, so the next step starts from there: with the second
    // of three stored, NextLanguage goes to the third.
    currentLanguageIndex = static_cast<std::int32_t>(it - list.begin());
    CurrentLanguage = stored;
}

void GlobalSetting::ChangeMusicVolume(float volume)
{
    // If the asset cannot be loaded, the change is dropped: nothing is set, stored or raised.
    if (!InitializeSetting()) return;
    MusicVolume = volume;
    spy::Prefs().SetFloat(MusicVolumeKey, volume);
    Save(spy::Prefs());
    MusicChangeAction.Raise(volume);
}

void GlobalSetting::ChangeSoundVolume(float volume)
{
    if (!InitializeSetting()) return;
    SoundVolume = volume;
    spy::Prefs().SetFloat(SoundVolumeKey, volume);
    Save(spy::Prefs());
    // Raised last, so a subscriber that reads SoundVolume already sees the new value.
    SoundChangeAction.Raise(volume);
}

void GlobalSetting::NextLanguage() { StepLanguage(1); }

void GlobalSetting::PrevLanguage() { StepLanguage(-1); }

void GlobalSetting::StepLanguage(int step)
{
    if (!InitializeSetting()) return;
    const std::vector<std::string>& list = *languageKeyList();
    if (list.empty()) {
        spy::Log::Error(fmt::format("GlobalSetting: the language list of {} is empty", GlobalQuarrowSettingPath));
        return;
    }
    // The sum is 64-bit so that it cannot overflow. Wrapping also pulls an out-of-range default
    // back into the list: index 7 of 3 languages, stepped by 1, becomes 8 and then 2.
    currentLanguageIndex = Wrap(std::int64_t{currentLanguageIndex} + step, list.size());
    ChangeCurrentLanguage(list[static_cast<std::size_t>(currentLanguageIndex)]);
}

void GlobalSetting::ChangeCurrentLanguage(std::string language)
{
    if (!InitializeSetting()) return;
    // The parameter is a copy, so moving out of it leaves the asset's list intact when
    // StepLanguage passes an element.
    CurrentLanguage = std::move(language);
    spy::Prefs().SetString(LanguageKey, CurrentLanguage);
    Save(spy::Prefs());
    // Subscribers get their own copy: one that changes the language again must not change
    // what the others hear.
    const std::string announced = CurrentLanguage;
    LanguageChangeAction.Raise(announced);
}

} // namespace Scripts::Core::Model
