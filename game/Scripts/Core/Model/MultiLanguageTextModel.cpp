/*
 * Looks up a text by language key with a linear scan, copies the result or a fallback for the
 * current language, and fills values into placeholders.
 */
#include "game/Scripts/Core/Model/MultiLanguageTextModel.h"

#include "engine/core/TypeBuilder.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"

namespace Scripts::Core::Model {

SPY_DEFINE_TYPE(MultiLanguageTextModel)
{
    t.Field<&MultiLanguageModel::LanguageKey>("LanguageKey");
    t.Field<&MultiLanguageTextModel::Value>("Value");
}

const std::string* FindText(const std::vector<MultiLanguageTextModel>& records, std::string_view languageKey)
{
    for (const MultiLanguageTextModel& record : records)
        if (record.LanguageKey == languageKey) return &record.Value;
    return nullptr;
}

std::string CurrentLanguageText(const std::vector<MultiLanguageTextModel>& records, std::string_view fallback)
{
    const std::string* text = FindText(records, GlobalSetting::CurrentLanguage);
    return text ? *text : std::string(fallback);
}

std::string FillIn(std::string text, std::string_view value)
{
    constexpr std::string_view kSlot = "{0}";
    // The search resumes behind the inserted value, so a value that itself contains "{0}" cannot
    // loop forever. "{0}/{0}" with "12" becomes "12/{0}", resumes at 2 and ends as "12/12".
    for (std::size_t at = text.find(kSlot); at != std::string::npos; at = text.find(kSlot, at + value.size()))
        text.replace(at, kSlot.size(), value);
    return text;
}

} // namespace Scripts::Core::Model
