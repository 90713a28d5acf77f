/*
 * Reads a level's lock and star count from the preferences and switches the overlay and star
 * objects to match. Everything is set again on each call, so it can be repeated after the stored
 * progress changes.
 */
#include "game/play/LevelButton.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/TypeBuilder.h"
#include "engine/services/Preferences.h"

SPY_DEFINE_TYPE(LevelButton)
{
    t.Field<&LevelButton::emptyStars>("emptyStars");
    t.Field<&LevelButton::filledStars>("filledStars");
    t.Field<&LevelButton::lockedOverlay>("lockedOverlay");
    t.Field<&LevelButton::levelIndex>("levelIndex");
    t.Operation<&LevelButton::LoadLevelProgress>("LoadLevelProgress");
}

void LevelButton::LoadLevelProgress()
{
    spy::PreferencesStore& prefs = spy::Prefs();
    // With nothing stored only level 1 is open; any stored value other than 1 means locked.
    int unlocked = prefs.GetInt(fmt::format("Level_{}_Unlocked", levelIndex), levelIndex == 1 ? 1 : 0);
    if (spy::SceneObject* overlay = lockedOverlay.Get()) overlay->SetActive(unlocked != 1);
    const std::int64_t stored = prefs.GetInt(fmt::format("Level_{}_Stars", levelIndex), 0);
    // The slots are pairs; a shorter list on one side limits both.
    const std::size_t slots = std::min(emptyStars.size(), filledStars.size());
    auto show = [](const spy::Handle<spy::SceneObject>& h, bool active) {
        if (spy::SceneObject* o = h.Get()) o->SetActive(active);
    };
    // All slots are emptied first, so stars shown by an earlier call do not linger.
    for (std::size_t i = 0; i < slots; ++i) {
        show(emptyStars[i], true);
        show(filledStars[i], false);
    }
    // Negatives are raised to 0 before the unsigned cast, which would turn them into huge numbers.
    // With 3 slots, a stored 5 fills 3 and -2 fills none.
    const std::size_t filled =
        std::min<std::size_t>(slots, static_cast<std::size_t>(std::max<std::int64_t>(0, stored)));
    for (std::size_t i = 0; i < filled; ++i) {
        show(emptyStars[i], false);
        show(filledStars[i], true);
    }
}
