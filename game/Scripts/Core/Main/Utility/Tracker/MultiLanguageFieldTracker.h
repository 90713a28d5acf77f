#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/Scripts/Core/Model/MultiLanguageTextModel.h"

namespace Scripts::Core::Main::Utility::Tracker {

/// Puts the current language's text into a text field of another component on its own object
/// (an advert's countdown wording, a banner's line, the touch and mouse wordings of a hint), for
/// components that write their labels themselves from such a field. It writes on creation, so
/// that a component after it on the object reads the right language in its own creation and
/// enable hooks, and again on every language change while it is enabled. The component reads the
/// field when it next uses it.
class MultiLanguageFieldTracker : public spy::Component {
    SPY_TYPE_NAMED(MultiLanguageFieldTracker, spy::Component,
                   "Scripts.Core.Main.Utility.Tracker.MultiLanguageFieldTracker")

    /// The type of the component whose field is written, as content names it ("HouseAdView").
    std::string Component;
    /// The name of its text field ("countdownFormat").
    std::string Field;
    /// The text for each language; the first record of a key wins.
    std::vector<Model::MultiLanguageTextModel> LanguageValue;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OverwriteFieldData(const std::string& languageKey);
    /// The field to write and its component, or nullptr after one logged error (no such
    /// component or text field).
    std::string* TargetField(spy::Component*& target);

    bool m_reported = false;
};

} // namespace Scripts::Core::Main::Utility::Tracker
