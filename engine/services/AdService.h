#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace spy {

class BannerAd;
class RewardedAd;

/// What the ad layer did in a run, as the scenario report shows it.
struct AdStats {
    /// Loads asked for by rewarded-ad components.
    int requests = 0;
    /// Presentations asked for, shown or not.
    int presents = 0;
    /// Reward events delivered.
    int rewards = 0;
    /// Failed-to-show events delivered.
    int failures = 0;
    /// Banners that came on screen.
    int banners = 0;
};

/// What an ad layer tells a component, in the order it happened.
enum class AdEventKind { Shown, Rewarded, Failed, Closed, BannerShown };

/// One delivered event, for reports.
struct AdEventRecord {
    std::uint64_t frame = 0;
    AdEventKind kind = AdEventKind::Shown;
    /// Path of the component's object.
    std::string source;
    /// The failure's text, for Failed.
    std::string error;
};

/// The ad mediation layer behind RewardedAd and BannerAd components: it loads rewarded ads,
/// shows them full screen and fills banners. Whatever thread its networks answer on, its events
/// reach the components on the main thread, in the pointer phase after the UI hooks (so an
/// implementation posts them with Post). While a full-screen ad is on the screen it takes the
/// input: the UI hooks still reach the ad's own controls, and everything that reads the input
/// later in the frame sees none, as if the ad ran in a window of its own.
///
/// Install it after UIInput and before the pointer hooks over colliders (InstallStandardServices
/// does), so that the ad's controls get their clicks and nothing below does.
class AdService : public WorldService {
public:
    /// The live world's ad layer; the local house-ad layer is installed on first use.
    static AdService& Current();
    /// The live world's ad layer if one is installed, else nullptr.
    static AdService* Find();

    /// Starts loading an ad for `ad`; nothing while one is loaded or loading for it.
    virtual void Load(RewardedAd& ad) = 0;
    /// Whether a loaded ad waits for `ad`.
    virtual bool IsReady(const RewardedAd& ad) const = 0;
    /// Shows `ad`'s loaded ad full screen. The outcome comes as events: Shown, then Rewarded
    /// (at most once, only for an ad watched to its end) and Closed; or Failed with a text (no
    /// ad loaded, another ad on the screen, closed early, a network's error).
    virtual void Present(RewardedAd& ad) = 0;
    /// Whether a full-screen ad is on the screen.
    virtual bool IsShowing() const = 0;
    /// A banner came on screen; counted, and its BannerShown event is posted.
    virtual void BannerShown(BannerAd& banner);

    const AdStats& Stats() const { return m_stats; }
    /// The events delivered so far, oldest first (the first kMaxRecords of the run).
    const std::vector<AdEventRecord>& Events() const { return m_records; }
    static constexpr std::size_t kMaxRecords = 1000;

    /// Notes whether a full-screen ad owns this frame's input.
    void BeginFrame() override;
    /// Delivers the posted events, then withholds the input from the rest of the frame while an
    /// ad is on the screen.
    void PointerPhase() override;

protected:
    /// Queues an event for the component `target` (a RewardedAd or BannerAd); from any thread.
    void Post(ObjectId target, AdEventKind kind, std::string error = {});
    void CountRequest() { ++m_stats.requests; }
    void CountPresent() { ++m_stats.presents; }
    /// Runs at the start of every pointer phase, before the events are delivered: the place for
    /// an implementation's own per-frame work on the main thread.
    virtual void Advance() {}

private:
    struct Pending {
        ObjectId target;
        AdEventKind kind = AdEventKind::Shown;
        std::string error;
    };
    void Deliver(const Pending& event);

    std::mutex m_mutex;
    std::vector<Pending> m_posted;
    // Swapped with m_posted under the lock, so posting from a callback never waits on delivery.
    std::vector<Pending> m_delivering;
    AdStats m_stats;
    std::vector<AdEventRecord> m_records;
    bool m_overlayOwnsInput = false;
};

} // namespace spy
