#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"

namespace Scripts::Scene::Cover {

/// The settings panel: music and sound-effect sliders and the language arrows, wired to the
/// global settings on start. A level can use it as its pause panel, with a resume button and a
/// button back to the title scene. Follows language changes until it is destroyed, and then
/// removes the listeners it added to its sliders, arrows and close button.
class CoverSettingView : public spy::Component {
    SPY_TYPE_NAMED(CoverSettingView, spy::Component, "Scripts.Scene.Cover.CoverSettingView")

    /// The panel's root.
    spy::Handle<spy::SceneObject> MainPanel;
    /// Closes the panel; required.
    spy::Handle<spy::Button> CloseBtn;
    /// The music volume; required.
    spy::Handle<spy::Slider> MusicSlider;
    /// The sound-effect volume; required.
    spy::Handle<spy::Slider> SoundFxSlider;
    /// Shows the current language key.
    spy::Handle<spy::TextLabel> LanguageTextValue;
    /// The previous language; required.
    spy::Handle<spy::Button> PrevBtn;
    /// The next language; required.
    spy::Handle<spy::Button> NextBtn;
    /// Loads TitleSceneName; optional.
    spy::Handle<spy::Button> BackToTitleBtn;
    /// Closes the panel; optional.
    spy::Handle<spy::Button> ResumeBtn;
    /// The scene BackToTitleBtn loads; default "Cover".
    std::string TitleSceneName = "Cover";

    /// Shows the panel, as a level's pause button does.
    void OpenPauseSetting();

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void Resume();
    void BackToTitle();
    void InitializeValue();
    void LanguageChange(const std::string& data);
    void NextLanguage();
    void PrevLanguage();
    void CloseBtnFunction();
    void MusicChange(float value);
    void SoundFxChange(float value);
    void Required(const char* field) const;
};

} // namespace Scripts::Scene::Cover
