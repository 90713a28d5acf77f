#pragma once

#include "engine/core/Component.h"
#include "engine/core/FrameRoutine.h"
#include "engine/core/UIEvent.h"

namespace Scripts::Core::Main::Utility::ClickedFunction {

/// A timer: each StartCountdown() starts one more routine that raises CoroutineEvent after
/// Duration seconds of scaled game time, once or (with the loop on) every Duration seconds.
/// The routines stop when the object is deactivated or destroyed.
class CoroutineFunction : public spy::Component {
    SPY_TYPE_NAMED(CoroutineFunction, spy::Component, "Scripts.Core.Main.Utility.ClickedFunction.CoroutineFunction")

    /// Starts the timer on start.
    bool PlayCoroutineOnStart = false;
    /// Repeats the timer forever, reading Duration again at every round.
    bool LoopCoroutine = false;
    /// The timer's period, seconds; 0 or less still waits one frame.
    float Duration = 2.0f;
    /// Raised when the timer expires.
    spy::UIEvent<> CoroutineEvent;

    /// Starts one more timer beside those already running.
    void StartCountdown();

protected:
    void OnStart() override;

private:
    spy::FrameRoutine WaitForSecond();
};

} // namespace Scripts::Core::Main::Utility::ClickedFunction
