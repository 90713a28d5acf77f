#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/record/SessionRecorder.h"
#include "engine/core/GameTime.h"
#include "engine/render/Screen.h"

namespace {

using spy::record::SessionRecorder;

struct NoInput : spy::InputSource {
    void Poll(spy::InputFrame&) override {}
};

TEST(SessionRecorder, AFrameKeepsTheLengthTheFrameClockGaveItSoThatEveryRecordedFrameReads)
{
    // A stall of over a second (a loaded machine, a window dragged about) used to be written as
    // it was, and the replay refused the whole file for its one long frame.
    struct Case {
        float wallSeconds;
        float recorded;
    } cases[] = {
        {1.0f / 60.0f, 1.0f / 60.0f},
        {1.5f, spy::GameTime::kMaxRealTimeStep},
        {-0.2f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::numeric_limits<float>::infinity(), 0.0f},
    };
    NoInput source;
    SessionRecorder recorder(source, {});
    spy::Screen screen;
    for (const Case& c : cases) recorder.BeginFrame(c.wallSeconds, screen, 1280, 720);
    const nlohmann::json scenario = recorder.Scenario(nlohmann::json::object(), nlohmann::json::array());
    const nlohmann::json& frames = scenario["steps"][0]["recorded"];
    ASSERT_EQ(frames.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        auto frame = spy::record::ReadFrame(frames[i]);
        ASSERT_TRUE(frame) << frame.Message();
        EXPECT_FLOAT_EQ(frame.Value().seconds, cases[i].recorded);
    }
}

} // namespace
