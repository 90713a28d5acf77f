#pragma once

#include "engine/core/Component.h"
#include "engine/core/FrameRoutine.h"
#include "engine/core/SceneObject.h"

namespace Scripts::Core::Main::Utility::ClickedFunction {

/// Blinks: every BlinkOnDuration seconds shows TargetBlinkEyeObject (closed eyelids, say) for
/// BlinkOffDuration seconds, forever or once. The target is not touched before the first blink.
/// The routine stops when the object is deactivated and does not start again by itself; a blink
/// cut short that way hides the target again, so the eyes are open when the object comes back.
class BlinkEyeFunction : public spy::Component {
    SPY_TYPE_NAMED(BlinkEyeFunction, spy::Component, "Scripts.Core.Main.Utility.ClickedFunction.BlinkEyeFunction")

    /// Starts blinking on start; default true.
    bool BlinkOnStart = true;
    /// Blinks forever; default true.
    bool LoopBlinkEye = true;
    /// Seconds between blinks, the target hidden; default 1.5.
    float BlinkOnDuration = 1.5f;
    /// Seconds of one blink, the target shown; default 0.2.
    float BlinkOffDuration = 0.2f;
    /// Shown during a blink.
    spy::Handle<spy::SceneObject> TargetBlinkEyeObject;

protected:
    void OnStart() override;
    void OnDisable() override;

private:
    void StartCountdown();
    spy::FrameRoutine WaitForSecond();
    void ShowTarget(bool shown);

    bool m_blinking = false;
};

} // namespace Scripts::Core::Main::Utility::ClickedFunction
