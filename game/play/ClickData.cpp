#include "game/play/ClickData.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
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

void ClickData::ChangeClicks(std::int32_t amount) { Store(std::int64_t{availableClicks} + amount); }

void ClickData::SetClicks(std::int32_t value) { Store(value); }

void ClickData::Store(std::int64_t value)
{
    // The sum is taken in 64 bits: a wrapped one would throw the whole budget away.
    std::int64_t n = std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max());
    availableClicks = static_cast<std::int32_t>(n);
    spy::PreferencesStore& prefs = spy::Prefs();
    prefs.SetInt(ClicksKey, availableClicks);
    if (auto saved = prefs.Save(); !saved) spy::Log::Error(saved.Message());
    OnClicksChanged.Raise();
}
