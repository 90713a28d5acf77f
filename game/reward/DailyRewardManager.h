#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/core/Component.h"
#include "engine/services/DateTime.h"
#include "engine/ui/TextLabel.h"
#include "game/Scripts/Core/Model/MultiLanguageTextModel.h"
#include "game/hints/MagnifierData.h"
#include "game/play/ClickData.h"

/// The six-day login streak. Once per UTC calendar day of the trusted clock, opening the reward
/// panel pays the day's clicks or magnifiers; days in a row raise the streak up to day 6, a
/// missed day starts again at day 1. Badges outside the panel show whether today's reward is
/// still to be collected, with a countdown on the device clock. Sits on an object outside the
/// panel that stays active while the panel opens and closes.
class DailyRewardManager : public spy::Component {
    SPY_TYPE(DailyRewardManager, spy::Component)

    /// Required: the stocks the rewards are paid into.
    spy::Handle<ClickData> clickData;
    spy::Handle<MagnifierData> magnifierData;
    /// The reward panel, watched every frame: each opening runs the claim processing.
    spy::Handle<spy::SceneObject> dailyRewardCanvas;
    /// "Твой наградной день: {0}" on the panel.
    spy::Handle<spy::TextLabel> rewardText;
    /// The day line in each language of the settings, "{0}" standing for the streak day; a
    /// language without one shows "Твой наградной день: {0}".
    std::vector<Scripts::Core::Model::MultiLanguageTextModel> rewardTextFormats;
    /// The countdown to the next reward, "hh:mm" with a blinking colon.
    spy::Handle<spy::TextLabel> timerText;
    spy::Handle<spy::SceneObject> rewardReadyIcon;
    spy::Handle<spy::SceneObject> timerIcon;
    /// One player per day tile, index 0 = day 1, with the clips "Idle", "Claim" and "Claimed".
    std::vector<spy::Handle<spy::AnimationPlayer>> dayRewardAnimations;
    /// Shown over the panel while the last claim processing found no trusted time: it says that
    /// the reward needs a connection, and its button (bound to OpenDailyReward) tries again.
    /// Hidden when a processing gets the time, and when the panel opens; optional.
    spy::Handle<spy::SceneObject> offlineNotice;

    static constexpr const char* LastClaimDateKey = "LastClaimDate";
    static constexpr const char* StreakKey = "DailyStreak";

    /// Starts the claim processing; does not open the panel.
    void OpenDailyReward();
    /// Closes the panel, if one is set.
    void CloseDailyReward();

    /// Frame routine: reads ".info/serverTimeOffset" from the default app's database and calls
    /// `callback` once with the trusted UTC time (device time plus offset), or with no time
    /// when the read faulted, was cancelled, timed out, or gave no offset within ±10 years.
    spy::FrameRoutine GetFirebaseServerTime(std::function<void(std::optional<spy::DateTime>)> callback);

    /// The countdown label: hours part (0..23) and minutes part (0..59), two digits each,
    /// with ":" or a blank between them.
    static std::string TimerLabel(spy::TimeSpan remaining, bool colon);
    /// The offset in a snapshot's value: an integer, a whole-valued number or an integer text,
    /// in milliseconds; null counts as 0. None for anything else.
    static std::optional<std::int64_t> OffsetMilliseconds(const nlohmann::json& value);

protected:
    void OnStart() override;
    void EveryFrame() override;

private:
    spy::FrameRoutine StartUp();
    spy::FrameRoutine CheckAndInitializeTimerOnStartup();
    spy::FrameRoutine GetFirebaseServerTimeAndProcessReward();
    spy::FrameRoutine UpdateTimerRoutine(spy::DateTime lastClaim);
    void StartCountdown(spy::DateTime lastClaim);
    void GiveReward(int day);
    void PlayAnimation(int index, const std::string& anim);
    void UpdateUI(int streak);
    void UpdateRewardVisuals();
    void SetRewardReadyIcon(bool active);
    void SetTimerIcon(bool active);
    void SetOfflineNotice(bool active);
    /// The stored claim time; false (with one error line) when it is stored and does not parse.
    bool ReadLastClaim(std::optional<spy::DateTime>& lastClaim);

    std::int32_t currentStreak = 1;
    bool rewardClaimedToday = false;
    bool wasCanvasActive = false;
    spy::RoutineHandle countdown;
};
