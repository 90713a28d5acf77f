/*
 * Runs rewarded ads from the game's own content. Load only records when it was asked, BeginFrame
 * marks the record ready once its delay has passed, and Present spends it and puts a copy of the
 * blueprint on screen. From then on Finish, called by the overlay, or Advance ends the showing,
 * both through EndShowing. Outcomes are posted under the ad's id rather than returned.
 */
#include "engine/services/HouseAdService.h"

#include <algorithm>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/services/HouseAdView.h"
#include "engine/services/RewardedAd.h"

namespace spy {

HouseAdService::PendingLoad* HouseAdService::FindLoad(const RewardedAd& ad)
{
    for (PendingLoad& l : m_loads)
        if (l.ad == ad.Id()) return &l;
    return nullptr;
}

const HouseAdService::PendingLoad* HouseAdService::FindLoad(const RewardedAd& ad) const
{
    for (const PendingLoad& l : m_loads)
        if (l.ad == ad.Id()) return &l;
    return nullptr;
}

void HouseAdService::Load(RewardedAd& ad)
{
    // An ad keeps one record, pending or ready, so asking again neither restarts the delay nor
    // counts another request.
    if (FindLoad(ad)) return;
    CountRequest();
    const GameTime& time = World::Current().Time();
    // Both clocks are noted because BeginFrame picks between frames and seconds by the settings at
    // that time.
    m_loads.push_back(PendingLoad{ad.Id(), time.FrameCount(), time.UnscaledTime(), false});
}

bool HouseAdService::IsReady(const RewardedAd& ad) const
{
    const PendingLoad* l = FindLoad(ad);
    return l && l->ready;
}

bool HouseAdService::IsShowing() const { return m_showing; }

void HouseAdService::BeginFrame()
{
    const GameTime& time = World::Current().Time();
    // Loads of components that are gone are dropped; the others finish after their delay.
    std::erase_if(m_loads, [](const PendingLoad& l) { return ObjectRegistry::Resolve(l.ad) == nullptr; });
    for (PendingLoad& l : m_loads) {
        // Without fill a record stays pending but keeps its start, so turning fill on later can
        // make it ready at once.
        if (l.ready || !m_settings.fill) continue;
        // With loadFrames 2, a load begun in frame 10 is ready in frame 12. The sign is tested
        // first because -1 cast to unsigned would be a huge count.
        l.ready = m_settings.loadFrames >= 0
                      ? time.FrameCount() - l.startFrame >= static_cast<std::uint64_t>(m_settings.loadFrames)
                      : time.UnscaledTime() - l.startTime >= static_cast<double>(m_settings.loadSeconds);
    }
    AdService::BeginFrame();
}

void HouseAdService::Present(RewardedAd& ad)
{
    CountPresent();
    // Tested before the load is spent, so an ad refused here stays ready for another try.
    if (m_showing) {
        Post(ad.Id(), AdEventKind::Failed, "Another ad is showing");
        return;
    }
    PendingLoad* load = FindLoad(ad);
    if (!load || !load->ready) {
        Post(ad.Id(), AdEventKind::Failed, "No fill");
        return;
    }
    // A loaded ad is spent by its presentation, whatever comes of it.
    std::erase_if(m_loads, [&](const PendingLoad& l) { return l.ad == ad.Id(); });
    if (m_settings.outcome == HouseAdSettings::Outcome::Fail) {
        Post(ad.Id(), AdEventKind::Failed, m_settings.error);
        return;
    }
    ContentLibrary* library = ContentLibrary::Current();
    const Blueprint* blueprint = ad.houseAd.Get();
    if (!library || !blueprint) {
        Log::Warning("RewardedAd on \"" + ad.Owner().Path() + "\" has no houseAd to show");
        Post(ad.Id(), AdEventKind::Failed, "No fill");
        return;
    }
    auto built = library->BuildBlueprint(*blueprint);
    if (!built) {
        Log::Error(built.Message());
        Post(ad.Id(), AdEventKind::Failed, "No fill");
        return;
    }
    // Checked while `built` still holds the copy, so a blueprint without the view never enters the
    // world.
    HouseAdView* view = built.Value()->GetComponent<HouseAdView>();
    if (!view) {
        Log::Warning("house ad \"" + blueprint->Path() + "\" has no HouseAdView on its root");
        Post(ad.Id(), AdEventKind::Failed, "No fill");
        return;
    }
    // Taken now because the move below gives the object away.
    SceneObject* overlay = built.Value().get();
    // The overlay lives in the persistent scene: a scene load under it does not cut the ad short.
    World& world = World::Current();
    world.AttachRoot(std::move(built).Value(), &world.PersistentScene());
    m_showing = true;
    m_showingAd = ad.Id();
    m_overlay = overlay;
    m_view = view;
    m_shownFrame = world.Time().FrameCount();
    Post(ad.Id(), AdEventKind::Shown);
}

void HouseAdService::Finish(const HouseAdView& view, bool watched)
{
    // A call from any view but the one on screen is ignored.
    if (!m_showing || m_view.Get() != &view) return;
    EndShowing(watched);
}

void HouseAdService::EndShowing(bool watched)
{
    m_showing = false;
    Destroy(m_overlay.Get());
    m_overlay.Reset();
    m_view.Reset();
    if (watched)
        Post(m_showingAd, AdEventKind::Rewarded);
    else
        Post(m_showingAd, AdEventKind::Failed, "Closed early");
    // An ad cut short posts Failed and then Closed; one that never came on screen posts Failed
    // alone. The id is cleared last because these posts need it.
    Post(m_showingAd, AdEventKind::Closed);
    m_showingAd = {};
}

void HouseAdService::Advance()
{
    if (!m_showing) return;
    HouseAdView* view = m_view.Get();
    // An overlay destroyed under the ad (the world ending, a stray Destroy) ends it unwatched.
    if (!view || view->IsDestroying()) {
        EndShowing(false);
        return;
    }
    const std::uint64_t frame = World::Current().Time().FrameCount();
    // Play matches neither branch and waits for the overlay's buttons. ClosedEarly, shown in frame
    // 20, ends in frame 21 at the earliest, and still pays out if the countdown is already over.
    if (m_settings.outcome == HouseAdSettings::Outcome::Reward && view->IsComplete())
        EndShowing(true);
    else if (m_settings.outcome == HouseAdSettings::Outcome::ClosedEarly && frame > m_shownFrame)
        EndShowing(view->IsComplete());
}

} // namespace spy
