#pragma once

#include <cstdint>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/FrameRoutine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/Scripts/Core/Main/System/CameraView3D.h"

/// The first-run tutorial of a 3D level: one panel per step (a pan, an orbit, then presses of
/// the zoom button), each camera step recognised from the orbit camera's gesture, a wrong one
/// replaying the panel's hint. Taps find nothing while it runs; the play button ends it for good.
class TutorialManager : public spy::Component {
    SPY_TYPE(TutorialManager, spy::Component)

    using InputState = Scripts::Core::Main::System::InputState;

    /// The panel of each step, in order; a panel's Animator, if it has one, plays its hint.
    std::vector<spy::Handle<spy::SceneObject>> tutorialCanvases;
    /// Completes the tutorial; optional.
    spy::Handle<spy::Button> playButton;
    /// Completes a zoom step; optional.
    spy::Handle<spy::Button> zoomButton;

    static constexpr const char* CompletedKey = "TutorialCompleted";

    /// Stores the completion, gives the taps back and ends the tutorial.
    void OnPlayButtonClicked();
    void OnZoomButtonClicked();
    /// The live orbit camera's gesture, or None without one.
    InputState GetCurrentCameraState() const;
    /// Panning for step 0, Rotating for step 1, None for the zoom steps.
    static InputState ExpectedState(std::int32_t step);
    /// Whether a tutorial of the current scene is under way: started, not completed with the
    /// play button, and its object still active. The level clock waits for it.
    static bool IsRunning();

protected:
    void OnStart() override;

private:
    spy::FrameRoutine RunTutorial();
    /// Restarts the panel's hint from its beginning and waits its length; nothing without one.
    spy::FrameRoutine PlayHint(spy::Animator* animator);

    std::int32_t currentStep = 0;
    bool zoomButtonClicked = false;
    static spy::Handle<TutorialManager> running;
};
