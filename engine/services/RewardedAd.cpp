/*
 * Connects an ad placement to the ad service. Enabling the component requests an ad, Present hands
 * the component to the service, and what happens to the ad comes back through HandleAdEvent, which
 * raises the matching event and requests the next ad after a failure or a close.
 */
#include "engine/services/RewardedAd.h"

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(RewardedAd)
{
    t.Field<&RewardedAd::adUnit>("adUnit");
    t.Field<&RewardedAd::houseAd>("houseAd");
    t.Field<&RewardedAd::onAdShown>("onAdShown");
    t.Field<&RewardedAd::onAdRewarded>("onAdRewarded");
    t.Field<&RewardedAd::onAdFailedToShow>("onAdFailedToShow");
    t.Field<&RewardedAd::onAdClosed>("onAdClosed");
    t.Operation<&RewardedAd::Present>("Present");
}

void RewardedAd::OnEnable() { AdService::Current().Load(*this); }

bool RewardedAd::IsReady() const
{
    // With no ad service to be found the answer is simply false.
    const AdService* ads = AdService::Find();
    return ads && ads->IsReady(*this);
}

void RewardedAd::Present() { AdService::Current().Present(*this); }

void RewardedAd::HandleAdEvent(AdEventKind kind, const std::string& error)
{
    switch (kind) {
    case AdEventKind::Shown: onAdShown.Invoke(); break;
    case AdEventKind::Rewarded: onAdRewarded.Invoke(); break;
    case AdEventKind::Failed: onAdFailedToShow.Invoke(error); break;
    case AdEventKind::Closed: onAdClosed.Invoke(); break;
    // Has no event here and, being neither Failed nor Closed, starts no load.
    case AdEventKind::BannerShown: break;
    }
    // The next ad starts loading once this one is spent, so the button works again later.
    if ((kind == AdEventKind::Failed || kind == AdEventKind::Closed) && IsActiveAndEnabled())
        AdService::Current().Load(*this);
}

} // namespace spy
