#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "game/Scripts/Core/Model/MultiLanguageModel.h"

namespace Scripts::Core::Model {

/// One language's text of a multi-language label.
struct MultiLanguageTextModel : MultiLanguageModel {
    SPY_RECORD_NAMED(MultiLanguageTextModel, "Scripts.Core.Model.MultiLanguageTextModel")
    /// The text, UTF-8.
    std::string Value;
};

/// The text of the first record for `languageKey` (the first record of a key wins, as in the
/// trackers), or nullptr when there is none.
const std::string* FindText(const std::vector<MultiLanguageTextModel>& records, std::string_view languageKey);

/// The text for the current language of the settings (GlobalSetting::CurrentLanguage), or
/// `fallback` when the records have none for it: for the game's own classes, whose labels
/// follow the language chosen in the settings.
std::string CurrentLanguageText(const std::vector<MultiLanguageTextModel>& records, std::string_view fallback);

/// `text` with every "{0}" replaced by `value`: a plain substitution, since the text comes from
/// content and must not be able to fail.
std::string FillIn(std::string text, std::string_view value);

} // namespace Scripts::Core::Model
