/*
 * Connects the title scene's two buttons to their handlers once, on start; from then on clicks
 * drive everything.
 */
#include "game/Scripts/Scene/Cover/CoverView.h"

#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"

namespace Scripts::Scene::Cover {

SPY_DEFINE_TYPE(CoverView)
{
    t.Field<&CoverView::PlayBtn>("PlayBtn");
    t.Field<&CoverView::SettingBtn>("SettingBtn");
    t.Field<&CoverView::SettingPanel>("SettingPanel");
}

void CoverView::OnStart()
{
    // A button that isn't set is skipped, so the other one still gets its listener.
    if (spy::Button* play = PlayBtn.Get()) play->onClick.AddListener<&CoverView::PlayBtnFunction>(this);
    if (spy::Button* setting = SettingBtn.Get()) setting->onClick.AddListener<&CoverView::SettingBtnFunction>(this);
    // Runs whether or not the buttons are set.
    Core::Model::GlobalSetting::InitializeSetting();
}

void CoverView::PlayBtnFunction() { spy::World::Current().LoadScene("LevelSelector"); }

void CoverView::SettingBtnFunction()
{
    if (spy::SceneObject* panel = SettingPanel.Get()) panel->SetActive(true);
}

} // namespace Scripts::Scene::Cover
