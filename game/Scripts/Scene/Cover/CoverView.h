#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace Scripts::Scene::Cover {

/// The title scene: the play button opens the level select, the settings button shows the
/// settings panel, and the global settings take their defaults on start.
class CoverView : public spy::Component {
    SPY_TYPE_NAMED(CoverView, spy::Component, "Scripts.Scene.Cover.CoverView")

    /// Opens "LevelSelector".
    spy::Handle<spy::Button> PlayBtn;
    /// Shows SettingPanel.
    spy::Handle<spy::Button> SettingBtn;
    /// The settings panel's root.
    spy::Handle<spy::SceneObject> SettingPanel;

protected:
    void OnStart() override;

private:
    void PlayBtnFunction();
    void SettingBtnFunction();
};

} // namespace Scripts::Scene::Cover
