/*
 * Carries ad events from the posting thread to components on the main thread. Post queues them
 * under the mutex; PointerPhase runs Advance, swaps the queue out, delivers it and then decides
 * whether to withhold the input. Targets are kept as ids and resolved at delivery, so a component
 * may be destroyed while its event waits.
 */
#include "engine/services/AdService.h"

#include "engine/core/SceneObject.h"
#include "engine/input/InputState.h"
#include "engine/services/BannerAd.h"
#include "engine/services/HouseAdService.h"
#include "engine/services/RewardedAd.h"

namespace spy {

AdService& AdService::Current()
{
    World& world = World::Current();
    if (AdService* ads = world.Find<AdService>()) return *ads;
    auto& installed = world.Install(std::make_unique<HouseAdService>());
    // Installed as a HouseAdService, the layer is also registered under AdService, the type both
    // lookups ask for.
    world.Alias<AdService>(installed);
    return installed;
}

AdService* AdService::Find()
{
    World* world = World::CurrentOrNull();
    return world ? world->Find<AdService>() : nullptr;
}

void AdService::BannerShown(BannerAd& banner)
{
    ++m_stats.banners;
    Post(banner.Id(), AdEventKind::BannerShown);
}

void AdService::Post(ObjectId target, AdEventKind kind, std::string error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_posted.push_back(Pending{target, kind, std::move(error)});
}

void AdService::BeginFrame() { m_overlayOwnsInput = IsShowing(); }

void AdService::PointerPhase()
{
    Advance();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_delivering was cleared after the last delivery, so the swap leaves m_posted empty.
        m_delivering.swap(m_posted);
    }
    // A listener may post again (a new load, a second presentation): those wait for the next frame.
    for (const Pending& event : m_delivering) Deliver(event);
    m_delivering.clear();
    // The note from BeginFrame counts too: if an ad closes during this frame, its closing click
    // still does not reach the game.
    if (m_overlayOwnsInput || IsShowing())
        if (InputState* input = World::Current().Find<InputState>()) input->Withhold();
}

void AdService::Deliver(const Pending& event)
{
    Component* target = dynamic_cast<Component*>(ObjectRegistry::Resolve(event.target));
    // An ad whose component is gone (its scene was unloaded) has nobody left to tell.
    if (!target || target->IsDestroying()) return;
    if (event.kind == AdEventKind::Rewarded) ++m_stats.rewards;
    if (event.kind == AdEventKind::Failed) ++m_stats.failures;
    // Past the limit events are still counted and delivered, just not recorded.
    if (m_records.size() < kMaxRecords)
        m_records.push_back(
            AdEventRecord{World::Current().Time().FrameCount(), event.kind, target->Owner().Path(), event.error});
    if (auto* rewarded = dynamic_cast<RewardedAd*>(target))
        rewarded->HandleAdEvent(event.kind, event.error);
    else if (auto* banner = dynamic_cast<BannerAd*>(target))
        banner->HandleAdEvent(event.kind);
}

} // namespace spy
