#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace Scripts::Core::Main::Utility::ClickedFunction {

/// Small operations for the content's UI events and clip events to call: show and hide
/// objects, stop the own object's animator, write a diagnostic line.
class ClickableFunction : public spy::Component {
    SPY_TYPE_NAMED(ClickableFunction, spy::Component, "Scripts.Core.Main.Utility.ClickedFunction.ClickableFunction")

    /// Flips `target` between active and inactive; nothing without one.
    void ToggleVisible(spy::SceneObject* target);
    /// Disables the animator on the own object, which holds its pose.
    void DisableAnimator();
    /// Writes `text` as an information line of the log.
    void DebugText(std::string text);
    /// Makes the own object active or inactive.
    void SetVisible(bool visibility);
};

} // namespace Scripts::Core::Main::Utility::ClickedFunction
