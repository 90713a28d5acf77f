#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "game/services/BackKeyPanel.h"

/// The pause panel of a level: the pause button (or the back key, Escape in a window) opens it
/// and stops game time; its buttons resume the level or go back to the level menu. Game time
/// runs again whenever the panel closes, and when the level is left while paused. While one of
/// the level's other panels is open the back key goes to that panel instead of pausing.
class PauseMenu : public spy::Component {
    SPY_TYPE(PauseMenu, spy::Component)

    /// The panel shown while paused; it should cover the screen so no tap reaches the level.
    spy::Handle<spy::SceneObject> pausePanel;
    /// The scene BackToMenu loads; default "Menu".
    std::string menuScene = "Menu";
    /// The level's other panels, the one drawn on top first. While one is open the back key
    /// clicks its close button (an out-of-clicks panel's), or does nothing for one without (the
    /// finish panel: the level has ended), and never pauses.
    std::vector<BackKeyPanel> panelsOver;

    /// Shows the panel, stops game time and holds the flat camera (if any) still; nothing if
    /// already paused.
    void Pause();
    /// Hides the panel and lets game time run as it did before the pause.
    void Resume();
    /// What one press of the back key does: resumes when paused, else goes to the top open
    /// panel of panelsOver, else pauses.
    void Back();
    /// Resume() when paused, else Pause().
    void TogglePause();
    /// Lets game time run and loads menuScene.
    void BackToMenu();

    bool IsPaused() const { return isPaused; }

protected:
    void OnStart() override;
    void EveryFrame() override;
    void OnDisable() override;

private:
    bool isPaused = false;
    float timeScaleBeforePause = 1.0f;
};
