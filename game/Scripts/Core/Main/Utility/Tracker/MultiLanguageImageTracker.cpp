/*
 * Keeps the sprite of the UI image on the owner in step with a language key. Starting builds a map
 * from the authored records and applies the current key; later keys arrive through GlobalSetting's
 * language notification, subscribed on enable and dropped on disable. Both routes end in the same
 * map lookup.
 */
#include "game/Scripts/Core/Main/Utility/Tracker/MultiLanguageImageTracker.h"

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"

namespace Scripts::Core::Main::Utility::Tracker {

using Model::GlobalSetting;

SPY_DEFINE_TYPE(MultiLanguageImageTracker)
{
    t.Field<&MultiLanguageImageTracker::LanguageValue>("LanguageValue");
    t.State<&MultiLanguageImageTracker::TargetImage>("TargetImage");
}

void MultiLanguageImageTracker::OnStart()
{
    // The player's stored choice, not the record's initial value, whichever object of the
    // scene starts first.
    GlobalSetting::InitializeSetting();
    TargetImage = GetComponent<spy::UIImage>();
    BuildDictionary();
    OverwriteTextData(GlobalSetting::CurrentLanguage);
}

void MultiLanguageImageTracker::BuildDictionary()
{
    // emplace keeps an entry that is already there, so leftovers would beat the records.
    LanguageDic.clear();
    for (const Model::MultiLanguageImageModel& record : LanguageValue)
        LanguageDic.emplace(record.LanguageKey, record.Value);
}

void MultiLanguageImageTracker::OverwriteTextData(const std::string& languageKey)
{
    auto it = LanguageDic.find(languageKey);
    if (it == LanguageDic.end()) {
        spy::Log::Error(Owner().Name() + " not contain" + languageKey);
        return;
    }
    // Reached only with a record for the key; otherwise the previous picture stays.
    if (spy::UIImage* image = TargetImage.Get()) image->sprite = it->second;
}

void MultiLanguageImageTracker::OnEnable()
{
    GlobalSetting::LanguageChangeAction.Subscribe<&MultiLanguageImageTracker::OverwriteTextData>(this);
}

void MultiLanguageImageTracker::OnDisable()
{
    GlobalSetting::LanguageChangeAction.Unsubscribe<&MultiLanguageImageTracker::OverwriteTextData>(this);
}

} // namespace Scripts::Core::Main::Utility::Tracker
