#pragma once

#include "engine/core/Component.h"
#include "engine/core/UIEvent.h"

namespace Scripts::Core::Main::Utility::ClickedFunction {

/// Raises one UI event when its object's collider is pressed.
class ClickEvent : public spy::Component {
    SPY_TYPE_NAMED(ClickEvent, spy::Component, "Scripts.Core.Main.Utility.ClickedFunction.ClickEvent")

    /// Raised at every press.
    spy::UIEvent<> OnClickEvent;

protected:
    void OnPointerPressed() override;
};

} // namespace Scripts::Core::Main::Utility::ClickedFunction
