/*
 * Keeps the click budget in step with the preferences. The changing methods all end in Store,
 * which clamps, saves and then raises the event, so a listener reads the value that was saved.
 */
#include "game/play/ClickData.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SaturatingAdd.h"
#include "engine/core/TypeBuilder.h"
#include "engine/services/Preferences.h"

SPY_DEFINE_TYPE(ClickData)
{
    t.Field<&ClickData::availableClicks>("availableClicks");
    t.Operation<&ClickData::SetClicks>("SetClicks");
    t.Operation<&ClickData::ChangeClicks>("ChangeClicks");
    t.Operation<&ClickData::DecreaseClicks>("DecreaseClicks");
    t.Operation<&ClickData::IncreaseClicks>("IncreaseClicks");
}

void ClickData::OnEnable() { availableClicks = spy::Prefs().GetInt(ClicksKey, 10); }

// The sum saturates first and Store clamps it: 3 with -5 gives -2, kept as 0.
void ClickData::ChangeClicks(std::int32_t amount) { Store(spy::SaturatingAdd(availableClicks, amount)); }

void ClickData::SetClicks(std::int32_t value) { Store(value); }

void ClickData::Store(std::int32_t value)
{
    availableClicks = std::max(value, 0);
    spy::PreferencesStore& prefs = spy::Prefs();
    prefs.SetInt(ClicksKey, availableClicks);
    prefs.SaveProgress();
    OnClicksChanged.Raise();
}
