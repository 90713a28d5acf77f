/*
 * Measures frame times of the game's search code with 1,000 findable objects, first in a full
 * level loaded from generated files and then in a bare world assembled in code. Both benchmarks
 * run some untimed frames, count the allocations of 100 further frames and only then enter the
 * timed loop, so the allocation figures do not depend on the number of iterations. The full level
 * includes rendering components, labels and running animations, while the bare one leaves little
 * besides the manager and its objects. Comparing the two shows how much of a frame the search
 * controller takes.
 */
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/AllocCounter.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "game/play/ClickData.h"
#include "game/play/HiddenObject.h"
#include "game/play/HiddenObjectManager.h"

using nlohmann::json;

namespace {

/// A level of 1,000 findable objects in 10 kinds, the counters and 100 more labels.
std::filesystem::path WriteStressLevel()
{
    // The name is fixed, so only one run at a time can use this folder.
    auto root = std::filesystem::temp_directory_path() / "spyglass-bench-stress";
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "Data");
    std::ofstream(root / "scenes.json") << R"({"scenes": ["Stress"]})";
    std::ofstream(root / "Data/Clicks.json") << R"({"type": "ClickData"})";
    std::ofstream(root / "Data/Plain.json") << R"({"type": "Material"})";
    json labels = json::array();
    // The names Kind0 to Kind9 are the ones the objects below give as uiElementName, so both loops
    // must use the same ten kinds.
    for (int k = 0; k < 10; ++k)
        labels.push_back(
            {{"name", "Kind" + std::to_string(k)},
             {"components", {{{"type", "UIRect"}, {"anchoredPosition", {k * 40, 300}}}, {{"type", "TextLabel"}}}}});
    // A grid of ten columns, 60 apart, and ten rows, 30 apart. Label 37 is in column 7 of row 3,
    // at x = 7 * 60 - 300 = 120 and y = 3 * 30 - 150 = -60.
    for (int i = 0; i < 100; ++i)
        labels.push_back({{"name", "Label " + std::to_string(i)},
                          {"components",
                           {{{"type", "UIRect"}, {"anchoredPosition", {(i % 10) * 60 - 300, (i / 10) * 30 - 150}}},
                            {{"type", "TextLabel"}, {"text", "label"}}}}});
    labels.push_back({{"name", "Remaining"}, {"components", {{{"type", "UIRect"}}, {{"type", "TextLabel"}}}}});
    json objects = json::array();
    objects.push_back({{"name", "Main Camera"},
                       {"position", {0, 10, -40}},
                       {"rotation", {15, 0, 0}},
                       {"components", {{{"type", "Camera"}}}}});
    objects.push_back({{"name", "EventSystem"}, {"components", {{{"type", "UIEventSystem"}}}}});
    objects.push_back(
        {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}, {{"type", "UIRaycaster"}}}}, {"children", labels}});
    // gameFinishManager names this same object, because both components sit on it.
    objects.push_back({{"name", "Manager"},
                       {"components",
                        {{{"type", "HiddenObjectManager"},
                          {"clickData", "Data/Clicks"},
                          {"gameFinishManager", "Manager"},
                          {"remainingObjectsText", "Canvas/Remaining"}},
                         {{"type", "GameFinishManager"}, {"timeThresholds", {60, 120, 180}}}}}});
    for (int i = 0; i < 1000; ++i) {
        int kind = i % 10;
        // The objects form a wall of 40 columns and 25 rows, exactly 1,000 places, so no two share
        // one. Object 125 is at x = 5 - 20 = -15 and y = 3; the depth is 0 for every index below
        // 1,000. The first 200 get the huge duration that the benchmark needs for animations that
        // do not end.
        objects.push_back({{"name", "Find " + std::to_string(i)},
                           {"position", {(i % 40) - 20, (i / 40) % 25, (i / 1000) * 2}},
                           {"scale", 0.5},
                           {"components",
                            {{{"type", "BoxCollider"}},
                             {{"type", "MeshRenderer"}, {"mesh", "builtin/Cube"}, {"material", "Data/Plain"}},
                             {{"type", "HiddenObject"},
                              {"objectType", "Kind" + std::to_string(kind)},
                              {"uiElementName", "Kind" + std::to_string(kind)},
                              {"animationDuration", i < 200 ? 1.0e6 : 0.2}}}}});
    }
    std::ofstream(root / "scenes/Stress.json") << json{{"objects", objects}}.dump();
    return root;
}

} // namespace

// One frame of a level with 1,000 findable objects, 200 found animations in flight and 100 labels.
static void BM_PlayFrameStress(benchmark::State& state)
{
    auto root = WriteStressLevel();
    spy::HeadlessConfig config;
    config.content = root;
    auto made = spy::CreateHeadlessWorld(std::move(config));
    if (!made) {
        state.SkipWithError(made.Message().c_str());
        return;
    }
    spy::World& world = *made.Value().world;
    if (auto r = world.LoadSceneNow("Stress"); !r) {
        state.SkipWithError(r.Message().c_str());
        return;
    }
    world.Step();
    // The first 200 objects swell for a very long time, so 200 animations stay in flight.
    std::vector<HiddenObject*> objects;
    // The loop below takes entries 0 to 199 as the objects with the long duration, so it counts on
    // FindAll returning them in scene order.
    world.FindAll(objects);
    for (int i = 0; i < 200; ++i)
        objects[static_cast<std::size_t>(i)]->StartRoutine(
            objects[static_cast<std::size_t>(i)]->AnimateObjectAndHide());
    // Lets the routines get going before anything is counted, so the allocations of starting them
    // stay out of the figure.
    for (int i = 0; i < 10; ++i) world.Step();
    bench::AllocationScope allocs;
    for (int i = 0; i < 100; ++i) world.Step();
    // Read before the timed loop, so the count covers exactly the 100 frames above.
    state.counters["allocs_in_100_frames"] = static_cast<double>(allocs.Count());
    // Should show the 200 animations. A lower number means some have ended and the frame is
    // lighter than the benchmark claims.
    state.counters["routines_in_flight"] = static_cast<double>(world.Routines().RunningCount());
    for (auto _ : state) world.Step();
    // The world was opened on this folder, so it is ended before the files are removed.
    made.Value().world.reset();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_PlayFrameStress)->Unit(benchmark::kMicrosecond);

// One frame of the search controller alone, with 1,000 registered objects and no tap. The world
// holds only the input state, so the frame is the controller's hook and the loop around it.
static void BM_SearchControllerFrame(benchmark::State& state)
{
    spy::World world;
    spy::InputState::Current();
    auto* clicks = new ClickData();
    // Deletes the ClickData when the function returns, so the pointer given to the manager stays
    // valid for every frame stepped here.
    std::unique_ptr<ClickData> ownClicks(clicks);
    spy::SceneObject* managerObject = spy::SceneObject::Create("Manager");
    auto* manager = managerObject->AddComponent<HiddenObjectManager>();
    manager->clickData = clicks;
    for (int i = 0; i < 1000; ++i) {
        auto* o = spy::SceneObject::Create("Find " + std::to_string(i))->AddComponent<HiddenObject>();
        o->objectType = "Kind" + std::to_string(i % 10);
        // No object in this world has that name, so the search objects have no counter label to
        // find.
        o->uiElementName = "Nowhere";
    }
    // Silenced before the first step, as 1,000 objects starting up could flood the console, and
    // turned on again after the loop.
    spy::Log::SetEcho(false);
    world.Step(); // starts: every object registers
    world.Step();
    bench::AllocationScope allocs;
    for (int i = 0; i < 100; ++i) world.Step();
    state.counters["allocs_in_100_frames"] = static_cast<double>(allocs.Count());
    for (auto _ : state) world.Step();
    spy::Log::SetEcho(true);
}
BENCHMARK(BM_SearchControllerFrame)->Unit(benchmark::kNanosecond);
