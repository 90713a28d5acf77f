#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "app/record/SessionRecorder.h"
#include "app/sim/ScenarioRunner.h"
#include "engine/core/GameTime.h"
#include "engine/render/Screen.h"

using nlohmann::json;

namespace {

struct NoInput : spy::InputSource {
    void Poll(spy::InputFrame&) override {}
};

} // namespace

TEST(SessionRecorder, AFrameThatStalledIsRecordedAsTheStepItBecameAndTheSessionReplays)
{
    // A frame of 1.7 s (a loaded machine) was written as it was, and the file then refused to
    // replay: a recorded frame lasts at most a second.
    NoInput input;
    spy::record::SessionStart start;
    start.content = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/fixtures/search";
    start.scene = "Search";
    spy::record::SessionRecorder recorder(input, start);
    spy::Screen screen(1280, 720);
    for (float seconds : {0.016f, 1.7f, std::numeric_limits<float>::infinity(), -0.5f, 0.02f})
        recorder.BeginFrame(seconds, screen, 1280, 720);
    json scenario = recorder.Scenario(json::object(), json::array());
    std::vector<float> lengths;
    for (const json& frame : scenario["steps"][0]["recorded"]) lengths.push_back(frame["dt"].get<float>());
    EXPECT_EQ(lengths, (std::vector<float>{0.016f, spy::GameTime::kMaxRealTimeStep, 0.0f, 0.0f, 0.02f}));
    scenario.erase("expect");
    spy::sim::Outcome replay = spy::sim::RunScenario(scenario, start.content);
    EXPECT_EQ(replay.exitCode, 0) << replay.error;
}
