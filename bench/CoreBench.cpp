#include <algorithm>
#include <coroutine>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench/AllocCounter.h"
#include "bench/Floors.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

using namespace spy;

namespace {

/// The cheapest useful every-frame hook: one counter.
class Ticker : public Component {
    SPY_TYPE(Ticker, Component)
    std::uint64_t ticks = 0;
    float speed = 1.0f;

protected:
    void EveryFrame() override { ++ticks; }
};
// The scene that BM_LoadScene1000 writes refers to this type and field by these names, so renaming
// either means changing that JSON too.
SPY_DEFINE_TYPE(Ticker) { t.Field<&Ticker::speed>("speed"); }

/// Holds routines that wait for the next frame, forever.
class Waiter : public Component {
    SPY_TYPE(Waiter, Component)
    std::uint64_t resumes = 0;
    FrameRoutine Loop()
    {
        // Never finishes, so every started routine is waiting again after each resume and the load
        // stays the same from frame to frame.
        for (;;) {
            co_await NextFrame{};
            ++resumes;
        }
    }
};
SPY_DEFINE_TYPE(Waiter) {}

/// The floor of a routine resume: a bare C++20 coroutine that waits on std::suspend_always.
struct BareTask {
    struct promise_type {
        BareTask get_return_object() noexcept { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

BareTask BareLoop(std::uint64_t& resumes)
{
    for (;;) {
        co_await std::suspend_always{};
        ++resumes;
    }
}

} // namespace

// One frame's every-frame hooks over 10,000 components; reported per component.
static void BM_EveryFrameHooks(benchmark::State& state)
{
    World world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) SceneObject::Create("T")->AddComponent<Ticker>();
    for (int i = 0; i < 3; ++i) world.Step(); // starts, then settle
    // Counted outside the benchmark loop, whose own bookkeeping allocates once per run.
    bench::AllocationScope allocs;
    for (int i = 0; i < 100; ++i) world.Step();
    state.counters["allocs_in_100_frames"] = static_cast<double>(allocs.Count());
    for (auto _ : state) world.Step();
    state.counters["object_bytes"] = static_cast<double>(sizeof(Ticker));
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EveryFrameHooks)->Arg(10000)->Arg(100000);

// The floor of BM_EveryFrameHooks: a plain loop of virtual calls over objects of a Ticker's
// size stored one after another, called through a list of pointers as the frame does.
static void BM_EveryFrameHooksFloor(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::unique_ptr<std::byte[]> storage;
    std::unique_ptr<bench::FloorHook*[]> hooks = bench::MakeFloorHooks(n, sizeof(Ticker), storage);
    for (auto _ : state)
        for (std::size_t i = 0; i < n; ++i) hooks[i]->Tick();
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["object_bytes"] = static_cast<double>(std::max(sizeof(Ticker), bench::FloorHookSize()));
    if (bench::FloorTicks(hooks.get(), n) == 0) state.SkipWithError("no hook ran");
}
BENCHMARK(BM_EveryFrameHooksFloor)->Arg(10000)->Arg(100000);

// Resuming 10,000 routines that wait for the next frame; reported per resume.
static void BM_RoutineResumes(benchmark::State& state)
{
    World world;
    const int n = static_cast<int>(state.range(0));
    Waiter* w = SceneObject::Create("W")->AddComponent<Waiter>();
    for (int i = 0; i < n; ++i) w->StartRoutine(w->Loop());
    for (int i = 0; i < 3; ++i) world.Step();
    auto frame = [&] {
        world.Time().BeginFrame(0.0f);
        world.Routines().RunPhase();
    };
    bench::AllocationScope allocs;
    for (int i = 0; i < 100; ++i) frame();
    state.counters["allocs_in_1M_resumes"] = static_cast<double>(allocs.Count());
    for (auto _ : state) frame();
    state.counters["ns_per_resume"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (w->resumes == 0) state.SkipWithError("routines did not resume");
}
BENCHMARK(BM_RoutineResumes)->Arg(1000)->Arg(10000);

// The floor of BM_RoutineResumes: bare coroutines resumed from a vector, one resume each per frame.
static void BM_RoutineResumesFloor(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::uint64_t resumes = 0;
    std::vector<std::coroutine_handle<>> handles;
    // Run to the first wait, as starting a routine does.
    for (std::size_t i = 0; i < n; ++i) handles.push_back(BareLoop(resumes).handle);
    for (std::coroutine_handle<> h : handles) h.resume();
    for (auto _ : state) {
        for (std::coroutine_handle<> h : handles) h.resume();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_resume"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (std::coroutine_handle<> h : handles) h.destroy();
    if (resumes == 0) state.SkipWithError("coroutines did not resume");
}
BENCHMARK(BM_RoutineResumesFloor)->Arg(1000)->Arg(10000);

// Parse, build, creation and start hooks of a 1,000-object scene from JSON.
static void BM_LoadScene1000(benchmark::State& state)
{
    RegisterEngineContent();
    auto root = std::filesystem::temp_directory_path() / "spyglass-bench-scene";
    std::filesystem::create_directories(root / "scenes");
    std::ofstream(root / "scenes.json") << R"({"scenes": ["Big", "Empty"]})";
    std::ofstream(root / "scenes/Empty.json") << R"({"objects": []})";
    {
        // The block closes the file, and so writes out its last buffered text, before the world
        // reads it.
        std::ofstream big(root / "scenes/Big.json");
        big << R"({"objects": [)";
        // 100 groups with 9 children each make 1,000 objects, of which the 900 children carry a
        // Ticker. A comma goes before each element except the first, as JSON allows no trailing
        // one.
        for (int i = 0; i < 100; ++i) {
            big << (i ? "," : "")
                << fmt::format(R"({{"name": "Group {}", "position": [{}, 0, 0], "children": [)", i, i);
            for (int j = 0; j < 9; ++j)
                big << (j ? "," : "")
                    << fmt::format(
                           R"({{"name": "Item {}", "position": [0, {}, 1], "rotation": [0, 45, 0], "scale": 0.5,)"
                           R"("components": [{{"type": "Ticker", "speed": {}}}]}})",
                           j, j, j * 0.5);
            big << "]}";
        }
        big << "]}";
    }
    HeadlessConfig config;
    config.content = root;
    auto made = CreateHeadlessWorld(std::move(config));
    if (!made) {
        state.SkipWithError(made.Message().c_str());
        return;
    }
    World& world = *made.Value().world;
    for (auto _ : state) {
        auto r = world.LoadSceneNow("Big");
        world.Step(); // runs the start hooks
        // Switching to the empty scene is not timed, and it makes each iteration load the big
        // scene from the same starting point.
        state.PauseTiming();
        if (!r) state.SkipWithError(r.Message().c_str());
        (void)world.LoadSceneNow("Empty");
        state.ResumeTiming();
    }
    // The world goes first, so it no longer exists when its content folder is deleted.
    made.Value().world.reset();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);
