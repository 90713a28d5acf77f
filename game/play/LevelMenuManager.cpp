/*
 * Has each listed button reread its stored progress; handles that resolve to nothing are skipped.
 */
#include "game/play/LevelMenuManager.h"

#include "engine/core/TypeBuilder.h"

SPY_DEFINE_TYPE(LevelMenuManager) { t.Field<&LevelMenuManager::levelButtons>("levelButtons"); }

void LevelMenuManager::UpdateLevelProgress()
{
    for (const auto& button : levelButtons)
        if (LevelButton* b = button.Get()) b->LoadLevelProgress();
}
