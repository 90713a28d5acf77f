#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/TextLabel.h"
#include "game/Scripts/Core/Model/MultiLanguageTextModel.h"

namespace Scripts::Core::Main::Utility::Tracker {

/// Shows the current language's text in the text label on its own object, and follows language
/// changes while it is enabled.
class MultiLanguageTextTracker : public spy::Component {
    SPY_TYPE_NAMED(MultiLanguageTextTracker, spy::Component,
                   "Scripts.Core.Main.Utility.Tracker.MultiLanguageTextTracker")

    /// The text for each language; the first record of a key wins. Read once, on start.
    std::vector<Model::MultiLanguageTextModel> LanguageValue;

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void BuildDictionary();
    void OverwriteTextData(const std::string& languageKey);

    std::unordered_map<std::string, std::string> LanguageDic;
    spy::Handle<spy::TextLabel> TargetText;
};

} // namespace Scripts::Core::Main::Utility::Tracker
