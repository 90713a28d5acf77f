#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/services/RewardedAd.h"
#include "game/hints/MagnifierData.h"
#include "game/play/ClickData.h"

/// Plays a rewarded ad on request and pays 5 clicks and 2 magnifiers when the ad layer reports
/// the reward. One for the whole run: it lives in the first scene and survives scene loads;
/// copies in later scenes remove their own object. Watch-ad buttons of any scene reach it as
/// the live instance.
class RewardedAdManager : public spy::Component {
    SPY_TYPE(RewardedAdManager, spy::Component)

    spy::Handle<ClickData> clickData;
    spy::Handle<MagnifierData> magnifierData;
    /// The ad to play; may be empty.
    spy::Handle<spy::RewardedAd> rewardedAdObject;

    /// For a watch-ad button: presents the ad if one is ready, else logs that it is not.
    void WatchAdAndReward();
    /// Pays the reward; listens to the ad's reward event.
    void OnAdRewarded();
    /// Listens to the ad's failed-to-show event.
    void OnAdFailedToShow(std::string error);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    /// Brings the counters and panels of the scene up to the stock the reward left.
    void ShowRewardOnScreen();

    static spy::Handle<RewardedAdManager> instance;
};
