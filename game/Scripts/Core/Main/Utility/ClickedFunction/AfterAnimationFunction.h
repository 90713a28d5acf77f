#pragma once

#include "engine/core/Component.h"
#include "engine/core/UIEvent.h"

namespace Scripts::Core::Main::Utility::ClickedFunction {

/// Lets an animation clip reach the content's UI events: a clip event calling
/// StartAfterAnimationEvent raises AfterAnimationEvent.
class AfterAnimationFunction : public spy::Component {
    SPY_TYPE_NAMED(AfterAnimationFunction, spy::Component,
                   "Scripts.Core.Main.Utility.ClickedFunction.AfterAnimationFunction")

    /// Raised on request.
    spy::UIEvent<> AfterAnimationEvent;

    /// Raises AfterAnimationEvent; meant for the content's clip events.
    void StartAfterAnimationEvent();
};

} // namespace Scripts::Core::Main::Utility::ClickedFunction
