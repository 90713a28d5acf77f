#pragma once

#include <string>

#include "engine/content/Blueprint.h"
#include "engine/core/Component.h"
#include "engine/core/UIEvent.h"
#include "engine/services/AdService.h"

namespace spy {

/// A rewarded advert placed in the content: it asks the ad layer (AdService) for an ad when it
/// is enabled and again after each presentation, says whether one is ready, and presents it.
/// Its events arrive on the main thread.
class RewardedAd : public Component {
    SPY_TYPE(RewardedAd, Component)

    /// The placement the ad networks know this ad by.
    std::string adUnit = "rewarded";
    /// What the local house-ad layer shows: a blueprint of a full-screen overlay whose root
    /// carries a HouseAdView.
    Handle<Blueprint> houseAd;

    /// An ad came on the screen (an impression).
    UIEvent<> onAdShown;
    /// The player watched the ad to its end and earned the reward: at most once per presentation.
    UIEvent<> onAdRewarded;
    /// The ad did not show, or ended before it was watched, with the layer's text.
    UIEvent<std::string> onAdFailedToShow;
    /// A shown ad left the screen (after onAdRewarded, or after onAdFailedToShow for one closed early).
    UIEvent<> onAdClosed;

    /// Whether an ad is loaded and can be presented now.
    bool IsReady() const;
    /// Presents the loaded ad; see AdService::Present.
    void Present();

    /// Raises the event the ad layer delivers; for AdService.
    void HandleAdEvent(AdEventKind kind, const std::string& error);

protected:
    void OnEnable() override;
};

} // namespace spy
