#include "game/play/PauseMenu.h"

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "game/Scripts/Core/Main/System/CameraView2D.h"
#include "game/services/BackKeyHandler.h"

SPY_DEFINE_TYPE(PauseMenu)
{
    t.Field<&PauseMenu::pausePanel>("pausePanel");
    t.Field<&PauseMenu::menuScene>("menuScene");
    t.Field<&PauseMenu::panelsOver>("panelsOver");
    t.State<&PauseMenu::isPaused>("isPaused");
    t.Operation<&PauseMenu::Pause>("Pause");
    t.Operation<&PauseMenu::Resume>("Resume");
    t.Operation<&PauseMenu::TogglePause>("TogglePause");
    t.Operation<&PauseMenu::BackToMenu>("BackToMenu");
    t.Operation<&PauseMenu::Back>("Back");
}

void PauseMenu::OnStart()
{
    if (spy::SceneObject* panel = pausePanel.Get())
        panel->SetActive(false);
    else
        spy::Log::Error("PausePanel не назначен в PauseMenu!");
}

void PauseMenu::EveryFrame()
{
    // Frames go on while game time stands still, so the back key also resumes.
    if (spy::InputState::Current().BackPressed()) Back();
}

void PauseMenu::Back()
{
    if (isPaused) {
        Resume();
        return;
    }
    if (BackToOpenPanel(panelsOver)) return;
    Pause();
}

void PauseMenu::OnDisable()
{
    // Leaving the level (a scene load destroys this) must not leave the next scene frozen.
    if (!isPaused) return;
    isPaused = false;
    spy::Time().SetTimeScale(timeScaleBeforePause);
}

void PauseMenu::Pause()
{
    if (isPaused) return;
    isPaused = true;
    timeScaleBeforePause = spy::Time().TimeScale();
    spy::Time().SetTimeScale(0.0f);
    // The flat camera pans on any drag, UI or not: under the panel the picture must stay put.
    Scripts::Core::Main::System::CameraView2D::SetEnablePanAndZoom(false);
    if (spy::SceneObject* panel = pausePanel.Get()) panel->SetActive(true);
}

void PauseMenu::Resume()
{
    if (!isPaused) return;
    isPaused = false;
    spy::Time().SetTimeScale(timeScaleBeforePause);
    Scripts::Core::Main::System::CameraView2D::SetEnablePanAndZoom(true);
    if (spy::SceneObject* panel = pausePanel.Get()) panel->SetActive(false);
}

void PauseMenu::TogglePause()
{
    if (isPaused)
        Resume();
    else
        Pause();
}

void PauseMenu::BackToMenu()
{
    Resume();
    spy::World::Current().LoadScene(menuScene);
}
