// Parses fuzzed scenario text and runs it headless as `spyglass sim` does, report included,
// against the shipped content, or the search fixture of the tests for "content": ".", with the
// scripted cloud backend and HTTP.
//
// Each input runs in milliseconds: one whose steps ask for more than kMaxFrames frames in all is
// not run. A step beyond the runner's own bounds counts no frames, since the runner refuses it
// before running one; if it ever stops refusing, the fuzzer reports the hang.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/sim/ScenarioRunner.h"
#include "app/sim/ScenarioSteps.h"
#include "engine/content/JsonFile.h"

namespace {

using nlohmann::json;

constexpr double kMaxFrames = 600;
/// A scene load costs about as much as this many frames of a shipped level.
constexpr double kLoadFrames = 20;
constexpr std::size_t kMaxSteps = 200;

/// Frames in 0..kMaxStepFrames as the runner reads them; anything else the runner refuses.
double FrameCount(const json& v)
{
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(spy::sim::kMaxStepFrames)
                   ? static_cast<double>(v.get<std::uint64_t>())
                   : 0.0;
    if (!v.is_number_integer()) return 0.0;
    std::int64_t n = v.get<std::int64_t>();
    return n >= 0 && n <= spy::sim::kMaxStepFrames ? static_cast<double>(n) : 0.0;
}

/// An upper bound of the frames the steps run, with scene loads at their cost in frames.
double FrameBudget(const json& scenario)
{
    float dt = 1.0f / 60.0f;
    if (auto it = scenario.find("dt"); it != scenario.end() && it->is_number()) {
        double d = it->get<double>();
        if (d >= spy::sim::kMinStep && d <= spy::sim::kMaxStep) dt = static_cast<float>(d);
    }
    auto steps = scenario.find("steps");
    if (steps == scenario.end() || !steps->is_array()) return kLoadFrames;
    if (steps->size() > kMaxSteps) return HUGE_VAL;
    double frames = kLoadFrames;
    for (const json& step : *steps) {
        if (!step.is_object() || step.size() != 1) continue;
        const std::string& kind = step.begin().key();
        const json& value = step.begin().value();
        if (kind == "frames") {
            frames += FrameCount(value);
        } else if (kind == "seconds") {
            if (!value.is_number()) continue;
            double n = std::ceil(value.get<double>() / static_cast<double>(dt) - 1e-6);
            if (n >= 0 && n <= static_cast<double>(spy::sim::kMaxStepFrames)) frames += n;
        } else if (kind == "drag" || kind == "move") {
            frames += 2 + (value.is_object() && value.contains("frames") ? FrameCount(value["frames"]) : 10.0);
        } else if (kind == "touches") {
            if (value.is_array() && value.size() <= static_cast<std::size_t>(spy::sim::kMaxStepFrames))
                frames += static_cast<double>(value.size());
        } else if (kind == "load") {
            frames += kLoadFrames;
        } else {
            frames += 2;
        }
    }
    return frames;
}

const std::filesystem::path kFixture = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/fixtures/search";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Quiet unless SPYGLASS_FUZZ_LOG is set (to see what an input does); the runner itself
    // keeps the run's log lines for its report.
    static const bool verbose = std::getenv("SPYGLASS_FUZZ_LOG") != nullptr;
    auto parsed = spy::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    if (!parsed) return 0;
    json scenario = std::move(parsed).Value();
    if (scenario.is_object()) {
        // Only the two content folders; a store file path could name any file on the disk (the
        // store's own fuzzer covers stored bytes); and the scripted cloud and HTTP, never the
        // network or a certificate file.
        if (auto it = scenario.find("content"); it != scenario.end() && *it != ".") scenario.erase(it);
        if (auto it = scenario.find("prefs"); it != scenario.end() && it->is_string()) scenario.erase(it);
        for (const char* service : {"cloud", "http"})
            if (auto it = scenario.find(service); it != scenario.end() && it->is_object()) {
                it->erase("network");
                it->erase("caBundle");
            }
        if (FrameBudget(scenario) > kMaxFrames) return -1;
    }
    spy::sim::Outcome outcome = spy::sim::RunScenario(scenario, kFixture);
    if (verbose) std::fprintf(stderr, "exit %d %s\n", outcome.exitCode, outcome.error.c_str());
    // As the command line writes it.
    if (outcome.exitCode == 0) (void)outcome.report.dump(2);
    return 0;
}
