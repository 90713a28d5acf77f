#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/AllocCounter.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "game/Scripts/Core/Main/System/HiddenObj.h"
#include "game/Scripts/Core/Main/System/LevelManager.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"

using nlohmann::json;
using Scripts::Core::Main::System::HiddenObj;
using Scripts::Core::Main::System::LevelManager;
using Scripts::Core::Model::GlobalSetting;

namespace {

/// A content folder with the settings asset and the shipped shape of a target icon.
std::filesystem::path WriteContent(const std::string& name, const json& scene)
{
    auto root = std::filesystem::temp_directory_path() / ("spyglass-bench-" + name);
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "QuarrowSetting");
    std::filesystem::create_directories(root / "blueprints");
    std::filesystem::create_directories(root / "pictures");
    std::ofstream(root / "scenes.json") << R"({"scenes": ["Level"]})";
    std::ofstream(root / "QuarrowSetting/DefaultQuarrowSetting.json")
        << R"({"type": "QuarrowSetting", "LanguagesKey": ["English", "Русский"]})";
    std::ofstream(root / "pictures/en.json") << R"({"type": "Sprite"})";
    std::ofstream(root / "pictures/ru.json") << R"({"type": "Sprite"})";
    std::ofstream(root / "blueprints/Icon.json") << R"({"type": "Blueprint", "object": {"name": "Icon",
        "components": [{"type": "UIRect", "sizeDelta": [100, 100]}, {"type": "UIImage"},
                       {"type": "HiddenObjUI", "targetSprite": "Icon/Picture", "countText": "Icon/Count"}],
        "children": [{"name": "Picture", "components": [{"type": "UIRect", "sizeDelta": [76, 76]},
                                                        {"type": "UIImage", "raycastTarget": false}]},
                     {"name": "Count", "components": [{"type": "UIRect", "sizeDelta": [96, 22]},
                                                      {"type": "TextLabel", "text": "0/0", "raycastTarget": false}]}]}})";
    std::ofstream(root / "scenes/Level.json") << scene.dump();
    return root;
}

json Texts()
{
    return json::array(
        {{{"LanguageKey", "English"}, {"Value", "Hello"}}, {{"LanguageKey", "Русский"}, {"Value", "Привет"}}});
}

/// A level of 100 targets with tooltips in two languages, listed in a horizontal stack.
json HundredTargets()
{
    json objects = json::array();
    json targets = json::array();
    for (int i = 0; i < 100; ++i) {
        std::string name = "Target " + std::to_string(i);
        objects.push_back({{"name", name},
                           {"components",
                            {{{"type", "HiddenObj"},
                              {"UISprite", "pictures/en"},
                              {"EnableTooltip", true},
                              {"TooltipsType", "Incremental"},
                              {"Tooltips",
                               {{{"LanguageKey", "English"}, {"Value", {"A cup", "On the table"}}},
                                {{"LanguageKey", "Русский"}, {"Value", {"Чашка", "На столе"}}}}}}}}});
        targets.push_back(name);
    }
    auto view = [](const std::string& name) {
        return json{{"name", name},
                    {"components",
                     {{{"type", "UIRect"}, {"sizeDelta", {900, 120}}},
                      {{"type", "HiddenScrollView"},
                       {"mainPanel", "Canvas/" + name},
                       {"contentContainer", "Canvas/" + name + "/Content"}}}},
                    {"children",
                     {{{"name", "Content"},
                       {"components", {{{"type", "UIRect"}}, {{"type", "StackLayout"}, {"spacing", 10}}}}}}}};
    };
    objects.push_back({{"name", "Canvas"},
                       {"components", {{{"type", "Canvas"}}, {{"type", "UIRaycaster"}}}},
                       {"children",
                        {view("Horizontal"),
                         view("Vertical"),
                         {{"name", "Toggle"}, {"components", {{{"type", "UIRect"}}, {{"type", "Button"}}}}},
                         {{"name", "Next"}, {"components", {{{"type", "UIRect"}}, {{"type", "Button"}}}}}}}});
    objects.push_back({{"name", "Manager"},
                       {"components",
                        {{{"type", "LevelManager"},
                          {"TargetObjs", targets},
                          {"ToggleBtn", "Canvas/Toggle"},
                          {"TargetImagePrefab", "blueprints/Icon"},
                          {"HorizontalScrollView", "Canvas/Horizontal"},
                          {"VerticalScrollView", "Canvas/Vertical"},
                          {"GameEndBtn", "Canvas/Next"}}}}});
    return {{"objects", objects}};
}

/// 250 tracked labels and 250 tracked images.
json FiveHundredTrackers()
{
    json children = json::array();
    json pictures = json::array({{{"LanguageKey", "English"}, {"Value", "pictures/en"}},
                                 {{"LanguageKey", "Русский"}, {"Value", "pictures/ru"}}});
    for (int i = 0; i < 250; ++i) {
        children.push_back(
            {{"name", "Label " + std::to_string(i)},
             {"components",
              {{{"type", "TextLabel"}}, {{"type", "MultiLanguageTextTracker"}, {"LanguageValue", Texts()}}}}});
        children.push_back(
            {{"name", "Image " + std::to_string(i)},
             {"components",
              {{{"type", "UIImage"}}, {{"type", "MultiLanguageImageTracker"}, {"LanguageValue", pictures}}}}});
    }
    return {{"objects", {{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", children}}}}};
}

struct BenchWorld {
    std::filesystem::path root;
    spy::HeadlessWorld world;
    bool Open(benchmark::State& state, const std::string& name, const json& scene)
    {
        spy::Log::SetEcho(false);
        root = WriteContent(name, scene);
        spy::HeadlessConfig config;
        config.content = root;
        auto made = spy::CreateHeadlessWorld(std::move(config));
        if (!made) {
            state.SkipWithError(made.Message().c_str());
            return false;
        }
        world = std::move(made).Value();
        if (auto r = world.world->LoadSceneNow("Level"); !r) {
            state.SkipWithError(r.Message().c_str());
            return false;
        }
        world.world->Step();
        world.world->Step();
        return true;
    }
    ~BenchWorld()
    {
        world.world.reset();
        std::filesystem::remove_all(root);
        spy::Log::SetEcho(true);
    }
};

} // namespace

// One find in a level of 100 targets: the target leaves the dictionary and the list is rebuilt
// with the 99 left (the old icons go at the frame's end, which is timed too). The target is put
// back, untimed, between finds.
static void BM_TargetListRebuildAfterFind(benchmark::State& state)
{
    BenchWorld w;
    if (!w.Open(state, "rebuild", HundredTargets())) return;
    spy::World& world = *w.world.world;
    auto* manager = world.FindPath("Manager")->GetComponent<LevelManager>();
    auto* target = world.FindPath("Target 50")->GetComponent<HiddenObj>();
    std::uint64_t allocations = 0;
    std::uint64_t finds = 0;
    for (auto _ : state) {
        bench::AllocationScope allocs;
        target->TargetClickAction();
        world.Step();
        allocations += allocs.Count();
        ++finds;
        state.PauseTiming();
        manager->AddHiddenObject(target);
        world.Step();
        state.ResumeTiming();
    }
    state.counters["icons"] = static_cast<double>(manager->Targets().Count() - 1);
    state.counters["allocs_per_find"] = static_cast<double>(allocations) / static_cast<double>(finds);
}
BENCHMARK(BM_TargetListRebuildAfterFind)->Unit(benchmark::kMicrosecond);

// The baseline of the same run: a frame of the same level with no find.
static void BM_TargetListFrameWithoutFind(benchmark::State& state)
{
    BenchWorld w;
    if (!w.Open(state, "frame", HundredTargets())) return;
    spy::World& world = *w.world.world;
    bench::AllocationScope allocs;
    for (auto _ : state) world.Step();
    state.counters["allocs"] = static_cast<double>(allocs.Count());
}
BENCHMARK(BM_TargetListFrameWithoutFind)->Unit(benchmark::kMicrosecond);

// Switching the language with 500 tracked labels and images in the scene.
static void BM_LanguageSwitch500Trackers(benchmark::State& state)
{
    BenchWorld w;
    if (!w.Open(state, "language", FiveHundredTrackers())) return;
    GlobalSetting::InitializeSetting();
    std::uint64_t allocations = 0, switches = 0;
    for (auto _ : state) {
        bench::AllocationScope allocs;
        GlobalSetting::NextLanguage();
        allocations += allocs.Count();
        ++switches;
    }
    state.counters["subscribers"] = static_cast<double>(GlobalSetting::LanguageChangeAction.Count());
    state.counters["allocs_per_switch"] = static_cast<double>(allocations) / static_cast<double>(switches);
}
BENCHMARK(BM_LanguageSwitch500Trackers)->Unit(benchmark::kMicrosecond);
