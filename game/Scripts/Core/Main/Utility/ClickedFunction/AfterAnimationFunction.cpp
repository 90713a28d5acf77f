/*
 * Forwards a parameterless call to a UI event, and registers both under string names, the event as
 * a field and the call as an operation.
 */
#include "game/Scripts/Core/Main/Utility/ClickedFunction/AfterAnimationFunction.h"

#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Main::Utility::ClickedFunction {

SPY_DEFINE_TYPE(AfterAnimationFunction)
{
    t.Field<&AfterAnimationFunction::AfterAnimationEvent>("AfterAnimationEvent");
    t.Operation<&AfterAnimationFunction::StartAfterAnimationEvent>("StartAfterAnimationEvent");
}

void AfterAnimationFunction::StartAfterAnimationEvent() { AfterAnimationEvent.Invoke(); }

} // namespace Scripts::Core::Main::Utility::ClickedFunction
