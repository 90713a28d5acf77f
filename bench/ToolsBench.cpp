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
