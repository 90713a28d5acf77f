#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIImage.h"

/// Times a level from its start; when every object is found it freezes the clock, shows the
/// time and stars on the finish panel, stores stars, best time and the next level's unlocking,
/// and plays the victory sound.
class GameFinishManager : public spy::Component {
    SPY_TYPE(GameFinishManager, spy::Component)

    spy::Handle<spy::SceneObject> gameFinishCanvas;
    spy::Handle<spy::TextLabel> timeText;
    /// The finish panel's star images, left to right.
    std::vector<spy::Handle<spy::UIImage>> stars;
    /// Seconds: ascending limits for 3, 2 and 1 stars; a missing entry counts as not met.
    std::vector<float> timeThresholds;
    /// [0] the empty star, [1] the filled star.
    std::vector<spy::Handle<spy::Sprite>> starSprites;
    spy::Handle<spy::AudioSource> victorySound;

    /// Ends the level; repeated calls do nothing.
    void EndLevel();
    /// Whether EndLevel has run: the clock is frozen and the finish panel shows.
    bool IsLevelFinished() const { return isLevelFinished; }
    /// Loads the scene after the active one in the scene list.
    void LoadNextLevel();

    /// "mm:ss" of whole minutes and seconds, at least two digits each ("100:00" for 6000 s).
    static std::string FormatTime(float time);
    /// Stars earned by a time: a time equal to a limit earns that limit's stars.
    int GetStarCount(float time) const;

protected:
    void OnStart() override;
    void EveryFrame() override;

private:
    void SaveProgress(int starCount);
    void SaveBestTime(float time);

    float elapsedTime = 0.0f;
    std::int32_t currentLevelIndex = 0;
    bool isLevelFinished = false;
};
