#pragma once

#include "engine/core/Component.h"
#include "engine/core/FrameRoutine.h"
#include "engine/ui/Button.h"

/// A quick squash on every click of a button: it shrinks to pressScale of its size and springs
/// back, over pressDuration seconds in all.
class ButtonPressEffect : public spy::Component {
    SPY_TYPE(ButtonPressEffect, spy::Component)

    /// The button to animate; empty means the button on the same object.
    spy::Handle<spy::Button> button;
    /// Size factor at the bottom of the press; default 0.9.
    float pressScale = 0.9f;
    /// Seconds of the whole press, shrink and return; default 0.1.
    float pressDuration = 0.1f;

    /// Starts one press; earlier ones keep running. Listens to the button's click. A click that
    /// hid the button's own object (a panel's close button) has no press to show.
    void OnButtonClick();

protected:
    void OnStart() override;
    /// A press cut short (the button hidden mid-press) leaves the button at its rest size.
    void OnDisable() override;

private:
    spy::FrameRoutine PressEffect();
    void SetScale(spy::Vec3 scale);

    spy::Vec3 originalScale{1.0f};
    spy::Vec3 pressedScale{1.0f};
    bool m_started = false;
};
