#pragma once

#include <string>

#include "engine/core/Component.h"

namespace Scripts::Scene::LevelSelector {

/// A level button of the level-select scene: a click on the button on its own object loads the
/// level scene named LevelName. (The game's own level menu has a button of its own, with locks
/// and stars.)
class LevelButton : public spy::Component {
    SPY_TYPE_NAMED(LevelButton, spy::Component, "Scripts.Scene.LevelSelector.LevelButton")

    /// The scene the button loads.
    std::string LevelName;

protected:
    void OnStart() override;

private:
    void LoadLevel();
};

} // namespace Scripts::Scene::LevelSelector
