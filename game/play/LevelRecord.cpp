/*
 * Derives a level's state from two preference keys, its best time and its unlock flag, and
 * switches the marks and the time label to match.
 */
#include "game/play/LevelRecord.h"

#include <fmt/format.h>

#include "engine/core/TypeBuilder.h"
#include "engine/services/Preferences.h"
#include "game/play/GameFinishManager.h"

SPY_DEFINE_TYPE(LevelRecord)
{
    t.Field<&LevelRecord::levelIndex>("levelIndex");
    t.Field<&LevelRecord::finishedMark>("finishedMark");
    t.Field<&LevelRecord::newMark>("newMark");
    t.Field<&LevelRecord::bestTimeText>("bestTimeText");
    t.Operation<&LevelRecord::LoadRecord>("LoadRecord");
}

void LevelRecord::LoadRecord()
{
    spy::PreferencesStore& prefs = spy::Prefs();
    // The best time is stored at every finish, whatever the stars; the unlock key is the same
    // one the level button reads.
    const std::string bestKey = fmt::format("Level_{}_BestTime", levelIndex);
    // The key's presence decides, not its value, so even a stored time of 0 counts as finished.
    const bool finished = prefs.HasKey(bestKey);
    const bool unlocked = prefs.GetInt(fmt::format("Level_{}_Unlocked", levelIndex), levelIndex == 1 ? 1 : 0) == 1;
    if (spy::SceneObject* mark = finishedMark.Get()) mark->SetActive(finished);
    // Finished wins over unlocked, so the two marks never show together.
    if (spy::SceneObject* mark = newMark.Get()) mark->SetActive(unlocked && !finished);
    if (spy::TextLabel* label = bestTimeText.Get(); label && finished)
        label->SetText(GameFinishManager::FormatTime(prefs.GetFloat(bestKey, 0.0f)));
}
