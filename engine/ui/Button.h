#pragma once

#include "engine/core/Component.h"
#include "engine/core/UIEvent.h"

namespace spy {

/// Raises onClick when its element (or a child element that does not handle the click itself)
/// is clicked.
class Button : public Component {
    SPY_TYPE(Button, Component)

    /// Default true.
    bool interactable = true;
    /// Listeners bound in the content or added by code.
    UIEvent<> onClick;

    /// interactable, enabled on an active object, and no FadeGroup above says otherwise.
    bool IsInteractable() const;
    /// Raises onClick if the button is interactable, as a click does.
    void Click();

protected:
    void OnUIClick(const PointerEvent& event) override;
};

} // namespace spy
