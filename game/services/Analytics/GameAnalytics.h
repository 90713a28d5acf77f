#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/SharedFlag.h"

namespace Analytics {

/// The persistent analytics facade. On creation it starts the cloud backend's dependency check;
/// once that reports the dependencies available, IsFirebaseReady turns true (from the check's
/// worker thread) and the event operations send their events. Events raised before then are
/// dropped. The first copy lives for the whole run; later copies destroy their own object.
class GameAnalytics : public spy::Component {
    SPY_TYPE_NAMED(GameAnalytics, spy::Component, "Analytics.GameAnalytics")

    /// The live instance, or none.
    static spy::Handle<GameAnalytics> Instance;

    /// True once the dependency check reported the backend available; never false again. Any thread.
    bool IsFirebaseReady() const { return readyFlag.Get(); }

    /// Sends an event without parameters.
    void LogEvent(std::string eventName);
    /// "ad_impression" with "Ad_Type" = "Interstitial_Ad".
    void InterstitialAd();
    /// "ad_impression" with "Ad_Type" = "Rewarded_Ad".
    void RewardedAd();
    /// "ad_impression" with "Ad_Type" = "Banner_Ad".
    void BannerAd();
    /// "level_up" with "level" = `level`.
    void LevelUp(std::int32_t level);

protected:
    void OnCreate() override;

private:
    void SendAdImpression(const char* adType);

    /// Shared with the dependency check's continuation, which may outlive this component.
    spy::SharedFlag readyFlag;
};

} // namespace Analytics
