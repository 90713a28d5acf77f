/*
 * Gates analytics events behind an asynchronous dependency check. OnCreate starts the check, its
 * continuation raises a shared flag, and the sending methods test that flag first and return
 * silently while it is false, with no queue for later. The three ad operations share
 * SendAdImpression and differ only in the parameter value.
 */
#include "game/services/Analytics/GameAnalytics.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/TypeBuilder.h"
#include "engine/services/Analytics.h"
#include "engine/services/CloudBackend.h"

using namespace spy;

namespace Analytics {

Handle<GameAnalytics> GameAnalytics::Instance;

SPY_DEFINE_TYPE(GameAnalytics)
{
    t.SingleInstance<&GameAnalytics::Instance>();
    t.State<&GameAnalytics::readyFlag>("IsFirebaseReady");
    t.Operation<&GameAnalytics::LogEvent>("LogEvent");
    t.Operation<&GameAnalytics::InterstitialAd>("InterstitialAd");
    t.Operation<&GameAnalytics::RewardedAd>("RewardedAd");
    t.Operation<&GameAnalytics::BannerAd>("BannerAd");
    t.Operation<&GameAnalytics::LevelUp>("LevelUp");
}

void GameAnalytics::OnCreate()
{
    // Must come first: a copy that fails the claim starts no second check and is not kept across
    // scenes.
    if (!ClaimSingleInstance(Instance, this)) return;
    KeepAcrossSceneLoads(&Owner());
    // The continuation runs on a worker thread and may outlive this component: it holds its
    // own copy of the flag and touches nothing else but the log.
    SharedFlag ready = readyFlag;
    CloudBackend::Current().CheckAndFixDependencies()->ContinueWith([ready](DependencyStatus status) {
        if (status == DependencyStatus::Available) {
            // The flag is set only on success; any other status is logged and leaves events
            // dropped, as the check is started just once here.
            ready.Set(true);
            Log::Info("? Firebase инициализирован в GameAnalytics");
        } else {
            Log::Error(fmt::format("? Не удалось инициализировать Firebase: {}", DependencyStatusName(status)));
        }
    });
}

void GameAnalytics::LogEvent(std::string eventName)
{
    if (!IsFirebaseReady()) return;
    AnalyticsService::Current().LogEvent(eventName);
}

// Keeps the event name and parameter key in one place, so the ad kinds stay comparable in the
// reports.
void GameAnalytics::SendAdImpression(const char* adType)
{
    if (!IsFirebaseReady()) return;
    const AnalyticsParameter parameters[] = {{"Ad_Type", std::string(adType)}};
    AnalyticsService::Current().LogEvent("ad_impression", parameters);
}

void GameAnalytics::InterstitialAd() { SendAdImpression("Interstitial_Ad"); }
void GameAnalytics::RewardedAd() { SendAdImpression("Rewarded_Ad"); }
void GameAnalytics::BannerAd() { SendAdImpression("Banner_Ad"); }

void GameAnalytics::LevelUp(std::int32_t level)
{
    if (!IsFirebaseReady()) return;
    // The level is widened explicitly to the 64-bit integer that the parameter carries.
    const AnalyticsParameter parameters[] = {{"level", std::int64_t{level}}};
    AnalyticsService::Current().LogEvent("level_up", parameters);
}

} // namespace Analytics
