#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "game/play/LevelButton.h"

/// Refreshes every level button of the level menu when the menu starts.
class LevelMenuManager : public spy::Component {
    SPY_TYPE(LevelMenuManager, spy::Component)

    std::vector<spy::Handle<LevelButton>> levelButtons;

protected:
    void OnStart() override { UpdateLevelProgress(); }

private:
    void UpdateLevelProgress();
};
