/*
 * Alternates two timed waits in one routine, showing the target after the first and hiding it
 * after the second. The routine and OnDisable share m_blinking, which tells whether a blink is
 * open and must be undone.
 */
#include "game/Scripts/Core/Main/Utility/ClickedFunction/BlinkEyeFunction.h"

#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Main::Utility::ClickedFunction {

SPY_DEFINE_TYPE(BlinkEyeFunction)
{
    t.Field<&BlinkEyeFunction::BlinkOnStart>("BlinkOnStart");
    t.Field<&BlinkEyeFunction::LoopBlinkEye>("LoopBlinkEye");
    t.Field<&BlinkEyeFunction::BlinkOnDuration>("BlinkOnDuration");
    t.Field<&BlinkEyeFunction::BlinkOffDuration>("BlinkOffDuration");
    t.Field<&BlinkEyeFunction::TargetBlinkEyeObject>("TargetBlinkEyeObject");
}

void BlinkEyeFunction::OnStart()
{
    if (BlinkOnStart) StartCountdown();
}

void BlinkEyeFunction::OnDisable()
{
    // Deactivation stops the routine between its two halves; the closed eyes must not stay.
    if (m_blinking) ShowTarget(false);
}

void BlinkEyeFunction::StartCountdown() { StartRoutine(WaitForSecond()); }

void BlinkEyeFunction::ShowTarget(bool shown)
{
    // Set before SetActive, so that if hiding the target also switches this object off, OnDisable
    // finds false and does not hide it a second time.
    m_blinking = shown;
    if (spy::SceneObject* target = TargetBlinkEyeObject.Get()) target->SetActive(shown);
}

spy::FrameRoutine BlinkEyeFunction::WaitForSecond()
{
    do {
        // With the defaults a round is 1.5 s hidden, then 0.2 s shown; each wait reads its
        // duration afresh.
        co_await spy::WaitSeconds{BlinkOnDuration};
        ShowTarget(true);
        co_await spy::WaitSeconds{BlinkOffDuration};
        ShowTarget(false);
    } while (LoopBlinkEye);
}

} // namespace Scripts::Core::Main::Utility::ClickedFunction
