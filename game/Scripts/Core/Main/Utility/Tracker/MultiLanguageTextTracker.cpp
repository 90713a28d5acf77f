/*
 * Writes the text for a language key into the label on the owner. The records become a map when
 * the component starts, and the same lookup then serves both the first display and each key raised
 * by GlobalSetting while the tracker is subscribed, which lasts from enable to disable.
 */
#include "game/Scripts/Core/Main/Utility/Tracker/MultiLanguageTextTracker.h"

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"

namespace Scripts::Core::Main::Utility::Tracker {

using Model::GlobalSetting;

SPY_DEFINE_TYPE(MultiLanguageTextTracker)
{
    t.Field<&MultiLanguageTextTracker::LanguageValue>("LanguageValue");
    t.State<&MultiLanguageTextTracker::TargetText>("TargetText");
}

void MultiLanguageTextTracker::OnStart()
{
    // The player's stored choice, not the record's initial value, whichever object of the
    // scene starts first.
    GlobalSetting::InitializeSetting();
    TargetText = GetComponent<spy::TextLabel>();
    // Has to come before the first lookup, which would otherwise find an empty map and log an
    // error.
    BuildDictionary();
    OverwriteTextData(GlobalSetting::CurrentLanguage);
}

void MultiLanguageTextTracker::BuildDictionary()
{
    LanguageDic.clear();
    for (const Model::MultiLanguageTextModel& record : LanguageValue)
        LanguageDic.emplace(record.LanguageKey, record.Value);
}

void MultiLanguageTextTracker::OverwriteTextData(const std::string& languageKey)
{
    auto it = LanguageDic.find(languageKey);
    // An unknown key leaves the label's text untouched.
    if (it == LanguageDic.end()) {
        spy::Log::Error(Owner().Name() + " not contain" + languageKey);
        return;
    }
    if (spy::TextLabel* label = TargetText.Get()) label->SetText(it->second);
}

void MultiLanguageTextTracker::OnEnable()
{
    GlobalSetting::LanguageChangeAction.Subscribe<&MultiLanguageTextTracker::OverwriteTextData>(this);
}

void MultiLanguageTextTracker::OnDisable()
{
    GlobalSetting::LanguageChangeAction.Unsubscribe<&MultiLanguageTextTracker::OverwriteTextData>(this);
}

} // namespace Scripts::Core::Main::Utility::Tracker
