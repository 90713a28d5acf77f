#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

/// One level of the level menu: shows whether it is locked and how many stars it earned.
class LevelButton : public spy::Component {
    SPY_TYPE(LevelButton, spy::Component)

    std::vector<spy::Handle<spy::SceneObject>> emptyStars;
    std::vector<spy::Handle<spy::SceneObject>> filledStars;
    /// Shown while the level is locked.
    spy::Handle<spy::SceneObject> lockedOverlay;
    /// Build index of the level's scene.
    std::int32_t levelIndex = 0;

    /// Shows the stored lock and stars.
    void LoadLevelProgress();

protected:
    void OnStart() override { LoadLevelProgress(); }
};
