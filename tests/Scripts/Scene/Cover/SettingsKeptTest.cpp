/*
 * Runs the title scene through the scenario runner to check that stored settings take effect in a
 * later run, whatever the order of the scene's objects. A scenario is written as a JSON file
 * naming content, scene, preferences, steps and the objects to report; the runner's report then
 * holds the preferences, static values and objects that the tests compare. The first test runs
 * twice on one store file. The second gives its preferences inline and runs on a copy of the
 * content with the scene turned around.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/sim/ScenarioRunner.h"
#include "tests/support/ScratchDir.h"

using nlohmann::json;

namespace {

// Calls an operation on a component by name, which gives a slider an exact value without depending
// on where a click lands.
json Call(const char* object, const char* component, const char* operation, json arg)
{
    return {{"call", {{"object", object}, {"component", component}, {"operation", operation}, {"arg", arg}}}};
}

/// Runs a scenario of the shipped title scene on the store file `store`.
json RunOnStore(const std::filesystem::path& dir, const std::filesystem::path& store, json steps)
{
    // `prefs` is a string here, the path of a store file that outlives the run. The test of the
    // object order passes an object with the values instead.
    json scenario = {{"content", SPYGLASS_BUILT_CONTENT},
                     {"scene", "Cover"},
                     {"prefs", store.string()},
                     {"steps", std::move(steps)},
                     {"report", {"Canvas/Title", "Canvas/SettingsPanel/LanguageValue", "Music"}}};
    const std::filesystem::path file = dir / "run.json";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the runner reads it. A second call with the same directory replaces the earlier
    // scenario.
    std::ofstream(file) << scenario.dump();
    spy::sim::Outcome out = spy::sim::RunScenarioFile(file);
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns json. The callers check for a null report before they read it.
    EXPECT_EQ(out.exitCode, 0) << out.error;
    return out.report;
}

} // namespace

TEST(SettingsKept, TheChosenVolumesAndLanguageComeBackInTheNextRunOnTheSameStore)
{
    spytest::ScratchDir scratch("settings-kept");
    const std::filesystem::path store = scratch.Path() / "preferences.db";
    // Both volumes are moved away from 0.5 and one press of the next button changes the language,
    // so none of the three values in the second run can be mistaken for a default.
    json first = RunOnStore(scratch.Path(), store,
                            {{{"frames", 3}},
                             {{"click", "SettingsButton"}},
                             {{"frames", 2}},
                             Call("Canvas/SettingsPanel/MusicSlider", "Slider", "SetValue", 0.8),
                             Call("Canvas/SettingsPanel/SoundSlider", "Slider", "SetValue", 0.25),
                             {{"click", "Canvas/SettingsPanel/NextButton"}},
                             {{"frames", 2}}});
    ASSERT_FALSE(first.is_null());
    // The volume is held as a float, and 0.8f read as a double is about 0.80000001, so an exact
    // comparison would fail.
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

namespace {

/// The objects and their children in the opposite order, so every hook that ran first runs last.
void Reverse(json& objects)
{
    // Siblings change places but every object keeps its parent, so paths such as "Canvas/Title"
    // still find the same object.
    std::reverse(objects.begin(), objects.end());
    for (json& object : objects)
        if (object.contains("children")) Reverse(object["children"]);
}

/// Paths of the objects with a text tracker, with the tracker's text for `language`.
void TrackedTexts(const json& objects, const std::string& prefix, const std::string& language,
                  std::vector<std::pair<std::string, std::string>>& out)
{
    for (const json& object : objects) {
        const std::string path = prefix + object["name"].get<std::string>();
        // An object without components or children yields an empty array here, which skips the
        // loop and also ends the recursion at the leaves.
        for (const json& component : object.value("components", json::array()))
            if (component["type"] == "MultiLanguageTextTracker")
                for (const json& record : component["LanguageValue"])
                    if (record["LanguageKey"] == language) out.emplace_back(path, record["Value"]);
        TrackedTexts(object.value("children", json::array()), path + "/", language, out);
    }
}

} // namespace

TEST(SettingsKept, TheTitleShowsTheStoredLanguageWhateverTheOrderOfItsObjects)
{
    // The built content with the title scene's objects in reverse order: every other file is a
    // link to the built one.
    spytest::ScratchDir scratch("title-order");
    const std::filesystem::path built = SPYGLASS_BUILT_CONTENT;
    const std::filesystem::path content = scratch.Path() / "content";
    // `scenes` is made as a real directory because one file in it is replaced. A link to the whole
    // directory would let the write below land in the built content.
    std::filesystem::create_directories(content / "scenes");
    for (const auto& entry : std::filesystem::directory_iterator(built))
        if (entry.path().filename() != "scenes")
            std::filesystem::create_symlink(entry.path(), content / entry.path().filename());
    // Cover.json gets no link for the same reason: opening a link for writing would overwrite the
    // built scene it points to.
    for (const auto& entry : std::filesystem::directory_iterator(built / "scenes"))
        if (entry.path().filename() != "Cover.json")
            std::filesystem::create_symlink(entry.path(), content / "scenes" / entry.path().filename());
    json cover = json::parse(std::ifstream(built / "scenes/Cover.json"));
    Reverse(cover["objects"]);
    std::ofstream(content / "scenes/Cover.json") << cover.dump();

    std::vector<std::pair<std::string, std::string>> expected;
    // The expected texts are read from the scene's own trackers, so a changed translation needs no
    // change here.
    TrackedTexts(cover["objects"], "", "Русский", expected);
    // A lower bound, because with an empty list the loop of comparisons at the end would pass
    // without checking anything.
    ASSERT_GE(expected.size(), 8u);
    // One string in braces makes an array with one element in nlohmann's syntax, so the paths can
    // be appended to it.
    json report = {"Music"};
    for (const auto& [path, text] : expected) report.push_back(path);
    json scenario = {{"content", content.string()},
                     {"scene", "Cover"},
                     {"prefs", {{"Language", "Русский"}, {"MusicVolume", 0.3}}},
                     {"steps", {{{"frames", 2}}, {{"click", "SettingsButton"}}, {{"frames", 2}}}},
                     {"report", report}};
    const std::filesystem::path file = scratch.Path() / "run.json";
    std::ofstream(file) << scenario.dump();
    spy::sim::Outcome out = spy::sim::RunScenarioFile(file);
    ASSERT_EQ(out.exitCode, 0) << out.error;
    for (const auto& [path, text] : expected) EXPECT_EQ(out.report["objects"][path]["text"], text) << path;
    EXPECT_NEAR(out.report["objects"]["Music"]["components"]["AudioSource"]["volume"].get<double>(), 0.3, 1e-6);
}
