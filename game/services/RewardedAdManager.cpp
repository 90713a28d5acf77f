/*
 * Pays clicks and magnifiers for a watched rewarded ad and brings the screen up to date. A request
 * only presents the ad; payment waits for the ad's rewarded event, which the start step subscribes
 * to. The stocks are changed first and the counters and panels refreshed afterwards, because the
 * refresh reads the stocks. The object is kept across scene loads, so the interface objects are
 * looked up at each reward instead of being stored.
 */
#include "game/services/RewardedAdManager.h"

#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "game/hints/MagnifierController.h"
#include "game/hints/MagnifierUIManager.h"
#include "game/play/ClickUIManager.h"
#include "game/play/HiddenObjectManager.h"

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
    // Only the copy that wins the claim goes on to be kept across scene loads.
    if (!spy::ClaimSingleInstance(instance, this)) return;
    spy::KeepAcrossSceneLoads(&Owner());
}

void RewardedAdManager::OnStart()
{
    spy::RewardedAd* ad = rewardedAdObject.Get();
    // Without an ad object nothing is subscribed, and requests end in the warning of
    // WatchAdAndReward.
    if (!ad) return;
    ad->onAdRewarded.AddListener<&RewardedAdManager::OnAdRewarded>(this);
    ad->onAdFailedToShow.AddListener<&RewardedAdManager::OnAdFailedToShow>(this);
}

void RewardedAdManager::WatchAdAndReward()
{
    spy::RewardedAd* ad = rewardedAdObject.Get();
    // Presenting pays nothing by itself: OnAdRewarded does that when the ad reports it. An ad that
    // is missing, being destroyed or not ready leaves the stocks untouched, and the request is not
    // kept for later.
    if (ad && !ad->IsDestroying() && ad->IsReady()) {
        ad->Present();
        return;
    }
    spy::Log::Warning("Rewarded ad is not ready.");
}

void RewardedAdManager::OnAdRewarded()
{
    // The two stocks are independent: if one is not set, the other is still paid.
    if (ClickData* clicks = clickData.Get()) clicks->ChangeClicks(5);
    if (MagnifierData* magnifiers = magnifierData.Get()) magnifiers->AddMagnifier(2);
    spy::Log::Info("Player rewarded with 5 clicks and 2 magnifiers.");
    // Must follow both payments, or the counters would show the old stocks and the panels would be
    // judged by them.
    ShowRewardOnScreen();
}

void RewardedAdManager::ShowRewardOnScreen()
{
    // The magnifier counters do not follow the stock by themselves: after a reward every
    // counter on screen must show what the store now holds.
    if (ClickUIManager* clicks = ClickUIManager::Instance.Get()) clicks->UpdateUI();
    std::vector<MagnifierUIManager*> stockLabels;
    // Searched for afresh because these labels belong to whatever is loaded at the moment of the
    // reward.
    spy::World::Current().FindAll(stockLabels);
    for (MagnifierUIManager* label : stockLabels) label->UpdateUI();
    std::vector<MagnifierController*> magnifierButtons;
    spy::World::Current().FindAll(magnifierButtons);
    for (MagnifierController* button : magnifierButtons) {
        button->UpdateMagnifierCounterUI();
        // The refill panel closes only if there is now a magnifier to use: a stock of 0 that has
        // become 2 closes it, while a stock still at 0 leaves it open.
        if (MagnifierData* magnifiers = magnifierData.Get(); magnifiers && magnifiers->magnifierUses > 0)
            button->CloseRefillCanvas();
    }
    // The panel that said the clicks ran out has nothing more to say once they are back.
    if (HiddenObjectManager* search = HiddenObjectManager::Instance.Get())
        if (ClickData* clicks = clickData.Get(); clicks && clicks->availableClicks > 0)
            search->CloseOutOfClicksCanvas();
}

void RewardedAdManager::OnAdFailedToShow(std::string error)
{
    // A failed ad pays nothing and is not tried again here; the player has to ask anew.
    spy::Log::Warning("Rewarded ad failed to show: " + error);
}
