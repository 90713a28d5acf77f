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

void BlinkEyeFunction::StartCountdown() { StartRoutine(WaitForSecond()); }

spy::FrameRoutine BlinkEyeFunction::WaitForSecond()
{
    do {
        co_await spy::WaitSeconds{BlinkOnDuration};
        if (spy::SceneObject* target = TargetBlinkEyeObject.Get()) target->SetActive(true);
        co_await spy::WaitSeconds{BlinkOffDuration};
        if (spy::SceneObject* target = TargetBlinkEyeObject.Get()) target->SetActive(false);
    } while (LoopBlinkEye);
}

} // namespace Scripts::Core::Main::Utility::ClickedFunction
