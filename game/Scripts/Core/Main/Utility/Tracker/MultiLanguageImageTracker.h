#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UIImage.h"
#include "game/Scripts/Core/Model/MultiLanguageImageModel.h"

namespace Scripts::Core::Main::Utility::Tracker {

/// Shows the current language's picture in the UI image on its own object, and follows language
/// changes while it is enabled.
class MultiLanguageImageTracker : public spy::Component {
    SPY_TYPE_NAMED(MultiLanguageImageTracker, spy::Component,
                   "Scripts.Core.Main.Utility.Tracker.MultiLanguageImageTracker")

    /// The picture for each language; the first record of a key wins. Read once, on start.
    std::vector<Model::MultiLanguageImageModel> LanguageValue;

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void BuildDictionary();
    void OverwriteTextData(const std::string& languageKey);

    std::unordered_map<std::string, spy::Handle<spy::Sprite>> LanguageDic;
    spy::Handle<spy::UIImage> TargetImage;
};

} // namespace Scripts::Core::Main::Utility::Tracker
