/*
 * Runs a wait-then-raise routine, entered through OnStart or the registered StartCountdown
 * operation, without keeping track of routines already running.
 */
#include "game/Scripts/Core/Main/Utility/ClickedFunction/CoroutineFunction.h"

#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Main::Utility::ClickedFunction {

SPY_DEFINE_TYPE(CoroutineFunction)
{
    t.Field<&CoroutineFunction::PlayCoroutineOnStart>("PlayCoroutineOnStart");
    t.Field<&CoroutineFunction::LoopCoroutine>("LoopCoroutine");
    t.Field<&CoroutineFunction::Duration>("Duration");
    t.Field<&CoroutineFunction::CoroutineEvent>("CoroutineEvent");
    t.Operation<&CoroutineFunction::StartCountdown>("StartCountdown");
}

void CoroutineFunction::OnStart()
{
    if (PlayCoroutineOnStart) StartCountdown();
}

void CoroutineFunction::StartCountdown() { StartRoutine(WaitForSecond()); }

spy::FrameRoutine CoroutineFunction::WaitForSecond()
{
    // The flag is tested after the event, so one round runs even with the loop off; clearing
    // LoopCoroutine during a wait still lets that round raise its event before the routine ends.
    do {
        co_await spy::WaitSeconds{Duration};
        CoroutineEvent.Invoke();
    } while (LoopCoroutine);
}

} // namespace Scripts::Core::Main::Utility::ClickedFunction
