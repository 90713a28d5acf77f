/*
 * Connects a watch-ad request to the ad and the ad's events to the player's counters. The request
 * only presents the ad; the payment happens later, when the reward event that OnStart subscribed
 * to arrives.
 */
#include "game/services/RewardedAdManager.h"

#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/TypeBuilder.h"

spy::Handle<RewardedAdManager> RewardedAdManager::instance;

SPY_DEFINE_TYPE(RewardedAdManager)
{
    t.SingleInstance<&RewardedAdManager::instance>();
    t.Field<&RewardedAdManager::clickData>("clickData");
    t.Field<&RewardedAdManager::magnifierData>("magnifierData");
    t.Field<&RewardedAdManager::rewardedAdObject>("rewardedAdObject");
    t.Operation<&RewardedAdManager::WatchAdAndReward>("WatchAdAndReward");
    t.Operation<&RewardedAdManager::OnAdRewarded>("OnAdRewarded");
    t.Operation<&RewardedAdManager::OnAdFailedToShow>("OnAdFailedToShow");
}

void RewardedAdManager::OnCreate()
{
    // A copy that fails the claim leaves here, before it could be kept across scene loads.
    if (!spy::ClaimSingleInstance(instance, this)) return;
    spy::KeepAcrossSceneLoads(&Owner());
}

void RewardedAdManager::OnStart()
{
    spy::RewardedAd* ad = rewardedAdObject.Get();
    if (!ad) return;
    ad->onAdRewarded.AddListener<&RewardedAdManager::OnAdRewarded>(this);
    ad->onAdFailedToShow.AddListener<&RewardedAdManager::OnAdFailedToShow>(this);
}

void RewardedAdManager::WatchAdAndReward()
{
    spy::RewardedAd* ad = rewardedAdObject.Get();
    // The handle can still resolve while the ad is being destroyed, hence the separate check
    // before it is asked to play.
    if (ad && !ad->IsDestroying() && ad->IsReady()) {
        ad->Present();
        return;
    }
    spy::Log::Warning("Rewarded ad is not ready.");
}

void RewardedAdManager::OnAdRewarded()
{
    // Each counter is looked up on its own, so an empty handle for one does not stop the other's
    // payment.
    if (ClickData* clicks = clickData.Get()) clicks->ChangeClicks(5);
    if (MagnifierData* magnifiers = magnifierData.Get()) magnifiers->AddMagnifier(2);
    spy::Log::Info("Player rewarded with 5 clicks and 2 magnifiers.");
}

void RewardedAdManager::OnAdFailedToShow(std::string error)
{
    spy::Log::Warning("Rewarded ad failed to show: " + error);
}
