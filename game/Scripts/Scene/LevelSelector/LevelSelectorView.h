#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Button.h"

namespace Scripts::Scene::LevelSelector {

/// The level-select scene: its back button always loads the title scene "Cover".
class LevelSelectorView : public spy::Component {
    SPY_TYPE_NAMED(LevelSelectorView, spy::Component, "Scripts.Scene.LevelSelector.LevelSelectorView")

    /// Loads "Cover".
    spy::Handle<spy::Button> BackToTitleBtn;

protected:
    void OnStart() override;

private:
    void BackToTitleFunc();
};

} // namespace Scripts::Scene::LevelSelector
