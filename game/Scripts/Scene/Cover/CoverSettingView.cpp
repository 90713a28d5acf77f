/*
 * Connects the settings panel's controls to the global settings. Slider moves and arrow clicks go
 * out to GlobalSetting, which stores the value and announces it; after the first fill, the
 * language label changes through that announcement, so it also follows changes made elsewhere. On
 * start the listeners are attached first and the controls are filled afterwards. Opening and
 * closing only switch the root object's active state, so the wiring stays in place until
 * destruction.
 */
#include "game/Scripts/Scene/Cover/CoverSettingView.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"

namespace Scripts::Scene::Cover {

using Core::Model::GlobalSetting;

SPY_DEFINE_TYPE(CoverSettingView)
{
    t.Field<&CoverSettingView::MainPanel>("MainPanel");
    t.Required<&CoverSettingView::CloseBtn>("CloseBtn");
    t.Required<&CoverSettingView::MusicSlider>("MusicSlider");
    t.Required<&CoverSettingView::SoundFxSlider>("SoundFxSlider");
    t.Field<&CoverSettingView::LanguageTextValue>("LanguageTextValue");
    t.Required<&CoverSettingView::PrevBtn>("PrevBtn");
    t.Required<&CoverSettingView::NextBtn>("NextBtn");
    t.Field<&CoverSettingView::BackToTitleBtn>("BackToTitleBtn");
    t.Field<&CoverSettingView::ResumeBtn>("ResumeBtn");
    t.Field<&CoverSettingView::TitleSceneName>("TitleSceneName");
    t.Operation<&CoverSettingView::OpenPauseSetting>("OpenPauseSetting");
}

// Only logs: OnStart carries on after it, so the controls that are set still get their listeners.
void CoverSettingView::Required(const char* field) const
{
    spy::Log::Error(fmt::format("CoverSettingView on \"{}\": {} is not set", Owner().Path(), field));
}

void CoverSettingView::OnStart()
{
    if (spy::Button* close = CloseBtn.Get())
        close->onClick.AddListener<&CoverSettingView::CloseBtnFunction>(this);
    else
        Required("CloseBtn");
    if (spy::Slider* music = MusicSlider.Get())
        music->onValueChanged.AddListener<&CoverSettingView::MusicChange>(this);
    else
        Required("MusicSlider");
    if (spy::Slider* sound = SoundFxSlider.Get())
        sound->onValueChanged.AddListener<&CoverSettingView::SoundFxChange>(this);
    else
        Required("SoundFxSlider");
    if (spy::Button* prev = PrevBtn.Get())
        prev->onClick.AddListener<&CoverSettingView::PrevLanguage>(this);
    else
        Required("PrevBtn");
    if (spy::Button* next = NextBtn.Get())
        next->onClick.AddListener<&CoverSettingView::NextLanguage>(this);
    else
        Required("NextBtn");
    // This button and the next are optional, so a missing one is skipped without a log entry.
    if (spy::Button* back = BackToTitleBtn.Get()) back->onClick.AddListener<&CoverSettingView::BackToTitle>(this);
    if (spy::Button* resume = ResumeBtn.Get()) resume->onClick.AddListener<&CoverSettingView::Resume>(this);
    // Held until OnDestroy rather than tied to enabling, so the label keeps up while the panel is
    // hidden.
    GlobalSetting::LanguageChangeAction.Subscribe<&CoverSettingView::LanguageChange>(this);
    InitializeValue();
}

void CoverSettingView::OnDestroy()
{
    // The announcement list is static and outlives this component, so the subscription has to be
    // withdrawn here.
    GlobalSetting::LanguageChangeAction.Unsubscribe<&CoverSettingView::LanguageChange>(this);
    if (spy::Slider* music = MusicSlider.Get()) music->onValueChanged.RemoveAllListeners();
    if (spy::Slider* sound = SoundFxSlider.Get()) sound->onValueChanged.RemoveAllListeners();
    if (spy::Button* prev = PrevBtn.Get()) prev->onClick.RemoveAllListeners();
    if (spy::Button* next = NextBtn.Get()) next->onClick.RemoveAllListeners();
    if (spy::Button* close = CloseBtn.Get()) close->onClick.RemoveAllListeners();
}

void CoverSettingView::InitializeValue()
{
    // A slider whose value changes here reports it back, which stores and announces it again.
    if (spy::Slider* music = MusicSlider.Get()) music->SetValue(GlobalSetting::MusicVolume);
    if (spy::Slider* sound = SoundFxSlider.Get()) sound->SetValue(GlobalSetting::SoundVolume);
    // Filled last: a slider reporting back may have just initialised the settings, which sets
    // CurrentLanguage without announcing it.
    if (spy::TextLabel* label = LanguageTextValue.Get()) label->SetText(GlobalSetting::CurrentLanguage);
}

void CoverSettingView::OpenPauseSetting()
{
    if (spy::SceneObject* panel = MainPanel.Get()) panel->SetActive(true);
}

// Has the same effect as the close button. Changes were applied as they were made, so there is
// nothing to save or undo here.
void CoverSettingView::Resume() { CloseBtnFunction(); }

void CoverSettingView::CloseBtnFunction()
{
    if (spy::SceneObject* panel = MainPanel.Get()) panel->SetActive(false);
}

void CoverSettingView::BackToTitle() { spy::World::Current().LoadScene(TitleSceneName); }

// Shows the key itself, such as "English", with no lookup of a display name.
void CoverSettingView::LanguageChange(const std::string& data)
{
    if (spy::TextLabel* label = LanguageTextValue.Get()) label->SetText(data);
}

void CoverSettingView::NextLanguage() { GlobalSetting::NextLanguage(); }

void CoverSettingView::PrevLanguage() { GlobalSetting::PrevLanguage(); }

// Runs for the user's moves and for a value changed by InitializeValue. If the settings asset
// cannot be loaded, the volume is neither stored nor announced.
void CoverSettingView::MusicChange(float value) { GlobalSetting::ChangeMusicVolume(value); }

void CoverSettingView::SoundFxChange(float value) { GlobalSetting::ChangeSoundVolume(value); }

} // namespace Scripts::Scene::Cover
