/*
 * Registers four independent operations by name; each acts at once on its argument or on the own
 * object, and none keeps state for another.
 */
#include "game/Scripts/Core/Main/Utility/ClickedFunction/ClickableFunction.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Main::Utility::ClickedFunction {

SPY_DEFINE_TYPE(ClickableFunction)
{
    t.Operation<&ClickableFunction::ToggleVisible>("ToggleVisible");
    t.Operation<&ClickableFunction::DisableAnimator>("DisableAnimator");
    t.Operation<&ClickableFunction::DebugText>("DebugText");
    t.Operation<&ClickableFunction::SetVisible>("SetVisible");
}

void ClickableFunction::ToggleVisible(spy::SceneObject* target)
{
    // Reads the object's own flag and sets the opposite, so two calls restore the starting state.
    if (target) target->SetActive(!target->IsActiveSelf());
}

void ClickableFunction::DisableAnimator()
{
    // Looked up at every call, so an object without an animator is left as it is.
    if (auto* animator = GetComponent<spy::Animator>()) animator->SetEnabled(false);
}

void ClickableFunction::DebugText(std::string text) { spy::Log::Info(text); }

void ClickableFunction::SetVisible(bool visibility) { Owner().SetActive(visibility); }

} // namespace Scripts::Core::Main::Utility::ClickedFunction
