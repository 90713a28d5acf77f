/*
 * Adds up play time frame by frame until EndLevel, then turns that time into stars and stores the
 * results. The isLevelFinished flag both freezes elapsedTime and blocks a second ending. OnStart
 * fixes the level index from which the per-level preference keys are built.
 */
#include "game/play/GameFinishManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/services/AdService.h"
#include "engine/services/Preferences.h"
#include "game/onboarding/TutorialManager.h"

using namespace spy;

SPY_DEFINE_TYPE(GameFinishManager)
{
    t.Required<&GameFinishManager::gameFinishCanvas>("gameFinishCanvas");
    t.Required<&GameFinishManager::timeText>("timeText");
    t.Field<&GameFinishManager::stars>("stars");
    t.Field<&GameFinishManager::timeThresholds>("timeThresholds");
    t.Field<&GameFinishManager::starSprites>("starSprites");
    t.Field<&GameFinishManager::victorySound>("victorySound");
    t.State<&GameFinishManager::elapsedTime>("elapsedTime");
    t.State<&GameFinishManager::currentLevelIndex>("currentLevelIndex");
    t.State<&GameFinishManager::isLevelFinished>("isLevelFinished");
    t.Operation<&GameFinishManager::EndLevel>("EndLevel");
    t.Operation<&GameFinishManager::LoadNextLevel>("LoadNextLevel");
}

namespace {
std::int64_t ToInt(double value)
{
    // Converting NaN or an out-of-range double to an integer is undefined behaviour, so NaN
    // becomes 0 and everything else is clamped first.
    if (std::isnan(value)) return 0;
    return static_cast<std::int64_t>(std::clamp(value, double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}
} // namespace

void GameFinishManager::OnStart()
{
    if (SceneObject* canvas = gameFinishCanvas.Get())
        canvas->SetActive(false);
    else
        Log::Error("GameFinishCanvas не назначен в GameFinishManager!");
    elapsedTime = 0.0f;
    currentLevelIndex = World::Current().ActiveBuildIndex();
}

void GameFinishManager::EveryFrame()
{
    if (isLevelFinished) return;
    // The level is timed from the end of its tutorial, and an advert's seconds are not the
    // player's: neither counts.
    if (TutorialManager::IsRunning()) return;
    if (AdService* ads = AdService::Find(); ads && ads->IsShowing()) return;
    elapsedTime += Time().DeltaTime();
}

std::string GameFinishManager::FormatTime(float time)
{
    // Both parts are clamped to the int range before conversion, so a huge time cannot overflow.
    std::int64_t minutes = ToInt(std::floor(double(time) / 60.0));
    // The remainder stays below a minute: 125.7 s leaves 5.7, floored to 5, and the text reads
    // 02:05.
    std::int64_t seconds = ToInt(std::floor(std::fmod(double(time), 60.0)));
    return fmt::format("{:02d}:{:02d}", minutes, seconds);
}

int GameFinishManager::GetStarCount(float time) const
{
    // With limits 30, 60 and 90, a time of 45 fails the first and meets the second, giving 2
    // stars; 95 meets none and gives 0. The strictest limit is tested first, so the first one met
    // decides.
    auto met = [&](std::size_t i) { return i < timeThresholds.size() && time <= timeThresholds[i]; };
    if (met(0)) return 3;
    if (met(1)) return 2;
    if (met(2)) return 1;
    return 0;
}

void GameFinishManager::EndLevel()
{
    if (isLevelFinished) return;
    isLevelFinished = true;
    if (TextLabel* label = timeText.Get())
        label->SetText(FormatTime(elapsedTime));
    else
        Log::Error("timeText не назначен в GameFinishManager!");
    const int n = GetStarCount(elapsedTime);
    for (std::size_t i = 0; i < stars.size(); ++i) {
        // With n = 2, images 0 and 1 take sprite 1 and image 2 takes sprite 0. An image whose
        // sprite is not in the list keeps the one it has.
        std::size_t which = static_cast<int>(i) < n ? 1 : 0;
        UIImage* image = stars[i].Get();
        if (image && which < starSprites.size()) image->sprite = starSprites[which];
    }
    SaveProgress(n);
    SaveBestTime(elapsedTime);
    if (SceneObject* canvas = gameFinishCanvas.Get()) {
        canvas->SetActive(true);
        // The sound belongs to the panel: without a canvas the results are still stored, but
        // nothing plays.
        if (AudioSource* sound = victorySound.Get()) sound->Play();
    }
}

void GameFinishManager::SaveProgress(int starCount)
{
    PreferencesStore& prefs = Prefs();
    std::string starsKey = fmt::format("Level_{}_Stars", currentLevelIndex);
    // Only an improvement is written, so a weaker replay keeps the better star count.
    if (prefs.GetInt(starsKey, 0) < starCount) prefs.SetInt(starsKey, starCount);
    // Unlocking does not depend on the stars, so a finish with 0 opens the next level too.
    // Widening before the addition keeps the largest index from overflowing.
    prefs.SetInt(fmt::format("Level_{}_Unlocked", std::int64_t{currentLevelIndex} + 1), 1);
    prefs.SaveProgress();
}

void GameFinishManager::SaveBestTime(float time)
{
    PreferencesStore& prefs = Prefs();
    std::string key = fmt::format("Level_{}_BestTime", currentLevelIndex);
    // The default is the largest float, so a first finish counts as a record.
    if (time < prefs.GetFloat(key, std::numeric_limits<float>::max())) {
        prefs.SetFloat(key, time);
        prefs.SaveProgress();
    }
    prefs.SetInt("LastPlayedLevel", currentLevelIndex);
    // A run that sets no record skips the save above, so the last played level needs this one.
    prefs.SaveProgress();
}

void GameFinishManager::LoadNextLevel()
{
    World& world = World::Current();
    int next = world.ActiveBuildIndex() + 1;
    // With 5 scenes, an active index of 4 gives next = 5, which is refused.
    if (next >= world.SceneCount()) {
        Log::Warning(fmt::format("GameFinishManager: no scene after build index {} to load", world.ActiveBuildIndex()));
        return;
    }
    world.LoadScene(next);
}
