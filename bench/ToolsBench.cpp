/*
 * Times two jobs on the shipped content: checking all of it and replacing a loaded scene. Each job
 * has one shared body with a bool that picks the variant, so the plain variant is the baseline for
 * the other. Set-up stays ahead of the benchmark loop, and failures go to SkipWithError so that
 * they show up as errors instead of timings.
 */
#include <benchmark/benchmark.h>

#include "app/check/ContentChecker.h"
#include "app/sim/ScenarioRunner.h"

namespace {

/// `spyglass check` over every shipped scene and asset: the loads alone are the baseline, the
/// reachability sampling of every findable comes on top.
void CheckShippedContent(benchmark::State& state, bool reachability)
{
    spy::check::CheckOptions options;
    options.reachability = reachability;
    const auto content = spy::sim::DefaultContentFolder();
    for (auto _ : state) {
        auto findings = spy::check::CheckContent(content, options);
        // Problems found in the content arrive in Value() and do not stop the run; a false result
        // means that the check itself failed.
        if (!findings) {
            state.SkipWithError(findings.Message().c_str());
            return;
        }
        benchmark::DoNotOptimize(findings.Value().size());
    }
}

void BM_CheckShippedContentLoadsOnly(benchmark::State& state) { CheckShippedContent(state, false); }
void BM_CheckShippedContent(benchmark::State& state) { CheckShippedContent(state, true); }

} // namespace

BENCHMARK(BM_CheckShippedContentLoadsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckShippedContent)->Unit(benchmark::kMillisecond);

#include <filesystem>

#include "app/watch/SceneReloader.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

/// `play --watch` reloading a shipped scene in place (the trial build and the load), against
/// loading it the ordinary way.
void ReloadScene(benchmark::State& state, const char* scene, bool reload)
{
    spy::LogCapture quiet;
    spy::Log::SetEcho(false);
    spy::HeadlessConfig config;
    config.content = spy::sim::DefaultContentFolder();
    auto made = spy::CreateHeadlessWorld(std::move(config));
    // Value() is reached only when made holds a world, so a failed creation and a failed load can
    // share one exit.
    if (!made || !made.Value().world->LoadSceneNow(scene)) {
        state.SkipWithError("cannot load the scene");
        return;
    }
    spy::World& world = *made.Value().world;
    // The scene's first step runs here, outside the timing. Neither variant steps the world inside
    // the loop.
    world.Step();
    spy::watch::SceneReloader reloader(world, *made.Value().content);
    for (auto _ : state) {
        if (reload) {
            std::string error = reloader.Reload();
            if (!error.empty()) state.SkipWithError(error.c_str());
        } else {
            benchmark::DoNotOptimize(world.LoadSceneNow(scene));
        }
    }
    spy::Log::SetEcho(true);
}

} // namespace

// The last two arguments become scene and reload, so each scene yields a load and a reload to
// compare.
BENCHMARK_CAPTURE(ReloadScene, MenuLoad, "Menu", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReloadScene, MenuReload, "Menu", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReloadScene, StreetLoad, "Street", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReloadScene, StreetReload, "Street", true)->Unit(benchmark::kMillisecond);
