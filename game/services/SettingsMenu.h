#pragma once

#include "engine/core/Component.h"
#include "engine/core/FrameRoutine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"

/// Opens and closes the settings panel together with a dimming background whose opacity fades
/// in and out. What the panel holds belongs to other components.
class SettingsMenu : public spy::Component {
    SPY_TYPE(SettingsMenu, spy::Component)

    spy::Handle<spy::SceneObject> settingsPanel;
    /// The dimming background; its opacity fades, its colour stays.
    spy::Handle<spy::UIImage> backgroundImage;
    /// Seconds of one fade; default 0.5. 0 or less sets the end opacity at once.
    float fadeDuration = 0.5f;
    /// The background's opacity while the panel is open; default 0.5.
    float targetAlpha = 0.5f;

    /// Shows the panel and fades the background in from 0, cancelling a close in progress.
    void OpenSettings();
    /// Fades the background out from targetAlpha, then hides the panel.
    void CloseSettings();

protected:
    void OnStart() override;

private:
    using Completion = void (SettingsMenu::*)();
    spy::FrameRoutine FadeBackground(float startAlpha, float endAlpha, Completion onComplete);
    void SetAlpha(float alpha);
    void HidePanel();
};
