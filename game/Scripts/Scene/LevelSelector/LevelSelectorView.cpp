/*
 * Registers one click handler on start, and that handler changes the scene.
 */
#include "game/Scripts/Scene/LevelSelector/LevelSelectorView.h"

#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

namespace Scripts::Scene::LevelSelector {

SPY_DEFINE_TYPE(LevelSelectorView) { t.Field<&LevelSelectorView::BackToTitleBtn>("BackToTitleBtn"); }

void LevelSelectorView::OnStart()
{
    // With no button set, nothing is registered and this view never leaves the scene.
    if (spy::Button* back = BackToTitleBtn.Get()) back->onClick.AddListener<&LevelSelectorView::BackToTitleFunc>(this);
}

void LevelSelectorView::BackToTitleFunc() { spy::World::Current().LoadScene("Cover"); }

} // namespace Scripts::Scene::LevelSelector
