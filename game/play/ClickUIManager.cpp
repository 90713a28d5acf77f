/*
 * Keeps a label equal to the click budget by listening to the budget's change notification between
 * OnEnable and OnDisable.
 */
#include "game/play/ClickUIManager.h"

#include <string>

#include "engine/core/SingleInstance.h"
#include "engine/core/TypeBuilder.h"

spy::Handle<ClickUIManager> ClickUIManager::Instance;

SPY_DEFINE_TYPE(ClickUIManager)
{
    t.Field<&ClickUIManager::clickCounterText>("clickCounterText");
    t.Required<&ClickUIManager::clickData>("clickData");
    t.Operation<&ClickUIManager::UpdateUI>("UpdateUI");
}

void ClickUIManager::OnCreate() { spy::ClaimSingleInstance(Instance, this); }

void ClickUIManager::OnEnable()
{
    if (ClickData* data = clickData.Get()) data->OnClicksChanged.Subscribe<&ClickUIManager::UpdateUI>(this);
    // Changes made while this component was disabled did not reach it, so the label is brought up
    // to date here.
    UpdateUI();
}

void ClickUIManager::OnDisable()
{
    // Balances the subscription from OnEnable, so a disabled component no longer rewrites the
    // label.
    if (ClickData* data = clickData.Get()) data->OnClicksChanged.Unsubscribe<&ClickUIManager::UpdateUI>(this);
}

void ClickUIManager::UpdateUI()
{
    ClickData* data = clickData.Get();
    spy::TextLabel* label = clickCounterText.Get();
    if (!data || !label) return;
    label->SetText(std::to_string(data->availableClicks));
}
