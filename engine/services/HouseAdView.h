#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"

namespace spy {

/// The root of a house ad's full-screen overlay (a blueprint the RewardedAd names): counts down
/// in unscaled seconds, then shows its close button. Content binds the close button to Close and
/// the skip control, shown from the start, to Skip.
class HouseAdView : public Component {
    SPY_TYPE(HouseAdView, Component)

    /// Seconds the ad runs before it can be closed with its reward; default 5.
    float seconds = 5.0f;
    /// Shows the countdown; `{}` in countdownFormat stands for the whole seconds left.
    Handle<TextLabel> countdownText;
    std::string countdownFormat = "{}";
    /// The countdown label's text once the countdown has run out.
    std::string completeText;
    /// Hidden until the countdown has run out.
    Handle<SceneObject> closeButton;
    /// Shown while the countdown runs, hidden once the reward is earned: there is nothing left
    /// to skip then.
    Handle<SceneObject> skipButton;

    /// Whether the countdown has run out.
    bool IsComplete() const { return remaining <= 0.0f; }
    /// Unscaled seconds left in the countdown.
    float Remaining() const { return remaining; }
    /// Ends the ad with its reward once the countdown has run out; nothing before.
    void Close();
    /// Ends the ad at once: early, without the reward, while the countdown runs; after it, as Close.
    void Skip();

protected:
    void OnCreate() override;
    void EveryFrame() override;

private:
    void ShowRemaining();
    void ShowControls();

    float remaining = 5.0f;
    int m_shownSeconds = -1;
};

} // namespace spy
