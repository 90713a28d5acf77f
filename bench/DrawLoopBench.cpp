// The draw loop's cost on the main thread, each beside its floor from the same run: the GL calls
// of the same frame, already culled, sorted, batched and uploaded, submitted again with no scene
// walk (OffscreenCapture::SubmitLastFrame). Main-thread CPU is the thread's own CPU time over the
// frame's draw and its glFinish: with Mesa's software GL that includes the driver's vertex work
// and binning, which run on the calling thread, but not the rasteriser's threads. Frame and
// floor take turns inside one benchmark, so that a change of the machine's load weighs on both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "app/sim/ScenarioRunner.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl_gl/GlRenderer.h"
#include "engine/backends/sdl_gl/OffscreenCapture.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneLight.h"
#include "engine/render/Screen.h"
#include "engine/spatial/Camera.h"

using namespace spy;

namespace {

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double>& v)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// Measures `frames` turns of a frame (`step` outside the time, then the draw) and of its floor
/// (the same frame sent again), and reports both as medians in milliseconds with their ratio.
template <typename Step>
void FrameAgainstFloor(benchmark::State& state, OffscreenCapture& capture, World& world, Step step)
{
    std::vector<double> frame, floor;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) {
            step();
            double start = ThreadSeconds();
            if (auto drawn = capture.DrawFrame(world); !drawn) {
                state.SkipWithError(drawn.Message().c_str());
                return;
            }
            frame.push_back(ThreadSeconds() - start);
            start = ThreadSeconds();
            if (auto sent = capture.SubmitLastFrame(); !sent) {
                state.SkipWithError(sent.Message().c_str());
                return;
            }
            floor.push_back(ThreadSeconds() - start);
        }
        state.SetIterationTime(Median(frame));
    }
    const RenderStats& stats = capture.Renderer().LastStats();
    state.counters["frame_ms"] = Median(frame) * 1e3;
    state.counters["floor_ms"] = Median(floor) * 1e3;
    state.counters["ratio"] = Median(floor) > 0.0 ? Median(frame) / Median(floor) : 0.0;
    state.counters["drawn"] = stats.drawn;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["shadow_casters"] = stats.shadowCasters;
    state.counters["culled"] = stats.culled;
    state.counters["triangles"] = stats.triangles;
}

} // namespace

// A frame of the street as shipped, shadows on, at 1280 × 720: the world steps outside the
// measured time (cars drive, so the shadow map is drawn anew every frame).
static void BM_StreetDrawAgainstFloor(benchmark::State& state)
{
    HeadlessConfig config;
    config.content = sim::DefaultContentFolder();
    auto made = CreateHeadlessWorld(std::move(config));
    if (!made) {
        state.SkipWithError(made.Message().c_str());
        return;
    }
    HeadlessWorld headless = std::move(made).Value();
    World& world = *headless.world;
    if (auto r = world.LoadSceneNow("Street"); !r) {
        state.SkipWithError(r.Message().c_str());
        return;
    }
    auto capture = OffscreenCapture::Create(1280, 720);
    if (!capture) {
        state.SkipWithError(capture.Message().c_str());
        return;
    }
    for (int i = 0; i < 5; ++i) {
        world.Step();
        (void)capture.Value()->DrawFrame(world);
    }
    FrameAgainstFloor(state, *capture.Value(), world, [&] { world.Step(); });
}
BENCHMARK(BM_StreetDrawAgainstFloor)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// 2,000 props in view at 1280 × 720, shadows on: eight shapes in six colours on rows of shelves
// before a wall, each prop its own renderer; the camera sways a little every frame, so that each
// frame culls and sorts anew.
static void BM_Props2000DrawAgainstFloor(benchmark::State& state)
{
    World world;
    Screen::Current().SetSize(1280, 720);
    SceneObject* eye = SceneObject::Create("Camera");
    Camera* camera = eye->AddComponent<Camera>();
    camera->farClipPlane = 200.0f;
    auto* light = SceneObject::Create("Light")->AddComponent<SceneLight>();
    light->direction = {0.3f, -1.0f, 0.6f};
    std::vector<std::unique_ptr<Material>> materials;
    const Vec4 colours[] = {{0.8f, 0.6f, 0.4f, 1}, {0.6f, 0.7f, 0.9f, 1}, {0.9f, 0.9f, 0.8f, 1},
                            {0.7f, 0.3f, 0.2f, 1}, {0.4f, 0.6f, 0.3f, 1}, {0.9f, 0.8f, 0.4f, 1}};
    for (const Vec4& c : colours) {
        auto m = std::make_unique<Material>();
        m->color = c;
        materials.push_back(std::move(m));
    }
    const char* shapes[] = {"Cube", "Sphere", "Cylinder", "Capsule"};
    constexpr int kProps = 2000, kColumns = 50;
    for (int i = 0; i < kProps; ++i) {
        const int column = i % kColumns, row = i / kColumns;
        SceneObject* o = SceneObject::Create(fmt::format("Prop {}", i));
        o->SetPosition({(static_cast<float>(column) - 24.5f) * 0.5f, (static_cast<float>(row) - 19.5f) * 0.32f,
                        static_cast<float>(i % 3) * 0.4f});
        o->SetLocalEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
        o->SetLocalScale(Vec3(i % 8 < 4 ? 0.25f : 0.18f));
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = const_cast<Mesh*>(BuiltinMesh(shapes[i % 4]));
        r->material = materials[static_cast<std::size_t>(i * 5 % 6)].get();
    }
    SceneObject* wall = SceneObject::Create("Wall");
    wall->SetPosition({0, 0, 2});
    wall->SetLocalScale(Vec3(30.0f));
    wall->AddComponent<MeshRenderer>()->mesh = const_cast<Mesh*>(BuiltinMesh("Quad"));

    auto capture = OffscreenCapture::Create(1280, 720);
    if (!capture) {
        state.SkipWithError(capture.Message().c_str());
        return;
    }
    int frame = 0;
    auto sway = [&] {
        eye->SetPosition({0.3f * static_cast<float>(frame % 7 - 3) / 3.0f, 0, -16});
        ++frame;
        world.Step();
    };
    for (int i = 0; i < 5; ++i) {
        sway();
        (void)capture.Value()->DrawFrame(world);
    }
    FrameAgainstFloor(state, *capture.Value(), world, sway);
    if (capture.Value()->Renderer().LastStats().drawn < kProps)
        state.SkipWithError(
            fmt::format("only {} of the props in view", capture.Value()->Renderer().LastStats().drawn).c_str());
}
BENCHMARK(BM_Props2000DrawAgainstFloor)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
