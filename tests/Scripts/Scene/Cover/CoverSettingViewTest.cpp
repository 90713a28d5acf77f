/*
 * Runs a title scene built in memory and drives its settings panel through the real buttons and
 * sliders. Title writes the settings asset, registers the scenes the buttons lead to and starts
 * the scene; the tests then click and read the result from the controls, the active scene and
 * GlobalSetting. GlobalSetting is static, so it is the state that the panel and the tests share.
 * The cases cover opening, changing values, removing listeners when the panel is destroyed, and
 * references left unset.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"
#include "game/Scripts/Scene/Cover/CoverSettingView.h"
#include "tests/Scripts/FrameworkKit.h"
#include "tests/support/TestTypes.h"

using nlohmann::json;
using Scripts::Core::Model::GlobalSetting;

namespace {

json Button(const std::string& name) { return {{"name", name}, {"components", json::array({{{"type", "Button"}}})}}; }
json Slider(const std::string& name)
{
    return {{"name", name}, {"components", json::array({{{"type", "Slider"}, {"value", 0.1}}})}};
}

/// The title scene: the cover view, and the settings panel whose controls live beside it, so
/// that the panel's component can go while its controls stay. `view` adds to or overrides the
/// panel component's values.
json CoverScene(json view = json::object(), bool panelActive = false)
{
    json settings = {{"type", "CoverSettingView"},        {"MainPanel", "Panel"},
                     {"CloseBtn", "Controls/Close"},      {"MusicSlider", "Controls/Music"},
                     {"SoundFxSlider", "Controls/Sound"}, {"LanguageTextValue", "Controls/Language"},
                     {"PrevBtn", "Controls/Prev"},        {"NextBtn", "Controls/Next"},
                     {"BackToTitleBtn", "Controls/Back"}, {"ResumeBtn", "Controls/Resume"}};
    // Laid over the complete wiring, so a null for one key leaves just that control unset and the
    // rest as above.
    settings.update(view);
    // Built apart from the other controls because it alone gets a listener from the content; index
    // 0 below is the Slider component, the only one it has.
    json music = Slider("Music");
    // A listener bound in the content, which stays when the panel goes.
    music["components"][0]["onValueChanged"] = {{{"object", "Probe"}, {"component", "Probe"}, {"operation", "Scale"}}};
    return {{"objects",
             json::array({{{"name", "Probe"}, {"components", json::array({{{"type", "Probe"}}})}},
                          {{"name", "Cover"},
                           {"components", json::array({{{"type", "CoverView"},
                                                        {"PlayBtn", "Controls/Play"},
                                                        {"SettingBtn", "Controls/Settings"},
                                                        {"SettingPanel", "Panel"}}})}},
                          {{"name", "Panel"}, {"active", panelActive}, {"components", json::array({settings})}},
                          {{"name", "Controls"},
                           {"children", json::array({Button("Play"),
                                                     Button("Settings"),
                                                     Button("Close"),
                                                     music,
                                                     Slider("Sound"),
                                                     Button("Prev"),
                                                     Button("Next"),
                                                     Button("Back"),
                                                     Button("Resume"),
                                                     {{"name", "Language"},
                                                      {"components", json::array({{{"type", "TextLabel"}}})}}})}}})}};
}

// One started title scene per test. The settings and the extra scenes are in place before Start,
// because the start reads the settings, and the one frame run afterwards lets the components get
// going before a test touches them.
struct Title {
    spytest::SceneWorld scene{0.1f};
    explicit Title(json view = json::object(), bool panelActive = false,
                   json settings = {{"DefaultBackgroundMusic", 0.4}, {"DefaultSoundFxMusic", 0.6}})
    {
        spytest::framework::WriteSettings(scene, json::array({"English", "Русский", "Deutsch"}), 0, settings);
        // Play leads to the first of these scenes and the back button to the second.
        scene.ExtraScene("LevelSelector");
        scene.ExtraScene("Cover");
        scene.Start(CoverScene(view, panelActive));
        scene.Frames(1);
    }
    // The pointer is followed unchecked here and in the two accessors below, so the name must be
    // one of the controls that CoverScene builds with that component.
    spy::Button& Button(const std::string& name) { return *scene.Get<spy::Button>("Controls/" + name); }
    spy::Slider& Slider(const std::string& name) { return *scene.Get<spy::Slider>("Controls/" + name); }
    std::string Language() { return scene.Get<spy::TextLabel>("Controls/Language")->Text(); }
    std::string Scene() { return scene.World().ActiveScene()->Name(); }
};

} // namespace

TEST(CoverView, PlayOpensTheLevelSelectAndSettingsShowsThePanelWithTheAssetsVolumes)
{
    Title title;
    EXPECT_TRUE(GlobalSetting::IsInitialized()) << "the title scene's start initialises the settings";
    EXPECT_FALSE(title.scene.Find("Panel")->IsActiveSelf());
    title.Button("Settings").Click();
    // The panel was inactive until the click, so it gets a frame to start before its sliders and
    // label are read.
    title.scene.Frames(1);
    EXPECT_TRUE(title.scene.Find("Panel")->IsActiveSelf());
    // The panel started only now, and finds the record initialised.
    EXPECT_FLOAT_EQ(title.Slider("Music").value, 0.4f);
    EXPECT_FLOAT_EQ(title.Slider("Sound").value, 0.6f);
    EXPECT_EQ(title.Language(), "English");
    title.Button("Play").Click();
    // The new scene is looked for after a frame, not straight after the click.
    title.scene.Frames(1);
    EXPECT_EQ(title.Scene(), "LevelSelector");
}

TEST(CoverSettingView, SlidersAndArrowsChangeTheSettingsAndThePanelShowsTheLanguage)
{
    // With the panel active from the start, its listeners are on the controls without a click on
    // the settings button.
    Title title(json::object(), true);
    title.Slider("Music").SetValue(0.25f);
    title.Slider("Sound").SetValue(0.75f);
    EXPECT_FLOAT_EQ(GlobalSetting::MusicVolume, 0.25f);
    EXPECT_FLOAT_EQ(GlobalSetting::SoundVolume, 0.75f);
    // From index 0 of three languages, one step back gives index 2, Deutsch, and one step on from
    // there gives index 0 again. No frame runs between click and check, so the label must change
    // within the click.
    title.Button("Prev").Click();
    EXPECT_EQ(title.Language(), "Deutsch") << "back from the first wraps to the last";
    title.Button("Next").Click();
    EXPECT_EQ(title.Language(), "English") << "on from the last wraps to the first";
    // This change does not go through the panel's buttons, so the label can follow it only by
    // listening to the setting itself.
    GlobalSetting::ChangeCurrentLanguage("Русский");
    EXPECT_EQ(title.Language(), "Русский") << "any change of the language shows";

    title.Button("Close").Click();
    EXPECT_FALSE(title.scene.Find("Panel")->IsActiveSelf());
    // Called on the component while its object is inactive, so opening must not depend on the
    // panel being updated.
    title.scene.Get<Scripts::Scene::Cover::CoverSettingView>("Panel")->OpenPauseSetting();
    EXPECT_TRUE(title.scene.Find("Panel")->IsActiveSelf());
    title.Button("Resume").Click();
    EXPECT_FALSE(title.scene.Find("Panel")->IsActiveSelf());
    title.Button("Back").Click();
    title.scene.Frames(1);
    EXPECT_EQ(title.Scene(), "Cover") << "the title scene by name";
}

TEST(CoverSettingView, OnDestroyItRemovesTheListenersItAddedAndKeepsTheOthers)
{
    Title title(json::object(), true);
    // Taken while the panel is alive, so the count expected later is one lower whatever else may
    // be listening.
    const std::size_t languageListeners = GlobalSetting::LanguageChangeAction.Count();
    EXPECT_EQ(title.Slider("Music").onValueChanged.ListenerCount(), 2u) << "the content's and the panel's";
    spy::Destroy(title.scene.Find("Panel"));
    // The listeners are counted only after a frame has run, once the destruction has gone through.
    title.scene.Frames(1);
    EXPECT_EQ(GlobalSetting::LanguageChangeAction.Count(), languageListeners - 1);
    for (const char* name : {"Close", "Prev", "Next"})
        EXPECT_EQ(title.Button(name).onClick.ListenerCount(), 0u) << name;
    EXPECT_EQ(title.Slider("Sound").onValueChanged.ListenerCount(), 0u);
    EXPECT_EQ(title.Slider("Music").onValueChanged.ListenerCount(), 1u) << "a listener bound in the content stays";
    EXPECT_EQ(title.Button("Back").onClick.ListenerCount(), 1u) << "back to title and resume keep theirs";
    EXPECT_EQ(title.Button("Resume").onClick.ListenerCount(), 1u);

    // Moving the slider to 0.9 tells the two listeners apart: the volume stays at the asset's 0.4,
    // while the probe, bound in the content, still gets its call.
    title.Slider("Music").SetValue(0.9f);
    EXPECT_FLOAT_EQ(GlobalSetting::MusicVolume, 0.4f) << "the slider no longer reaches the settings";
    EXPECT_EQ(title.scene.Get<spytest::Probe>("Probe")->calls.back(), "Scale 0.900000");
    title.Button("Next").Click();
    EXPECT_EQ(GlobalSetting::CurrentLanguage, "English");
}

TEST(CoverSettingView, OptionalButtonsMaySayNothingAndMissingRequiredOnesAreOneLineEach)
{
    {
        // The capture must exist before the scene, since the lines it looks for are written while
        // Title is being built. The inner block ends this capture and its scene before the second
        // pair begins.
        spy::LogCapture log;
        Title title({{"BackToTitleBtn", nullptr}, {"ResumeBtn", nullptr}}, true);
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(title.Button("Back").onClick.ListenerCount(), 0u);
    }
    spy::LogCapture log;
    Title title({{"MusicSlider", nullptr}, {"NextBtn", nullptr}}, true);
    // Two lines in total, and one match for each of the two messages below, together mean that
    // nothing else was logged.
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Count(spy::LogLevel::Error, "CoverSettingView on \"Panel\": MusicSlider is not set"), 1u);
    EXPECT_EQ(log.Count(spy::LogLevel::Error, "CoverSettingView on \"Panel\": NextBtn is not set"), 1u);
    title.Slider("Sound").SetValue(0.2f);
    EXPECT_FLOAT_EQ(GlobalSetting::SoundVolume, 0.2f) << "the rest is wired all the same";
}
