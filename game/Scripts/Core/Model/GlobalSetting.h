#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/NotificationList.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "game/Scripts/Core/Model/QuarrowSetting.h"

namespace Scripts::Core::Model {

/// The level framework's settings for the whole run of the app: music and sound-effect volume
/// and the current language, each announced when it changes and kept in the preferences store
/// (MusicVolumeKey, SoundVolumeKey, LanguageKey) as soon as it changes. Every run starts from the
/// initial values below; InitializeSetting(), which the title scene and the trackers call on
/// start and every change calls first if nobody did, takes the stored choices, or the settings
/// asset's defaults where none is stored.
///
/// An app-run static record: static members only, back to their initial values whenever a
/// world starts (see engine/core/StaticRecord.h).
class GlobalSetting {
    SPY_RECORD_NAMED(GlobalSetting, "Scripts.Core.Model.GlobalSetting")

    GlobalSetting() = delete;

    /// Current music volume; 1 until initialised.
    static inline float MusicVolume = 1.0f;
    /// Current sound-effect volume; 1 until initialised.
    static inline float SoundVolume = 1.0f;
    /// Current language key; "English" until initialised.
    static inline std::string CurrentLanguage = "English";
    /// Raised with the new music volume.
    static inline spy::NotificationList<float> MusicChangeAction;
    /// Raised with the new sound-effect volume.
    static inline spy::NotificationList<float> SoundChangeAction;
    /// Raised with the new language key, also when it is the same as before.
    static inline spy::NotificationList<const std::string&> LanguageChangeAction;
    /// Preferences-store keys of the player's choices: floats for the volumes, a string for the
    /// language key.
    static constexpr const char* MusicVolumeKey = "MusicVolume";
    static constexpr const char* SoundVolumeKey = "SoundVolume";
    static constexpr const char* LanguageKey = "Language";
    /// Content path of the settings asset.
    static inline const std::string GlobalQuarrowSettingPath = "QuarrowSetting/DefaultQuarrowSetting";

    /// Takes the stored choices, else the defaults of the settings asset, once per run; raises
    /// nothing. A stored language must be in the asset's list. False when the asset cannot be
    /// loaded: the record stays as it was, and the next call tries again.
    static bool InitializeSetting();
    /// Sets the music volume as given (the sliders keep it in 0..1) and announces it.
    static void ChangeMusicVolume(float volume);
    /// Sets the sound-effect volume as given and announces it.
    static void ChangeSoundVolume(float volume);
    /// The next language of the list, wrapping to the first.
    static void NextLanguage();
    /// The previous language of the list, wrapping to the last.
    static void PrevLanguage();
    /// Makes any key the current language and announces it; the list position stays.
    static void ChangeCurrentLanguage(std::string language);

    /// Whether the language list has been taken from the settings asset.
    static bool IsInitialized() { return languageKeyList() != nullptr; }
    /// Position of the current language in the language list.
    static std::int32_t CurrentLanguageIndex() { return currentLanguageIndex; }

    /// Back to the values the app starts with, subscribers dropped.
    static void ResetToInitialValues();

private:
    /// The settings asset's own list (shared, not copied), or nullptr until initialised.
    static std::vector<std::string>* languageKeyList();
    static void StepLanguage(int step);
    static void ReadStoredSettings();

    static inline std::int32_t currentLanguageIndex = 0;
    static inline spy::Handle<QuarrowSetting> DefaultQuarrowSetting;
};

} // namespace Scripts::Core::Model
