/*
 * Registers LoadLevel on the object's own button at start; LevelName is read at the click, so a
 * change made before it counts. Without a button nothing is registered.
 */
#include "game/Scripts/Scene/LevelSelector/LevelButton.h"

#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"

namespace Scripts::Scene::LevelSelector {

SPY_DEFINE_TYPE(LevelButton) { t.Field<&LevelButton::LevelName>("LevelName"); }

void LevelButton::OnStart()
{
    if (auto* button = GetComponent<spy::Button>()) button->onClick.AddListener<&LevelButton::LoadLevel>(this);
}

void LevelButton::LoadLevel() { spy::World::Current().LoadScene(LevelName); }

} // namespace Scripts::Scene::LevelSelector
