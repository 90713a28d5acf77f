/*
 * Times editor operations on a headless world: picking the object under a click, saving a scene,
 * and undoing or redoing a long run of edits. Each small BM_ function passes a fixed flag or part
 * number to a shared body, which does its setup before the timed loop and then repeats the call
 * under test. The cheaper variants measure a floor or a part of the same work, so the results are
 * meant to be read side by side. Content lives in temporary folders named after the process id,
 * and a world has to be gone before its folder is deleted.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/edit/EditSession.h"
#include "app/edit/EditorView.h"
#include "app/sim/ScenarioRunner.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Physics.h"

using nlohmann::json;

namespace {

/// A headless world in edit mode over a content folder, as the editor opens one.
struct EditWorld {
    spy::HeadlessWorld made;
    // Stays false when the world could not be created; `made` then keeps its default value.
    bool ok = false;

    explicit EditWorld(const std::filesystem::path& content)
    {
        spy::RegisterEngineContent();
        spy::HeadlessConfig config;
        config.content = content;
        auto world = spy::CreateHeadlessWorld(std::move(config));
        if (!world) return;
        made = std::move(world).Value();
        made.world->SetEditMode(true);
        ok = true;
    }
};

/// A copy of the built content in a scratch folder, removed afterwards: saves write into it.
struct ScratchContent {
    std::filesystem::path root;
    ScratchContent()
    {
        root = std::filesystem::temp_directory_path() / fmt::format("spyglass-edit-bench-{}", ::getpid());
        // A killed run can leave a folder with the same process id behind. The recursive copy has
        // no overwrite option and throws on files that already exist, so the old folder goes
        // first.
        std::filesystem::remove_all(root);
        std::filesystem::copy(spy::sim::DefaultContentFolder(), root, std::filesystem::copy_options::recursive);
    }
    ~ScratchContent()
    {
        // The overload with an error code reports file system errors without throwing; an
        // exception leaving a destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

/// The largest scene file of the shipped content.
std::string LargestScene(const std::filesystem::path& content)
{
    std::string largest;
    // The comparison below is strict, so an empty file is never chosen and the first of two equal
    // sizes is kept. With no file to choose, the result is an empty string.
    std::uintmax_t size = 0;
    for (const auto& entry : std::filesystem::directory_iterator(content / "scenes"))
        if (entry.is_regular_file() && entry.file_size() > size) {
            size = entry.file_size();
            largest = entry.path().stem().string();
        }
    return largest;
}

/// A click in the view among `count` boxes (each with a collider and a renderer) in a grid:
/// PickObject against the ray cast alone, its floor.
void PickAmongObjects(benchmark::State& state, bool pick)
{
    spy::LogCapture quiet;
    const int count = static_cast<int>(state.range(0));
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / fmt::format("spyglass-pick-bench-{}", ::getpid());
    std::filesystem::create_directories(root / "scenes");
    json objects = json::array();
    objects.push_back({{"name", "Main Camera"},
                       {"position", {0, 40, -160}},
                       {"rotation", {15, 0, 0}},
                       {"components", json::array({{{"type", "Camera"}}})}});
    const int side = static_cast<int>(std::ceil(std::sqrt(count)));
    // The grid is centred in x and runs away from z = 0. For 10000 boxes `side` is 100, so x goes
    // from (0 - 50) * 2 = -100 to (99 - 50) * 2 = 98, and z from 0 to 198.
    for (int i = 0; i < count; ++i)
        objects.push_back({{"name", fmt::format("Box {}", i)},
                           {"position", {(i % side - side / 2) * 2.0, 0, (i / side) * 2.0}},
                           {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", "builtin/Cube"}},
                                                       {{"type", "BoxCollider"}}})}});
    // Each stream is a temporary that closes at the end of its statement, so both files are fully
    // written before the world reads them.
    std::ofstream(root / "scenes.json") << json{{"scenes", {"Grid"}}}.dump();
    std::ofstream(root / "scenes/Grid.json") << json{{"objects", objects}}.dump();
    {
        // The inner scope destroys the world before the folder under it is removed.
        EditWorld world(root);
        if (!world.ok || !world.made.world->LoadSceneNow("Grid")) {
            state.SkipWithError("cannot load the grid");
            return;
        }
        // One frame runs ahead of the timing, so first-frame work does not count towards a pick.
        world.made.world->Step();
        spy::SceneObject* cameraObject = world.made.world->FindPath("Main Camera");
        spy::Camera* camera = cameraObject->GetComponent<spy::Camera>();
        const spy::Vec2 centre(640.0f, 360.0f);
        for (auto _ : state) {
            if (pick) {
                benchmark::DoNotOptimize(spy::edit::PickObject(*world.made.world, *camera, centre));
            } else {
                spy::RaycastHit hit;
                // The ray is built from the screen point inside the loop, so this floor includes
                // that conversion as well as the cast.
                benchmark::DoNotOptimize(spy::PhysicsWorld::Current().Raycast(camera->ScreenPointToRay(centre), hit));
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

void BM_PickAmongObjects(benchmark::State& state) { PickAmongObjects(state, true); }
void BM_RaycastAmongObjects(benchmark::State& state) { PickAmongObjects(state, false); }

/// A save of the largest shipped scene after one change: the check that follows it runs in a
/// process of its own and is not counted. Against printing the text alone and writing it alone.
void SaveLargestScene(benchmark::State& state, int part)
{
    spy::LogCapture quiet;
    // Declared before the world, and so destroyed after it: the folder outlives everything opened
    // from it.
    ScratchContent content;
    EditWorld world(content.root);
    const std::string scene = LargestScene(content.root);
    auto session = spy::edit::EditSession::Open(*world.made.content, content.root / "scenes" / (scene + ".json"));
    if (!world.ok || !session) {
        state.SkipWithError("cannot open the scene");
        return;
    }
    spy::edit::EditSession& s = *session.Value();
    // The first root stands for a typical edit target; the outline must have at least one root
    // here.
    const spy::edit::ObjectKey first = s.Outline().Roots().front()->Key();
    (void)s.Move(first, spy::Vec3(0.5f, 0.0f, 0.0f));
    state.SetLabel(scene);
    // The edit was made once above, so the iterations repeat the same call with no further change
    // between them.
    for (auto _ : state) {
        if (part == 0) {
            auto saved = s.Save(spy::edit::OnDiskChange::Overwrite);
            if (!saved) state.SkipWithError(saved.Message().c_str());
        } else if (part == 1) {
            benchmark::DoNotOptimize(s.Text());
        } else {
            // The text is built again for each write, so this time contains the cost of part 1;
            // subtract that to get the file write by itself.
            benchmark::DoNotOptimize(spy::edit::WriteFileAtomically(s.File(), s.Text()));
        }
    }
}

void BM_SaveLargestScene(benchmark::State& state) { SaveLargestScene(state, 0); }
void BM_PrintLargestScene(benchmark::State& state) { SaveLargestScene(state, 1); }
void BM_WriteLargestScene(benchmark::State& state) { SaveLargestScene(state, 2); }

/// A thousand undo steps in a row (moves and value changes over the largest scene's objects),
/// then the same thousand done again.
void UndoSteps(benchmark::State& state, bool redo, bool outline = false)
{
    spy::LogCapture quiet;
    ScratchContent content;
    EditWorld world(content.root);
    const std::string scene = LargestScene(content.root);
    auto session = spy::edit::EditSession::Open(*world.made.content, content.root / "scenes" / (scene + ".json"));
    if (!world.ok || !session) {
        state.SkipWithError("cannot open the scene");
        return;
    }
    spy::edit::EditSession& s = *session.Value();
    // Keys are collected first, so the edits below hold no references to outline objects. The list
    // must not be empty, because its size is the divisor when the keys are cycled.
    std::vector<spy::edit::ObjectKey> keys;
    s.Outline().ForEach([&](spy::edit::OutlineObject& o) {
        if (!o.InsideCopy()) keys.push_back(o.Key());
    });
    // Odd steps move and even steps set a scale, 500 of each. The x scale is 1.0 at i = 0 and
    // 1.998 at i = 998, so no two scale steps write the same value. With 300 keys, step 301 comes
    // back to key 1.
    for (int i = 0; i < 1000; ++i) {
        const spy::edit::ObjectKey& key = keys[static_cast<std::size_t>(i) % keys.size()];
        auto r = i % 2 ? s.Move(key, spy::Vec3(0.25f, 0.0f, 0.0f))
                       : s.Set(key, "transform", 0, "scale", json::array({1.0 + i * 0.001, 1, 1}));
        if (!r) {
            state.SkipWithError(r.Message().c_str());
            return;
        }
    }
    state.SetLabel(scene);
    for (auto _ : state) {
        if (redo) {
            // Redo needs steps that have been undone, so they are taken back off the clock. Either
            // branch ends with all thousand steps done, which is the state the next iteration
            // starts from.
            state.PauseTiming();
            s.Undo(1000);
            state.ResumeTiming();
            benchmark::DoNotOptimize(s.Redo(1000));
        } else {
            benchmark::DoNotOptimize(s.Undo(1000));
            // The objects as the editor shows them next, built once for the thousand steps.
            if (outline) benchmark::DoNotOptimize(s.Outline().Roots().size());
            state.PauseTiming();
            s.Redo(1000);
            state.ResumeTiming();
        }
    }
}

void BM_Undo1000Steps(benchmark::State& state) { UndoSteps(state, false); }
void BM_Redo1000Steps(benchmark::State& state) { UndoSteps(state, true); }
void BM_Undo1000StepsThenOutline(benchmark::State& state) { UndoSteps(state, false, true); }

} // namespace

BENCHMARK(BM_PickAmongObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastAmongObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveLargestScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLargestScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLargestScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Undo1000Steps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redo1000Steps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Undo1000StepsThenOutline)->Unit(benchmark::kMillisecond);
