#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/sim/ScenarioRunner.h"
#include "bench/AllocCounter.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl_gl/GlRenderer.h"
#include "engine/backends/sdl_gl/OffscreenCapture.h"
#include "engine/backends/sdl_gl/detail/DrawList.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"

using namespace spy;

namespace {

/// A square texture of two colours in a checker of `cells` × `cells`.
std::unique_ptr<Texture> Checker(int size, int cells, Vec4 a, Vec4 b)
{
    std::vector<std::uint8_t> texels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Vec4 c = ((x * cells / size + y * cells / size) % 2) ? a : b;
            for (int i = 0; i < 4; ++i) texels.push_back(static_cast<std::uint8_t>(c[i] * 255.0f));
        }
    return std::make_unique<Texture>(size, size, std::move(texels));
}

/// A room of props like a hidden-object level's: `count` meshes of the built-in shapes on shelves
/// in front of a camera (about a fifth of them behind it or off to the sides, to be culled),
/// drawn with eight shared materials (two blended, most textured), every tenth prop with a
/// property block, and a textured floor and wall.
struct Level {
    explicit Level(int count)
    {
        Screen::Current().SetSize(1280, 720);
        SceneObject* eye = SceneObject::Create("Main Camera");
        eye->SetPosition({0, 4, -18});
        eye->SetLocalEulerAngles({12, 0, 0});
        camera = eye->AddComponent<Camera>();

        const Vec4 tints[] = {{1, 0.8f, 0.6f, 1},    {0.6f, 0.9f, 1, 1}, {1, 1, 1, 1},    {0.9f, 0.5f, 0.4f, 1},
                              {0.5f, 0.8f, 0.5f, 1}, {1, 1, 0.7f, 1},    {1, 1, 1, 0.5f}, {0.7f, 0.8f, 1, 0.4f}};
        for (int i = 0; i < 4; ++i)
            textures.push_back(Checker(64, 4 + i * 2, Vec4(1.0f), Vec4(0.4f + 0.1f * i, 0.3f, 0.2f, 1.0f)));
        for (int i = 0; i < 8; ++i) {
            auto m = std::make_unique<Material>();
            m->color = tints[i];
            if (i < 6) m->mainTexture = textures[static_cast<std::size_t>(i) % textures.size()].get();
            materials.push_back(std::move(m));
        }
        const char* shapes[] = {"Cube", "Sphere", "Cylinder", "Capsule"};
        const int columns = 40;
        for (int i = 0; i < count; ++i) {
            int column = i % columns, row = i / columns;
            SceneObject* o = SceneObject::Create(fmt::format("Prop {}", i));
            // Columns past 32 stand off to the side; every fifth row behind the camera.
            float x = static_cast<float>(column - 16) * 1.1f + (column >= 32 ? 60.0f : 0.0f);
            float z = static_cast<float>(row % 5) * 2.0f + (row % 5 == 4 ? -40.0f : 0.0f);
            o->SetPosition({x, static_cast<float>(row / 5) * 1.2f, z});
            o->SetLocalEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
            o->SetLocalScale(Vec3(0.6f));
            auto* r = o->AddComponent<MeshRenderer>();
            r->mesh = const_cast<Mesh*>(BuiltinMesh(shapes[i % 4]));
            r->material = materials[static_cast<std::size_t>(i * 7 % 8)].get();
            if (i % 10 == 0) {
                MaterialPropertyBlock block;
                block.SetColor("_BaseColor", Vec4(1, 0.9f, 0.9f, 1));
                r->SetPropertyBlock(block);
            }
        }
        for (const char* name : {"Floor", "Wall"}) {
            SceneObject* o = SceneObject::Create(name);
            auto* r = o->AddComponent<MeshRenderer>();
            r->mesh = const_cast<Mesh*>(BuiltinMesh("Plane"));
            r->material = materials[2].get();
            if (name[0] == 'W') {
                o->SetPosition({0, 5, 12});
                o->SetLocalEulerAngles({-90, 0, 0});
                o->SetLocalScale(Vec3(4, 1, 2));
            } else {
                o->SetPosition({0, -0.5f, 0});
                o->SetLocalScale(Vec3(4, 1, 4));
            }
        }
    }

    /// A heads-up display over the room: bars, a dozen counters and buttons.
    void AddInterface()
    {
        auto* canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
        auto element = [&](const char* name, Vec2 anchor, Vec2 at, Vec2 size) {
            SceneObject* o = SceneObject::Create(name, &canvas->Owner());
            auto* rect = o->AddComponent<UIRect>();
            rect->SetAnchors(anchor, anchor);
            rect->SetSizeDelta(size);
            rect->SetAnchoredPosition(at);
            return o;
        };
        element("Top bar", {0.5f, 1}, {0, -30}, {1280, 60})->AddComponent<UIImage>()->color =
            Vec4(0.1f, 0.1f, 0.2f, 0.8f);
        element("Bottom bar", {0.5f, 0}, {0, 50}, {1280, 100})->AddComponent<UIImage>()->color =
            Vec4(0.1f, 0.1f, 0.2f, 0.8f);
        for (int i = 0; i < 12; ++i) {
            SceneObject* slot = element("Slot", {0, 0}, {60.0f + 105.0f * static_cast<float>(i), 50}, {96, 80});
            slot->AddComponent<UIImage>()->color = Vec4(0.3f, 0.3f, 0.4f, 1);
            auto* label = element("Count", {0, 0}, {60.0f + 105.0f * static_cast<float>(i), 30}, {96, 30})
                              ->AddComponent<TextLabel>();
            label->fontSize = 22;
            label->SetText(fmt::format("{}/3", i % 4));
        }
        for (const char* text : {"Осталось: 12", "Клики: 10", "00:41"}) {
            auto* label =
                element(text, {0.5f, 1}, {-400.0f + 400.0f * static_cast<float>(labels.size()), -30}, {300, 40})
                    ->AddComponent<TextLabel>();
            label->fontSize = 28;
            label->SetText(text);
            labels.push_back(label);
        }
    }

    World world;
    Camera* camera = nullptr;
    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<TextLabel*> labels;
};

} // namespace

// The renderer's CPU work for one camera over 1,000 mesh renderers: walking the render list,
// frustum culling by world bounds, resolving materials and property blocks, sorting.
static void BM_DrawList1000(benchmark::State& state)
{
    Level level(static_cast<int>(state.range(0)));
    level.world.Step();
    DrawList list;
    auto frame = [&] {
        list.Build(RenderWorld::Current().Renderers(), DrawView::FromCamera(*level.camera));
        benchmark::DoNotOptimize(list.Items().data());
    };
    for (int i = 0; i < 3; ++i) frame();
    // Counted outside the benchmark loop, whose own bookkeeping allocates once per run.
    bench::AllocationScope allocs;
    for (int i = 0; i < 100; ++i) frame();
    state.counters["allocs_in_100_frames"] = static_cast<double>(allocs.Count());
    for (auto _ : state) frame();
    state.counters["drawn"] = static_cast<double>(list.Items().size());
    state.counters["culled"] = static_cast<double>(list.CulledCount());
}
BENCHMARK(BM_DrawList1000)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole 1280 × 720 frame of such a level with its interface, drawn offscreen with OpenGL and
// waited for: on a machine without a GPU this is Mesa's software rasteriser, which spreads the
// work over the cores (reported as "cores").
static void BM_FullFrame720p(benchmark::State& state)
{
    Level level(static_cast<int>(state.range(0)));
    level.AddInterface();
    auto made = OffscreenCapture::Create(1280, 720);
    if (!made) {
        state.SkipWithError(made.Message().c_str());
        return;
    }
    OffscreenCapture& capture = *made.Value();
    level.world.Step();
    for (int i = 0; i < 3; ++i) (void)capture.DrawFrame(level.world);
    // The renderer's own allocations in unchanged frames (the GL driver's use malloc, not counted).
    bench::AllocationScope allocs;
    for (int i = 0; i < 20; ++i) (void)capture.DrawFrame(level.world);
    state.counters["allocs_in_20_frames"] = static_cast<double>(allocs.Count());
    int tick = 0;
    for (auto _ : state) {
        // One counter changes every frame, as a timer would.
        state.PauseTiming();
        level.labels[2]->SetText(fmt::format("00:{:02}", tick++ % 60));
        state.ResumeTiming();
        auto drawn = capture.DrawFrame(level.world);
        if (!drawn) state.SkipWithError(drawn.Message().c_str());
    }
    const RenderStats& stats = capture.Renderer().LastStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
}
BENCHMARK(BM_FullFrame720p)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

/// One world step and its offscreen draw at 1280 × 720, of scene `scene` from `content`.
void LevelFrame720p(benchmark::State& state, const std::filesystem::path& content, const char* scene,
                    RenderQuality quality = RenderQuality::High)
{
    spy::HeadlessConfig config;
    config.content = content;
    auto made = spy::CreateHeadlessWorld(std::move(config));
    if (!made) {
        state.SkipWithError(made.Message().c_str());
        return;
    }
    spy::World& world = *made.Value().world;
    if (auto r = world.LoadSceneNow(scene); !r) {
        state.SkipWithError(r.Message().c_str());
        return;
    }
    auto capture = OffscreenCapture::Create(1280, 720);
    if (!capture) {
        state.SkipWithError(capture.Message().c_str());
        return;
    }
    capture.Value()->Renderer().SetQuality(quality);
    for (int i = 0; i < 5; ++i) {
        world.Step();
        (void)capture.Value()->DrawFrame(world);
    }
    for (auto _ : state) {
        world.Step();
        auto drawn = capture.Value()->DrawFrame(world);
        if (!drawn) state.SkipWithError(drawn.Message().c_str());
    }
    state.counters["draw_calls"] = capture.Value()->Renderer().LastStats().drawCalls;
    state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
}

} // namespace

// A frame of the shipped first level at 1280 × 720: one world step and its offscreen draw.
static void BM_ShippedLevelFrame720p(benchmark::State& state)
{
    LevelFrame720p(state, spy::sim::DefaultContentFolder(), "Level1");
}
BENCHMARK(BM_ShippedLevelFrame720p)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame of the first level as it was before it was furnished (bench/fixtures/level1-today:
// the scene of boxes and primitives with what it loads), the baseline of the shipped one.
static void BM_BaselineLevelFrame720p(benchmark::State& state)
{
    LevelFrame720p(state, SPYGLASS_BENCH_FIXTURES "/level1-today", "Level1");
}
BENCHMARK(BM_BaselineLevelFrame720p)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

/// Seconds per frame (world step and draw, waited for) of `frames` frames of a scene, after a
/// few unmeasured ones; 0 when the scene cannot be drawn.
double SecondsPerFrame(const std::filesystem::path& content, const char* scene, RenderQuality quality, int frames)
{
    spy::HeadlessConfig config;
    config.content = content;
    auto made = spy::CreateHeadlessWorld(std::move(config));
    if (!made) return 0.0;
    spy::World& world = *made.Value().world;
    if (!world.LoadSceneNow(scene)) return 0.0;
    auto capture = OffscreenCapture::Create(1280, 720);
    if (!capture) return 0.0;
    capture.Value()->Renderer().SetQuality(quality);
    for (int i = 0; i < 3; ++i) {
        world.Step();
        (void)capture.Value()->DrawFrame(world);
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        world.Step();
        (void)capture.Value()->DrawFrame(world);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

// The first level as shipped (shadows on) against the fixture of the level before it was
// furnished, drawn without shadows as the renderer drew it then, and with them: frame times in
// rounds that take turns, so that a machine whose load changes meanwhile weighs on all alike
// (medians of the rounds). The figure is `ratio`: shipped over the old level as it was drawn.
static void BM_Level1AgainstItsBaseline(benchmark::State& state)
{
    const std::filesystem::path shipped = spy::sim::DefaultContentFolder();
    const std::filesystem::path fixture = SPYGLASS_BENCH_FIXTURES "/level1-today";
    std::vector<double> now, before, beforeShadowed;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            now.push_back(SecondsPerFrame(shipped, "Level1", RenderQuality::High, 12));
            before.push_back(SecondsPerFrame(fixture, "Level1", RenderQuality::Low, 12));
            beforeShadowed.push_back(SecondsPerFrame(fixture, "Level1", RenderQuality::High, 12));
        }
        state.SetIterationTime(Median(now));
    }
    if (Median(before) <= 0.0 || Median(now) <= 0.0) {
        state.SkipWithError("a level could not be drawn");
        return;
    }
    state.counters["shipped_ms"] = Median(now) * 1e3;
    state.counters["baseline_ms"] = Median(before) * 1e3;
    state.counters["baseline_shadowed_ms"] = Median(beforeShadowed) * 1e3;
    state.counters["ratio"] = Median(now) / Median(before);
}
BENCHMARK(BM_Level1AgainstItsBaseline)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The baseline as the renderer drew it before shadows: quality low.
static void BM_BaselineLevelFrame720pNoShadows(benchmark::State& state)
{
    LevelFrame720p(state, SPYGLASS_BENCH_FIXTURES "/level1-today", "Level1", RenderQuality::Low);
}
BENCHMARK(BM_BaselineLevelFrame720pNoShadows)->Unit(benchmark::kMillisecond)->UseRealTime();
