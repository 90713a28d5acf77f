/*
 * Writes the magnifier count into a label as decimal text. It does not subscribe to the stock's
 * changes, so UpdateUI has to be called after each one to refresh the label.
 */
#include "game/hints/MagnifierUIManager.h"

#include <string>

#include "engine/core/TypeBuilder.h"

SPY_DEFINE_TYPE(MagnifierUIManager)
{
    t.Field<&MagnifierUIManager::magnifierCounterText>("magnifierCounterText");
    t.Required<&MagnifierUIManager::magnifierData>("magnifierData");
    t.Operation<&MagnifierUIManager::UpdateUI>("UpdateUI");
}

void MagnifierUIManager::UpdateUI()
{
    spy::TextLabel* label = magnifierCounterText.Get();
    MagnifierData* data = magnifierData.Get();
    if (label && data) label->SetText(std::to_string(data->magnifierUses));
}
