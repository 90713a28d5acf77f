/*
 * Runs the settings panel's visibility and its background's opacity from one fade routine. Opening
 * activates the panel before the fade, while closing hides it only through the callback at the
 * fade's end. Both stop the running routines first, so two fades never write the opacity at once.
 */
#include "game/services/SettingsMenu.h"

#include <algorithm>

#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

SPY_DEFINE_TYPE(SettingsMenu)
{
    t.Required<&SettingsMenu::settingsPanel>("settingsPanel");
    t.Required<&SettingsMenu::backgroundImage>("backgroundImage");
    t.Field<&SettingsMenu::fadeDuration>("fadeDuration");
    t.Field<&SettingsMenu::targetAlpha>("targetAlpha");
    t.Operation<&SettingsMenu::OpenSettings>("OpenSettings");
    t.Operation<&SettingsMenu::CloseSettings>("CloseSettings");
}

void SettingsMenu::OnStart()
{
    SetAlpha(0.0f);
    if (spy::SceneObject* panel = settingsPanel.Get()) panel->SetActive(false);
}

void SettingsMenu::SetAlpha(float alpha)
{
    if (spy::UIImage* image = backgroundImage.Get()) image->color.w = alpha;
}

void SettingsMenu::OpenSettings()
{
    if (spy::SceneObject* panel = settingsPanel.Get()) panel->SetActive(true);
    // Without this, a close still fading would reach HidePanel and hide the panel just opened.
    StopAllRoutines();
    StartRoutine(FadeBackground(0.0f, targetAlpha, nullptr));
}

void SettingsMenu::CloseSettings()
{
    StopAllRoutines();
    StartRoutine(FadeBackground(targetAlpha, 0.0f, &SettingsMenu::HidePanel));
}

void SettingsMenu::HidePanel()
{
    if (spy::SceneObject* panel = settingsPanel.Get()) panel->SetActive(false);
}

spy::FrameRoutine SettingsMenu::FadeBackground(float startAlpha, float endAlpha, Completion onComplete)
{
    float elapsed = 0.0f;
    spy::UIImage* image = backgroundImage.Get();
    // Red, green and blue are taken once here; each step changes only the opacity.
    const spy::Vec4 color = image ? image->color : spy::Vec4(0.0f);
    for (;;) {
        // Tested before the division below, so a fadeDuration of 0 never divides.
        if (elapsed >= fadeDuration) {
            SetAlpha(endAlpha);
            if (onComplete) (this->*onComplete)();
            co_return;
        }
        elapsed += spy::Time().DeltaTime();
        // Halfway through an opening fade to 0.5, t is 0.5 and the opacity 0.25.
        const float t = std::clamp(elapsed / fadeDuration, 0.0f, 1.0f);
        if (spy::UIImage* background = backgroundImage.Get())
            background->color = spy::Vec4(color.x, color.y, color.z, startAlpha + (endAlpha - startAlpha) * t);
        co_await spy::NextFrame{};
    }
}
