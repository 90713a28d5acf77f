/*
 * Loads the magnifier stock from the preferences when the asset is enabled and sends both changes
 * through one store step. That step writes the value, saves it and only then notifies, so a
 * listener finds the new stock already saved.
 */
#include "game/hints/MagnifierData.h"

#include "engine/core/Log.h"
#include "engine/core/SaturatingAdd.h"
#include "engine/core/TypeBuilder.h"
#include "engine/services/Preferences.h"

SPY_DEFINE_TYPE(MagnifierData)
{
    t.Field<&MagnifierData::magnifierUses>("magnifierUses");
    t.Operation<&MagnifierData::UseMagnifier>("UseMagnifier");
    t.Operation<&MagnifierData::AddMagnifier>("AddMagnifier");
}

void MagnifierData::OnEnable()
{
    spy::PreferencesStore& prefs = spy::Prefs();
    magnifierUses = prefs.HasKey(MagnifierKey) ? prefs.GetInt(MagnifierKey, 5) : 5;
}

void MagnifierData::UseMagnifier()
{
    // Leaving before Store keeps a refused use from saving or raising the event.
    if (magnifierUses <= 0) return;
    --magnifierUses;
    Store();
}

void MagnifierData::AddMagnifier(std::int32_t amount)
{
    // A wrapped sum would lose the whole stock, so the sum saturates at the 32-bit range.
    magnifierUses = spy::SaturatingAdd(magnifierUses, amount);
    Store();
}

void MagnifierData::Store()
{
    spy::PreferencesStore& prefs = spy::Prefs();
    prefs.SetInt(MagnifierKey, magnifierUses);
    prefs.SaveProgress();
    if (OnMagnifierUsesChanged.HasListeners()) OnMagnifierUsesChanged.Raise();
}
