#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"

/// Beside a level button of the level menu: tells a finished level (its best time stored, even
/// with no star earned) from an open one never finished, so 0 stars never reads as "not played".
class LevelRecord : public spy::Component {
    SPY_TYPE(LevelRecord, spy::Component)

    /// Build index of the level's scene.
    std::int32_t levelIndex = 0;
    /// Shown once the level was finished at least once.
    spy::Handle<spy::SceneObject> finishedMark;
    /// Shown while the level is open and was never finished.
    spy::Handle<spy::SceneObject> newMark;
    /// Shows the best time, as the finish panel shows a time; left alone while never finished.
    spy::Handle<spy::TextLabel> bestTimeText;

    /// Reads the stored progress and shows one of the two marks (none for a locked level).
    void LoadRecord();

protected:
    void OnStart() override { LoadRecord(); }
};
