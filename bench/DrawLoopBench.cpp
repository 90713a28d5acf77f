// The draw loop's cost on the main thread, beside its floor from the same run: the GL calls of
// the same frame, already sorted, batched and uploaded, submitted again with no scene walk
// (GlRenderer::SubmitLastFrame). Main-thread CPU is the thread's own CPU time over the frame's
// draw and its glFinish: with Mesa's software GL that includes the driver's vertex work and
// binning, which run on the calling thread, but not the rasteriser's threads.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "app/sim/ScenarioRunner.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl_gl/GlRenderer.h"
#include "engine/backends/sdl_gl/OffscreenCapture.h"
#include "engine/core/World.h"

using namespace spy;

namespace {

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// A shipped scene at 1280 × 720, stepped a few frames so that everything has loaded and uploaded.
struct ShippedScene {
    explicit ShippedScene(benchmark::State& state, const char* scene)
    {
        HeadlessConfig config;
        config.content = sim::DefaultContentFolder();
        auto made = CreateHeadlessWorld(std::move(config));
        if (!made) {
            state.SkipWithError(made.Message().c_str());
            return;
        }
        headless = std::move(made).Value();
        if (auto r = headless.world->LoadSceneNow(scene); !r) {
            state.SkipWithError(r.Message().c_str());
            return;
        }
        auto c = OffscreenCapture::Create(1280, 720);
        if (!c) {
            state.SkipWithError(c.Message().c_str());
            return;
        }
        capture = std::move(c).Value();
        for (int i = 0; i < 5; ++i) {
            headless.world->Step();
            (void)capture->DrawFrame(*headless.world);
        }
    }
    bool Ready() const { return capture != nullptr; }

    HeadlessWorld headless;
    std::unique_ptr<OffscreenCapture> capture;
};

void Report(benchmark::State& state, OffscreenCapture& capture)
{
    const RenderStats& stats = capture.Renderer().LastStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
}

} // namespace

// A frame of the street as shipped: the world steps outside the measured time (cars move, so
// every frame draws anew), then the frame's draw is measured.
static void BM_StreetDrawCpu(benchmark::State& state)
{
    ShippedScene scene(state, "Street");
    if (!scene.Ready()) return;
    for (auto _ : state) {
        scene.headless.world->Step();
        const double start = ThreadSeconds();
        (void)scene.capture->DrawFrame(*scene.headless.world);
        state.SetIterationTime(ThreadSeconds() - start);
    }
    Report(state, *scene.capture);
}
BENCHMARK(BM_StreetDrawCpu)->UseManualTime()->Unit(benchmark::kMillisecond);
