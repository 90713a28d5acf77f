/*
 * Runs the tutorial as one coroutine that walks currentStep through the panels and polls the
 * camera state or a button flag once a frame. OnStart switches the hidden-object search off and
 * launches the coroutine; OnPlayButtonClicked stores the completion and switches the search back
 * on. Running out of panels ends only the coroutine: the tutorial still counts as running until
 * the play button is pressed or its object goes inactive.
 */
#include "game/onboarding/TutorialManager.h"

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/services/Preferences.h"
#include "game/play/HiddenObjectManager.h"

using Scripts::Core::Main::System::CameraView3D;

spy::Handle<TutorialManager> TutorialManager::running;

SPY_DEFINE_TYPE(TutorialManager)
{
    t.Field<&TutorialManager::tutorialCanvases>("tutorialCanvases");
    t.Field<&TutorialManager::playButton>("playButton");
    t.Field<&TutorialManager::zoomButton>("zoomButton");
    t.State<&TutorialManager::currentStep>("currentStep");
    t.State<&TutorialManager::zoomButtonClicked>("zoomButtonClicked");
    t.Operation<&TutorialManager::OnPlayButtonClicked>("OnPlayButtonClicked");
    t.Operation<&TutorialManager::OnZoomButtonClicked>("OnZoomButtonClicked");
}

void TutorialManager::OnStart()
{
    // A completed tutorial switches itself off before it registers as running, disables the search
    // or adds listeners.
    if (spy::Prefs().GetInt(CompletedKey, 0) == 1) {
        Owner().SetActive(false);
        return;
    }
    running = this;
    if (HiddenObjectManager* search = HiddenObjectManager::Instance.Get()) search->SetEnabled(false);
    if (spy::Button* play = playButton.Get()) play->onClick.AddListener<&TutorialManager::OnPlayButtonClicked>(this);
    if (spy::Button* zoom = zoomButton.Get()) zoom->onClick.AddListener<&TutorialManager::OnZoomButtonClicked>(this);
    StartRoutine(RunTutorial());
}

void TutorialManager::OnPlayButtonClicked()
{
    spy::PreferencesStore& prefs = spy::Prefs();
    prefs.SetInt(CompletedKey, 1);
    prefs.SaveProgress();
    if (HiddenObjectManager* search = HiddenObjectManager::Instance.Get()) search->SetEnabled(true);
    // Only this object's own registration is cleared, so another tutorial that has since taken the
    // slot keeps it.
    if (running.Get() == this) running = nullptr;
    // After the last step currentStep equals the number of panels, so it is checked before it is
    // used as an index.
    if (currentStep >= 0 && static_cast<std::size_t>(currentStep) < tutorialCanvases.size())
        if (spy::SceneObject* panel = tutorialCanvases[static_cast<std::size_t>(currentStep)].Get())
            panel->SetActive(false);
    Owner().SetActive(false);
}

void TutorialManager::OnZoomButtonClicked() { zoomButtonClicked = true; }

bool TutorialManager::IsRunning()
{
    TutorialManager* tutorial = running.Get();
    return tutorial && !tutorial->IsDestroying() && tutorial->Owner().IsActiveInHierarchy();
}

TutorialManager::InputState TutorialManager::GetCurrentCameraState() const
{
    CameraView3D* camera = CameraView3D::instance.Get();
    return camera && !camera->IsDestroying() ? camera->CurrentState() : InputState::None;
}

TutorialManager::InputState TutorialManager::ExpectedState(std::int32_t step)
{
    if (step == 0) return InputState::Panning;
    if (step == 1) return InputState::Rotating;
    return InputState::None;
}

spy::FrameRoutine TutorialManager::PlayHint(spy::Animator* animator)
{
    if (!animator) co_return;
    spy::Animator::StateInfo state = animator->CurrentStateInfo(0);
    if (state.name.empty()) co_return;
    animator->Play(state.name, 0.0f);
    // The length is read again after Play, not taken from the copy made before the restart.
    co_await spy::WaitSeconds{animator->CurrentStateInfo(0).length};
}

spy::FrameRoutine TutorialManager::RunTutorial()
{
    while (currentStep >= 0 && static_cast<std::size_t>(currentStep) < tutorialCanvases.size()) {
        const std::int32_t step = currentStep;
        // The panel and its animator are kept as handles across the waits and resolved again at
        // each use, since either may be destroyed meanwhile.
        spy::Handle<spy::SceneObject> panel = tutorialCanvases[static_cast<std::size_t>(step)];
        if (spy::SceneObject* p = panel.Get()) p->SetActive(true);
        spy::Handle<spy::Animator> animator = panel ? panel->GetComponent<spy::Animator>() : nullptr;
        // The camera is not watched until the hint has played through, so a gesture made and
        // finished during the hint does not count.
        co_await PlayHint(animator.Get());

        if (step == 0 || step == 1) {
            bool correctActionStarted = false;
            bool incorrectActionStarted = false;
            const InputState expected = ExpectedState(step);
            // In step 0 a rotation sets incorrectActionStarted, and the return to None replays the
            // hint and clears the flag. A pan then sets correctActionStarted, and the next None
            // ends the step after 0.2 s. Once the correct gesture has begun, a different one no
            // longer undoes it.
            for (;;) {
                const InputState s = GetCurrentCameraState();
                if (correctActionStarted && s == InputState::None) {
                    co_await spy::WaitSeconds{0.2f};
                    break;
                }
                if (correctActionStarted) {
                    co_await spy::NextFrame{};
                } else if (s == expected) {
                    correctActionStarted = true;
                    co_await spy::NextFrame{};
                } else if (s != InputState::None) {
                    incorrectActionStarted = true;
                    co_await spy::NextFrame{};
                } else if (incorrectActionStarted) {
                    incorrectActionStarted = false;
                    co_await PlayHint(animator.Get());
                    co_await spy::NextFrame{};
                } else {
                    co_await spy::NextFrame{};
                }
            }
        } else {
            // Clearing the flag here drops presses made before this step or during its hint, so
            // every zoom step needs a press of its own.
            zoomButtonClicked = false;
            for (;;) {
                if (zoomButtonClicked) {
                    co_await spy::WaitSeconds{0.2f};
                    break;
                }
                co_await spy::NextFrame{};
            }
        }

        if (spy::SceneObject* p = panel.Get()) p->SetActive(false);
        ++currentStep;
    }
}
