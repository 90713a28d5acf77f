#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/services/AdService.h"

namespace spy {

class HouseAdView;
class SceneObject;

/// How the local house ads behave. The defaults are what a player sees in the window;
/// scenarios and tests steer the rest.
struct HouseAdSettings {
    /// What a presentation of a loaded ad does.
    enum class Outcome {
        /// The ad waits for the player: its countdown, then the close button; skip ends it early.
        Play,
        /// The ad closes itself as soon as its countdown has run out, as a player who waits would.
        Reward,
        /// The ad is skipped in the frame after it came on screen.
        ClosedEarly,
        /// The presentation fails with `error`; nothing shows.
        Fail,
    };

    /// False: no ad ever loads (no fill).
    bool fill = true;
    /// Seconds of unscaled time a load takes.
    float loadSeconds = 1.0f;
    /// When 0 or more, frames a load takes, in place of loadSeconds.
    int loadFrames = -1;
    Outcome outcome = Outcome::Play;
    /// The text of a failure steered with Outcome::Fail.
    std::string error = "Internal error";
};

/// The local ad layer, used wherever no ad network is configured: rewarded ads are the content's
/// own house ads, loaded after a short delay and shown full screen over the game as a copy of
/// the RewardedAd's `houseAd` blueprint in the persistent scene; banners show their picture.
/// Failure texts: "No fill" (presented without a loaded ad), "Another ad is showing",
/// "Closed early" (skipped before its countdown ran out), and the steered error.
class HouseAdService : public AdService {
public:
    HouseAdSettings& Settings() { return m_settings; }

    void Load(RewardedAd& ad) override;
    bool IsReady(const RewardedAd& ad) const override;
    void Present(RewardedAd& ad) override;
    bool IsShowing() const override;

    /// The overlay's close (after its countdown) or skip control; `watched` when the countdown
    /// had run out. Ends the presentation once; later calls do nothing.
    void Finish(const HouseAdView& view, bool watched);
    /// The overlay on the screen now, or nullptr.
    SceneObject* Overlay() const { return m_overlay.Get(); }

    void BeginFrame() override;

protected:
    void Advance() override;

private:
    struct PendingLoad {
        ObjectId ad;
        std::uint64_t startFrame = 0;
        double startTime = 0.0;
        bool ready = false;
    };
    PendingLoad* FindLoad(const RewardedAd& ad);
    const PendingLoad* FindLoad(const RewardedAd& ad) const;
    /// Ends the presentation on the screen: the overlay goes, the events are posted.
    void EndShowing(bool watched);

    HouseAdSettings m_settings;
    std::vector<PendingLoad> m_loads;
    ObjectId m_showingAd;
    Handle<SceneObject> m_overlay;
    Handle<HouseAdView> m_view;
    bool m_showing = false;
    std::uint64_t m_shownFrame = 0;
};

} // namespace spy

SPY_ENUM_NAMES(spy::HouseAdSettings::Outcome, "Play", "Reward", "ClosedEarly", "Fail")
