#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/sim/ScenarioRunner.h"
#include "app/sim/ScenarioSteps.h"
#include "app/window/OffscreenFrameCapture.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/Log.h"
#include "engine/services/Preferences.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"
#include "game/services/LeaderboardManager.h"
#include "tests/app/window/LayoutProbe.h"

using nlohmann::json;

// Every shipped scene, with each of its panels open in turn, at the screens of phones held
// upright and on their side and of desktop windows, in both languages: every text and button
// on the screen, no text over another or over a button, no button over another, nothing cut
// by an image over it, and no text of the other language. Set SPYGLASS_LAYOUT_SHOTS to a folder
// to keep a screenshot of each case there.

namespace {

/// One state of a scene to look at: how to get there from the scene's start.
struct State {
    const char* name;
    std::vector<json> steps;
    /// Prefs the run starts with, besides the finished tutorial.
    json prefs = json::object();
    /// Steps before the first scene loads (how the cloud behaves).
    std::vector<json> before;
};

struct SceneStates {
    const char* scene;
    std::vector<State> states;
    /// The scene the run starts in, when the scene is reached from another (the persistent services).
    const char* from = nullptr;
};

json Click(const char* path) { return {{"click", path}}; }
json Call(const char* object, const char* component, const char* operation)
{
    return {{"call", {{"object", object}, {"component", component}, {"operation", operation}}}};
}
json Wait(double seconds) { return {{"seconds", seconds}}; }
json Frames(int n) { return {{"frames", n}}; }
json WatchAd() { return {{"call", {{"instance", "RewardedAdManager"}, {"operation", "WatchAdAndReward"}}}}; }

std::vector<State> GameLevel(bool orbit)
{
    std::vector<State> states = {
        {"hud", {Frames(3)}},
        {"pause", {Frames(3), {{"key", "Escape"}}, Frames(2)}},
        {"out-of-clicks", {Frames(3), Call("Canvas/OutOfClicksPanel", "UIPanelAnimation", "OpenPanel"), Wait(1)}},
        {"finish", {Frames(3), Call("Manager", "GameFinishManager", "EndLevel"), Wait(1)}},
    };
    if (orbit)
        states.push_back({"refill", {Frames(3), Call("Canvas/RefillPanel", "UIPanelAnimation", "OpenPanel"), Wait(1)}});
    return states;
}

std::vector<State> FrameworkLevel()
{
    return {{"start", {Frames(3)}},
            {"pause", {Frames(3), Click("Canvas/PauseButton"), Frames(2)}},
            {"other-list", {Frames(3), Click("Canvas/ToggleButton"), Wait(1)}},
            {"end", {Frames(3), {{"activate", "Canvas/GameEndPanel"}}, Frames(2)}}};
}

const std::vector<SceneStates>& AllScenes()
{
    static const std::vector<SceneStates> scenes = [] {
        std::vector<SceneStates> s;
        s.push_back(
            {"Cover", {{"title", {Frames(3)}}, {"settings", {Frames(3), Click("Canvas/SettingsButton"), Frames(2)}}}});
        s.push_back({"LevelSelector", {{"levels", {Frames(3)}}}});
        s.push_back({"Menu",
                     {{"menu", {Frames(5)}},
                      // A returning player: the first level's record, the second open, the third still locked.
                      {"menu-progress",
                       {Frames(5)},
                       {{"Level_1_Stars", 2},
                        {"Level_1_BestTime", 3723.5},
                        {"Level_1_Unlocked", 1},
                        {"Level_2_Unlocked", 1},
                        {"Level_2_Stars", 3},
                        {"Level_2_BestTime", 41.25}}},
                      {"settings", {Frames(3), Click("Canvas/SettingsButton"), Wait(1)}},
                      {"leaderboard", {Frames(3), Click("Canvas/LeaderboardButton"), Wait(1)}},
                      {"daily-reward", {Frames(3), Click("Canvas/DailyRewardButton"), Wait(1.5)}},
                      {"daily-reward-offline",
                       {Frames(3), Click("Canvas/DailyRewardButton"), Wait(1.5)},
                       {},
                       {{{"cloud", {{"fault", "Couldn't connect to server"}}}}}},
                      {"house-ad", {Wait(1.2), WatchAd(), Wait(1)}},
                      {"house-ad-done", {Wait(1.2), WatchAd(), Wait(5.5)}}},
                     "Cover"});
        std::vector<State> study = GameLevel(true);
        const json firstRun = {{"TutorialCompleted", 0}};
        // The tutorial shows its first step on its own; each later one is shown in its place.
        study.push_back({"PanPanel", {Frames(3)}, firstRun});
        for (const char* panel : {"OrbitPanel", "ZoomInPanel", "ZoomOutPanel", "PlayButton"})
            study.push_back({panel,
                             {Frames(3),
                              {{"activate", "Tutorial/PanPanel"}, {"active", false}},
                              {{"activate", std::string("Tutorial/") + panel}},
                              Frames(1)},
                             firstRun});
        s.push_back({"Level1", study});
        s.push_back({"Level2", GameLevel(true)});
        s.push_back({"Garden", GameLevel(false)});
        s.push_back({"Street", GameLevel(true)});
        std::vector<State> workshop = FrameworkLevel();
        workshop.push_back(
            {"tooltip", {Wait(1), {{"clickFirst", "Canvas/HorizontalView/Viewport/Content"}}, Wait(0.5)}});
        s.push_back({"Workshop", workshop});
        std::vector<State> meadow = FrameworkLevel();
        meadow.push_back({"tooltip", {Wait(1), {{"clickFirst", "Canvas/VerticalView/Viewport/Content"}}, Wait(0.5)}});
        s.push_back({"Meadow", meadow});
        std::vector<State> seaside = FrameworkLevel();
        seaside.push_back({"dialog-2", {Frames(3), Click("Canvas/DialogPanel"), Frames(2)}});
        seaside.push_back(
            {"dialog-3", {Frames(3), Click("Canvas/DialogPanel"), Click("Canvas/DialogPanel"), Frames(2)}});
        seaside.push_back({"hint",
                           {Frames(3), Click("Canvas/DialogPanel"), Click("Canvas/DialogPanel"),
                            Click("Canvas/DialogPanel"), Frames(2)}});
        s.push_back({"Seaside", seaside});
        std::vector<State> pond = FrameworkLevel();
        pond.push_back({"tooltip", {Wait(1), {{"clickFirst", "Canvas/HorizontalView/Viewport/Content"}}, Wait(0.5)}});
        s.push_back({"Pond", pond});
        return s;
    }();
    return scenes;
}

struct Size {
    int width, height;
};
const Size kSizes[] = {{1080, 2340}, {720, 1280}, {2340, 1080}, {1280, 720}, {405, 720}};
const char* const kLanguages[] = {"English", "Русский"};

bool HasCyrillic(const std::string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0xD0 || lead == 0xD1) return true;
    }
    return false;
}

bool HasLatin(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

/// Texts that are the same in every language: the game's name and the leaderboard's made-up players.
bool Untranslated(const std::string& text)
{
    if (text == "Spyglass" || text == "Esc") return true;
    const auto& names = LeaderboardManager::fakeNames;
    return std::find(names.begin(), names.end(), text) != names.end();
}

/// Runs one state and says what is wrong on the screen; the shot, when asked for, goes to `shots`.
std::vector<std::string> Look(const SceneStates& scene, const State& state, Size size, const std::string& language,
                              const std::filesystem::path& shots)
{
    spy::HeadlessConfig config;
    config.content = SPYGLASS_BUILT_CONTENT;
    config.screenWidth = size.width;
    config.screenHeight = size.height;
    config.deviceUtcMilliseconds = 1798761600000;
    auto made = spy::CreateHeadlessWorld(std::move(config));
    if (!made) return {made.Message()};
    spy::World& world = *made.Value().world;
    spy::Prefs().SetInt("TutorialCompleted", 1);
    for (auto it = state.prefs.begin(); it != state.prefs.end(); ++it) {
        if (it.value().is_number_float())
            spy::Prefs().SetFloat(it.key(), it.value().get<float>());
        else
            spy::Prefs().SetInt(it.key(), it.value().get<int>());
    }
    // As the settings panel would leave it: the title scene's start then keeps it.
    Scripts::Core::Model::GlobalSetting::InitializeSetting();
    Scripts::Core::Model::GlobalSetting::ChangeCurrentLanguage(language);

    spy::sim::Options options;
    if (!shots.empty()) {
        options.screenshots = shots;
        options.makeCapture = &spy::MakeOffscreenCapture;
    }
    spy::sim::StepRunner steps(world, *made.Value().input, options);
    auto fail = [](const std::string& what) { return std::vector<std::string>{what}; };
    for (const json& step : state.before)
        if (auto ran = steps.Run(step); !ran) return fail(ran.Message() + " in " + step.dump());
    if (scene.from) {
        if (auto loaded = steps.Load(scene.from); !loaded) return fail(loaded.Message());
        if (auto ran = steps.Run(Frames(3)); !ran) return fail(ran.Message());
    }
    if (auto loaded = steps.Load(scene.scene); !loaded) return fail(loaded.Message());
    for (const json& step : state.steps) {
        // Two steps of this test's own: show (or hide) an object, and click the first child of a list.
        if (step.contains("activate")) {
            spy::SceneObject* o = spy::sim::FindForScenario(world, step["activate"].get<std::string>());
            if (!o) return fail("no object " + step["activate"].dump());
            o->SetActive(step.value("active", true));
            continue;
        }
        if (step.contains("clickFirst")) {
            spy::SceneObject* list = spy::sim::FindForScenario(world, step["clickFirst"].get<std::string>());
            if (!list || list->ChildCount() == 0) return fail("no list " + step["clickFirst"].dump());
            if (auto ran = steps.Run({{"click", list->Child(0)->Path()}}); !ran) return fail(ran.Message());
            continue;
        }
        if (auto ran = steps.Run(step); !ran) return fail(ran.Message() + " in " + step.dump());
    }
    if (!shots.empty()) {
        std::string name = fmt::format("{}-{}-{}x{}-{}", scene.scene, state.name, size.width, size.height,
                                       language == "English" ? "en" : "ru");
        if (auto shot = steps.Run({{"screenshot", name}}); !shot) return fail(shot.Message());
    }

    spytest::LayoutProbe probe;
    std::vector<spytest::LayoutProbe::Item> items = probe.Collect(world);
    std::vector<std::string> problems = probe.Problems(items);
    for (const auto& item : items) {
        if (item.kind != spytest::LayoutProbe::Kind::Text) continue;
        if (language == "English" && HasCyrillic(item.text))
            problems.push_back(fmt::format("Russian text {} \"{}\" in English", item.path, item.text));
        if (language != "English" && HasLatin(item.text) && !HasCyrillic(item.text) && !Untranslated(item.text))
            problems.push_back(fmt::format("English text {} \"{}\" in Russian", item.path, item.text));
    }
    return problems;
}

class ShippedLayout : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(ShippedLayout, EveryPanelFitsEveryScreenInBothLanguages)
{
    spy::Log::SetEcho(false);
    const SceneStates* scene = nullptr;
    for (const SceneStates& s : AllScenes())
        if (std::string(s.scene) == GetParam()) scene = &s;
    ASSERT_NE(scene, nullptr);
    std::filesystem::path shots;
    if (const char* dir = std::getenv("SPYGLASS_LAYOUT_SHOTS")) shots = dir;
    for (const State& state : scene->states)
        for (const Size& size : kSizes)
            for (const char* language : kLanguages) {
                SCOPED_TRACE(
                    fmt::format("{} {} at {}x{} in {}", scene->scene, state.name, size.width, size.height, language));
                for (const std::string& problem : Look(*scene, state, size, language, shots)) ADD_FAILURE() << problem;
            }
}

INSTANTIATE_TEST_SUITE_P(EveryScene, ShippedLayout,
                         ::testing::Values("Cover", "LevelSelector", "Menu", "Level1", "Level2", "Garden", "Street",
                                           "Workshop", "Meadow", "Seaside", "Pond"),
                         [](const ::testing::TestParamInfo<const char*>& scene) { return std::string(scene.param); });
