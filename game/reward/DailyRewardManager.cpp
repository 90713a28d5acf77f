/*
 * Pays one reward per calendar day, dated by the server's clock, and shows either a ready badge or
 * a countdown to the next reward. At start it waits for the analytics service, reads the server
 * time and sets the badges without paying. Payment happens when the canvas is seen to open or
 * OpenDailyReward is called: the stored claim date and streak decide the day, the reward is given,
 * and the new claim is saved. Both paths share ReadLastClaim and the single countdown routine.
 * Without a server time nothing is paid.
 */
#include "game/reward/DailyRewardManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "engine/content/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/services/Clock.h"
#include "engine/services/CloudBackend.h"
#include "engine/services/Preferences.h"
#include "game/hints/MagnifierUIManager.h"
#include "game/play/ClickUIManager.h"
#include "game/services/Analytics/GameAnalytics.h"

using namespace spy;

SPY_DEFINE_TYPE(DailyRewardManager)
{
    t.Required<&DailyRewardManager::clickData>("clickData");
    t.Required<&DailyRewardManager::magnifierData>("magnifierData");
    t.Field<&DailyRewardManager::dailyRewardCanvas>("dailyRewardCanvas");
    t.Field<&DailyRewardManager::rewardText>("rewardText");
    t.Field<&DailyRewardManager::rewardTextFormats>("rewardTextFormats");
    t.Field<&DailyRewardManager::timerText>("timerText");
    t.Field<&DailyRewardManager::rewardReadyIcon>("rewardReadyIcon");
    t.Field<&DailyRewardManager::timerIcon>("timerIcon");
    t.Field<&DailyRewardManager::dayRewardAnimations>("dayRewardAnimations");
    t.Field<&DailyRewardManager::offlineNotice>("offlineNotice");
    t.State<&DailyRewardManager::currentStreak>("currentStreak");
    t.State<&DailyRewardManager::rewardClaimedToday>("rewardClaimedToday");
    t.State<&DailyRewardManager::wasCanvasActive>("wasCanvasActive");
    t.Operation<&DailyRewardManager::OpenDailyReward>("OpenDailyReward");
    t.Operation<&DailyRewardManager::CloseDailyReward>("CloseDailyReward");
}

namespace {
/// Offsets beyond this are no time: no server clock is ten years off.
constexpr std::int64_t kMaxOffsetMs = 10LL * 36525 * 86'400'000 / 100;
} // namespace

// Both parts are clamped so that the label keeps its two-digit fields. With 5 hours and 7 minutes
// left it alternates between "05:07" and "05 07", which makes the colon blink.
std::string DailyRewardManager::TimerLabel(TimeSpan remaining, bool colon)
{
    return fmt::format("{:02d}{}{:02d}", std::clamp(remaining.Hours(), 0, 23), colon ? ":" : " ",
                       std::clamp(remaining.Minutes(), 0, 59));
}

// Accepts the offset as an integer, a whole float or a decimal string, and gives nullopt for
// whatever else it gets. A null value counts as an offset of 0.
std::optional<std::int64_t> DailyRewardManager::OffsetMilliseconds(const nlohmann::json& value)
{
    if (value.is_null()) return 0;
    if (value.is_number_integer()) {
        // An unsigned value above the int64 maximum would turn into a wrong number in the
        // conversion below, so it is refused first.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // A fraction of a millisecond is no offset the server sends; the int64 range is checked
        // on doubles, so the conversion cannot overflow.
        if (!std::isfinite(d) || std::abs(d) >= 9.2e18 || std::trunc(d) != d) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        std::int64_t out = 0;
        // The whole string has to be the number: "-1500" gives -1500, while "1500ms" stops early
        // and "+1500" does not parse, so both are refused.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return out;
    }
    return std::nullopt;
}

// Calls the callback exactly once on each path that reaches an end, with the device time plus the
// server's offset or with nullopt. The callback is held by value, so it lives in this routine's
// frame across the wait.
FrameRoutine DailyRewardManager::GetFirebaseServerTime(std::function<void(std::optional<DateTime>)> callback)
{
    auto task = CloudBackend::Current().DefaultDatabase().GetReference(".info/serverTimeOffset").GetValueAsync();
    // The awaited condition holds only a plain pointer: GCC destroys the temporaries of a
    // co_await expression twice when they own something.
    const ReadTask* pending = task.get();
    co_await WaitUntil{[pending] { return pending->IsCompleted(); }};
    if (task->IsFaulted() || task->IsCancelled()) {
        Log::Warning(fmt::format("Server time: {}", task->Error()));
        callback(std::nullopt);
        co_return;
    }
    // Compared on both sides, never through llabs: the magnitude of -2^63 does not fit an int64.
    std::optional<std::int64_t> offset = OffsetMilliseconds(task->Value());
    // The limit is 3652.5 days, or 315,576,000,000 ms, to either side. Keeping the offset this
    // small also means that adding it to a calendar date below cannot overflow.
    if (!offset || *offset < -kMaxOffsetMs || *offset > kMaxOffsetMs) {
        Log::Warning(fmt::format("Server time: \".info/serverTimeOffset\" is {}, not a whole number of milliseconds "
                                 "within ten years",
                                 DescribeJsonValue(task->Value())));
        callback(std::nullopt);
        co_return;
    }
    // The device's time when the finished read is noticed, not when it was sent. A trusted time
    // off the calendar would be stored as a claim date that never reads back.
    const DateTime now = Clock::Current().UtcNow();
    // The order matters: the device time is checked before the offset is added to it, so the sums
    // are only formed from a time already inside the calendar.
    const bool onCalendar = now >= DateTime::MinValue() && now <= DateTime::MaxValue() &&
                            now + TimeSpan{*offset} >= DateTime::MinValue() &&
                            now + TimeSpan{*offset} <= DateTime::MaxValue();
    if (!onCalendar) {
        Log::Warning(fmt::format("Server time: the device clock ({} ms since 1970) and the offset ({} ms) give no "
                                 "date-time from year 1 to 9999",
                                 now.milliseconds, *offset));
        callback(std::nullopt);
        co_return;
    }
    callback(now + TimeSpan{*offset});
}

void DailyRewardManager::OnStart() { StartRoutine(StartUp()); }

FrameRoutine DailyRewardManager::StartUp()
{
    Log::Info("DailyRewardManager: start");
    // The instance is looked up anew at each check, so the analytics object may appear after this
    // one has started. There is no time limit: until it is ready, this routine leaves the badges
    // alone.
    co_await WaitUntil{[] {
        Analytics::GameAnalytics* analytics = Analytics::GameAnalytics::Instance.Get();
        return analytics && analytics->IsFirebaseReady();
    }};
    Log::Info("? Firebase готов");
    co_await CheckAndInitializeTimerOnStartup();
}

// True means the store could be used: lastClaim then holds the date, or is empty if nothing was
// ever claimed. False means an unreadable date was just removed; the callers stop there, and the
// next call finds no key and returns true with no date.
bool DailyRewardManager::ReadLastClaim(std::optional<DateTime>& lastClaim)
{
    PreferencesStore& prefs = Prefs();
    lastClaim.reset();
    if (!prefs.HasKey(LastClaimDateKey)) return true;
    std::string stored = prefs.GetString(LastClaimDateKey);
    lastClaim = ParseDateTime(stored);
    if (lastClaim) return true;
    // Kept, it would block every later claim; removed, the next claim starts the streak again.
    Log::Error(fmt::format("DailyRewardManager: the stored \"{}\" \"{}\" is not a date-time; removed it, so the "
                           "next claim starts at day 1",
                           LastClaimDateKey, stored));
    prefs.DeleteKey(LastClaimDateKey);
    prefs.SaveProgress();
    return false;
}

FrameRoutine DailyRewardManager::CheckAndInitializeTimerOnStartup()
{
    std::optional<DateTime> trusted;
    // The lambda writes into a local of this routine, which stays alive because the routine is
    // suspended until the awaited one has ended.
    co_await GetFirebaseServerTime([&](std::optional<DateTime> t) { trusted = t; });
    if (!trusted) {
        Log::Error("? Не удалось получить серверное время");
        co_return;
    }
    std::optional<DateTime> lastClaim;
    if (!ReadLastClaim(lastClaim)) co_return;
    // Calendar dates are compared, not elapsed hours: a claim at 23:50 and a check at 00:10 the
    // next day show the reward as ready. A server date before the claim's counts as already
    // claimed.
    if (lastClaim && trusted->Date() <= lastClaim->Date()) {
        SetRewardReadyIcon(false);
        SetTimerIcon(true);
        StartCountdown(*lastClaim);
        co_return;
    }
    SetRewardReadyIcon(true);
    SetTimerIcon(false);
}

// Watches for the canvas changing between hidden and shown, whoever changes it. The remembered
// state makes one opening start one processing instead of one per frame.
void DailyRewardManager::EveryFrame()
{
    SceneObject* canvas = dailyRewardCanvas.Get();
    if (!canvas) return;
    const bool active = canvas->IsActiveInHierarchy();
    if (active && !wasCanvasActive) {
        wasCanvasActive = true;
        Log::Info("?? Daily Reward Canvas открыт");
        SetOfflineNotice(false);
        StartRoutine(GetFirebaseServerTimeAndProcessReward());
    } else if (!active && wasCanvasActive) {
        wasCanvasActive = false;
        Log::Info("?? Daily Reward Canvas закрыт");
    }
}

// Starts the same processing as an opening canvas does, but does not show the canvas itself.
void DailyRewardManager::OpenDailyReward() { StartRoutine(GetFirebaseServerTimeAndProcessReward()); }

void DailyRewardManager::CloseDailyReward()
{
    if (SceneObject* canvas = dailyRewardCanvas.Get()) canvas->SetActive(false);
}

FrameRoutine DailyRewardManager::GetFirebaseServerTimeAndProcessReward()
{
    std::optional<DateTime> trusted;
    co_await GetFirebaseServerTime([&](std::optional<DateTime> t) { trusted = t; });
    if (!trusted) {
        Log::Error("? Не удалось получить серверное время при открытии");
        // Nothing was paid: the player is told why, and can try again.
        SetOfflineNotice(true);
        co_return;
    }
    SetOfflineNotice(false);
    // From here on nothing waits: a second processing that resumes in the same frame reads the
    // claim this one stores, so one trusted date is never paid twice.
    const DateTime now = *trusted;
    std::optional<DateTime> stored;
    if (!ReadLastClaim(stored)) co_return;
    // The earliest date stands for "never claimed". It matches neither today nor yesterday, so a
    // first claim falls through to day 1.
    const DateTime lastClaim = stored.value_or(DateTime::MinValue());
    // The stored streak is forced into 0 to 6, because it is used below to pick the reward and the
    // animation.
    currentStreak = std::clamp(Prefs().GetInt(StreakKey, 0), 0, 6);
    // Stays false for the rest of this pass even after paying, so UpdateRewardVisuals plays
    // "Claim" on today's entry. A later opening on the same date reads the stored claim and plays
    // "Claimed".
    rewardClaimedToday = lastClaim.Date() == now.Date();
    DateTime countdownBase = lastClaim;
    if (!rewardClaimedToday) {
        // Checked before the reward and the save, so a missing data object does not use up the
        // day's claim.
        if (!clickData || !magnifierData) {
            Log::Error("DailyRewardManager: clickData and magnifierData must both be set; nothing is paid");
            co_return;
        }
        // A claim dated yesterday carries the streak on: 3 becomes 4, and 6 stays 6, so day 6
        // repeats while no day is skipped. A last claim on Monday followed by one on Wednesday
        // starts again at 1.
        if (lastClaim.Date() == now.AddDays(-1).Date())
            currentStreak = std::clamp(currentStreak + 1, 1, 6);
        else
            currentStreak = 1;
        GiveReward(currentStreak);
        PlayAnimation(currentStreak - 1, "Claim");
        PreferencesStore& prefs = Prefs();
        // The date and the streak are written together before the save, since the next claim needs
        // both: the date decides whether the streak goes on, the number from where.
        prefs.SetString(LastClaimDateKey, FormatDateTime(now));
        prefs.SetInt(StreakKey, currentStreak);
        prefs.SaveProgress();
        countdownBase = now;
    }
    SetRewardReadyIcon(false);
    SetTimerIcon(true);
    StartCountdown(countdownBase);
    UpdateUI(currentStreak);
    UpdateRewardVisuals();
}

// Odd days add 2, 6 and 10 magnifiers, even days 15, 30 and 45 clicks; another day number adds
// nothing. The on-screen counters are refreshed afterwards so that they show the new amounts.
void DailyRewardManager::GiveReward(int day)
{
    Log::Info(fmt::format("?? Награда за день {}", day));
    ClickData* clicks = clickData.Get();
    MagnifierData* magnifiers = magnifierData.Get();
    switch (day) {
    case 1:
        if (magnifiers) magnifiers->AddMagnifier(2);
        break;
    case 2:
        if (clicks) clicks->ChangeClicks(15);
        break;
    case 3:
        if (magnifiers) magnifiers->AddMagnifier(6);
        break;
    case 4:
        if (clicks) clicks->ChangeClicks(30);
        break;
    case 5:
        if (magnifiers) magnifiers->AddMagnifier(10);
        break;
    case 6:
        if (clicks) clicks->ChangeClicks(45);
        break;
    default: break;
    }
    if (ClickUIManager* ui = ClickUIManager::Instance.Get()) ui->UpdateUI();
    if (auto* magnifierUi = World::Current().FindFirst<MagnifierUIManager>()) magnifierUi->UpdateUI();
}

// An index outside the list is ignored, so there may be fewer animations than the six days, and a
// streak of 0, which gives index -1, does no harm.
void DailyRewardManager::PlayAnimation(int index, const std::string& anim)
{
    if (index < 0 || static_cast<std::size_t>(index) >= dayRewardAnimations.size()) return;
    if (AnimationPlayer* player = dayRewardAnimations[static_cast<std::size_t>(index)].Get()) player->Play(anim);
}

void DailyRewardManager::UpdateUI(int streak)
{
    TextLabel* label = rewardText.Get();
    if (!label) return;
    const std::string format = Scripts::Core::Model::CurrentLanguageText(rewardTextFormats, "Твой наградной день: {0}");
    label->SetText(Scripts::Core::Model::FillIn(format, std::to_string(streak)));
}

// With a streak of 3, entries 0 and 1 play "Claimed", entry 2 plays "Claim" or "Claimed", and
// entries 3 to 5 play "Idle". With a streak of 0 all six are idle.
void DailyRewardManager::UpdateRewardVisuals()
{
    const int s = currentStreak;
    for (int i = 0; i < 6; ++i) {
        if (i == s - 1)
            PlayAnimation(i, rewardClaimedToday ? "Claimed" : "Claim");
        else if (i < s - 1)
            PlayAnimation(i, "Claimed");
        else
            PlayAnimation(i, "Idle");
    }
}

void DailyRewardManager::SetOfflineNotice(bool active)
{
    if (SceneObject* notice = offlineNotice.Get()) notice->SetActive(active);
}

void DailyRewardManager::SetRewardReadyIcon(bool active)
{
    if (SceneObject* icon = rewardReadyIcon.Get()) icon->SetActive(active);
}

void DailyRewardManager::SetTimerIcon(bool active)
{
    if (SceneObject* icon = timerIcon.Get()) icon->SetActive(active);
}

void DailyRewardManager::StartCountdown(DateTime lastClaim)
{
    // Every countdown writes the same label and badges: the newest one is the one that counts.
    StopRoutine(countdown);
    countdown = StartRoutine(UpdateTimerRoutine(lastClaim));
}

FrameRoutine DailyRewardManager::UpdateTimerRoutine(DateTime lastClaim)
{
    bool colon = true;
    for (;;) {
        // The rest is worked out from the clock on each pass instead of being counted down, so
        // late or long frames do not add up to an error.
        TimeSpan remaining = lastClaim.AddDays(1) - Clock::Current().UtcNow();
        if (remaining.TotalSeconds() <= 0.0) {
            // The end of the countdown only swaps the badges; paying is left to the next
            // processing, which asks for the server time again.
            SetTimerIcon(false);
            SetRewardReadyIcon(true);
            co_return;
        }
        if (TextLabel* label = timerText.Get()) label->SetText(TimerLabel(remaining, colon));
        colon = !colon;
        co_await WaitSeconds{1.0f};
    }
}
