#include <fstream>

#include <gtest/gtest.h>

#include "app/sim/ScenarioRunner.h"
#include "tests/support/ScratchDir.h"

using nlohmann::json;

namespace {

json Call(const char* object, const char* component, const char* operation, json arg)
{
    return {{"call", {{"object", object}, {"component", component}, {"operation", operation}, {"arg", arg}}}};
}

/// Runs a scenario of the shipped title scene on the store file `store`.
json RunOnStore(const std::filesystem::path& dir, const std::filesystem::path& store, json steps)
{
    json scenario = {{"content", SPYGLASS_BUILT_CONTENT},
                     {"scene", "Cover"},
                     {"prefs", store.string()},
                     {"steps", std::move(steps)},
                     {"report", {"Canvas/Title", "Canvas/SettingsPanel/LanguageValue", "Music"}}};
    const std::filesystem::path file = dir / "run.json";
    std::ofstream(file) << scenario.dump();
    spy::sim::Outcome out = spy::sim::RunScenarioFile(file);
    EXPECT_EQ(out.exitCode, 0) << out.error;
    return out.report;
}

} // namespace

TEST(SettingsKept, TheChosenVolumesAndLanguageComeBackInTheNextRunOnTheSameStore)
{
    spytest::ScratchDir scratch("settings-kept");
    const std::filesystem::path store = scratch.Path() / "preferences.db";
    json first = RunOnStore(scratch.Path(), store,
                            {{{"frames", 3}},
                             {{"click", "SettingsButton"}},
                             {{"frames", 2}},
                             Call("Canvas/SettingsPanel/MusicSlider", "Slider", "SetValue", 0.8),
                             Call("Canvas/SettingsPanel/SoundSlider", "Slider", "SetValue", 0.25),
                             {{"click", "Canvas/SettingsPanel/NextButton"}},
                             {{"frames", 2}}});
    ASSERT_FALSE(first.is_null());
    EXPECT_NEAR(first["prefs"]["MusicVolume"].get<double>(), 0.8, 1e-6) << "written as it changed";
    EXPECT_NEAR(first["prefs"]["SoundVolume"].get<double>(), 0.25, 1e-6);
    EXPECT_EQ(first["prefs"]["Language"], "Русский");

    // A new run of the app: nothing but the store carries over.
    json second = RunOnStore(scratch.Path(), store, {{{"frames", 3}}, {{"click", "SettingsButton"}}, {{"frames", 2}}});
    ASSERT_FALSE(second.is_null());
    const json& settings = second["statics"]["Scripts.Core.Model.GlobalSetting"];
    EXPECT_NEAR(settings["MusicVolume"].get<double>(), 0.8, 1e-6);
    EXPECT_NEAR(settings["SoundVolume"].get<double>(), 0.25, 1e-6);
    EXPECT_EQ(settings["CurrentLanguage"], "Русский");
    EXPECT_EQ(settings["currentLanguageIndex"], 1) << "the arrows go on from the stored language";
    EXPECT_EQ(second["objects"]["Canvas/Title"]["text"], "Подзорная труба");
    EXPECT_EQ(second["objects"]["Canvas/SettingsPanel/LanguageValue"]["text"], "Русский");
    EXPECT_NEAR(second["objects"]["Music"]["components"]["AudioSource"]["volume"].get<double>(), 0.8, 1e-6)
        << "the title's music plays at the stored volume";
}
