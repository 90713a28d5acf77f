#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/record/RecordedFrame.h"
#include "app/record/SessionRecorder.h"
#include "engine/backends/headless/ScriptedInput.h"
#include "engine/core/GameTime.h"
#include "engine/render/Screen.h"

using namespace spy;

TEST(SessionRecorder, AFrameIsRecordedAsLongAsTheWorldsClockTakesItSoTheSessionReplays)
{
    // A stall of a second and a half (a level loading on a busy machine) is a step of the
    // clock's longest; the recorded frame is that step, which the scenario reader takes back.
    struct Case {
        const char* what;
        float seconds;
        float recorded;
    };
    const Case cases[] = {
        {"a frame at 60 a second", 1.0f / 60.0f, 1.0f / 60.0f},
        {"a stall", 1.5f, GameTime::kMaxRealTimeStep},
        {"a clock that ran backwards", -0.1f, 0.0f},
        {"no reading", std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInput source;
        record::SessionRecorder recorder(source, {});
        Screen screen;
        recorder.BeginFrame(c.seconds, screen, 1280, 720);
        InputFrame frame;
        recorder.Poll(frame);
        const nlohmann::json scenario = recorder.Scenario(nlohmann::json::object(), nlohmann::json::array());
        const nlohmann::json& recorded = scenario["steps"][0]["recorded"][0];
        auto read = record::ReadFrame(recorded);
        ASSERT_TRUE(read) << read.Message();
        EXPECT_NEAR(read.Value().seconds, c.recorded, 1e-6f);
    }
}
