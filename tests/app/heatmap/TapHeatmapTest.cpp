#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/heatmap/TapHeatmap.h"
#include "app/sim/ScenarioRunner.h"
#include "engine/render/Screen.h"
#include "tests/support/Sanitized.h"
#include "tests/support/ScratchDir.h"

using namespace spy;
using nlohmann::json;
using spy::heatmap::Picture;
using spy::heatmap::Tap;
using spy::heatmap::TapOutcome;

namespace {

const std::filesystem::path kFixture = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/fixtures/search";

Picture Solid(int w, int h, std::array<std::uint8_t, 3> rgb)
{
    Picture p{w, h, {}};
    for (int i = 0; i < w * h; ++i) p.rgba.insert(p.rgba.end(), {rgb[0], rgb[1], rgb[2], 255});
    return p;
}

std::array<int, 3> At(const Picture& p, int x, int y)
{
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4;
    return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
}

/// A renderer that draws every frame in one colour, at the screen's size.
class SolidCapture : public sim::FrameCapture {
public:
    explicit SolidCapture(int* captures) : m_captures(captures) {}
    Result<void> Capture(World&, const std::filesystem::path& png) override
    {
        ++*m_captures;
        return heatmap::WritePng(png, Solid(Screen::Current().Width(), Screen::Current().Height(), {200, 100, 0}));
    }

private:
    int* m_captures;
};

/// Processor time of this thread, in seconds.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace

TEST(TapHeatmap, DotsShowEachOutcomeInItsColourScaledToThePicture)
{
    // Taps on a 400 x 200 screen over a 200 x 100 picture: each lands at half its position,
    // the picture's top row first.
    const std::vector<Tap> taps{{{100, 150}, 400, 200, TapOutcome::Hit, 1},
                                {{200, 100}, 400, 200, TapOutcome::Miss, 2},
                                {{300, 50}, 400, 200, TapOutcome::Nothing, 3}};
    Picture out = heatmap::RenderHeatmap(Solid(200, 100, {255, 255, 255}), taps);
    ASSERT_EQ(out.width, 200);
    ASSERT_EQ(out.height, 100);
    struct Case {
        const char* what;
        int x, y;
        std::array<int, 3> rgb;
    };
    for (const Case& c :
         {Case{"hit", 50, 25, {40, 220, 60}}, Case{"miss", 100, 50, {235, 40, 40}},
          Case{"nothing", 150, 75, {60, 140, 255}}, Case{"far from every tap", 5, 95, {127, 127, 127}}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(At(out, c.x, c.y), c.rgb);
    }
}

TEST(TapHeatmap, HeatFollowsTheDensityOfTaps)
{
    // Three taps close together and one alone: around the cluster the heat has climbed from blue
    // towards cyan and is laid on thicker.
    std::vector<Tap> taps;
    for (float dx : {0.0f, 4.0f, 8.0f}) taps.push_back({{100.0f + dx, 100}, 400, 200, TapOutcome::Miss, 1});
    taps.push_back({{300, 100}, 400, 200, TapOutcome::Miss, 1});
    Picture out = heatmap::RenderHeatmap(Solid(400, 200, {0, 0, 0}), taps);
    const std::array<int, 3> cluster = At(out, 104, 100 - 12), single = At(out, 300, 100 - 12);
    EXPECT_GT(cluster[1], single[1] + 40) << "green grows with the density";
    EXPECT_GT(single[2], single[1]) << "a lone tap's surroundings stay blue";
}

TEST(TapHeatmap, ARunsTapsAreClassifiedAndDrawnOverTheLevelsPictureRenderedOnce)
{
    int captures = 0;
    heatmap::TapHeatmap taps;
    sim::Options options;
    options.heatmap = &taps;
    options.makeCapture = [&](World&) -> Result<std::unique_ptr<sim::FrameCapture>> {
        return std::unique_ptr<sim::FrameCapture>(std::make_unique<SolidCapture>(&captures));
    };
    const json scenario = {{"content", kFixture.string()},
                           {"scene", "Search"},
                           {"steps",
                            {{{"frames", 2}},
                             {{"tap", {{"object", "Cup 1"}}}},
                             {{"tap", {{"object", "Vase"}}}},
                             {{"tap", {{"screen", {640, 715}}}}},
                             // A drag is not a tap.
                             {{"drag", {{"from", {300, 300}}, {"to", {500, 300}}, {"frames", 4}}}}}}};
    for (int run = 0; run < 2; ++run) {
        taps.BeginRun();
        sim::Outcome out = sim::RunScenario(scenario, kFixture, options);
        ASSERT_EQ(out.exitCode, 0) << out.error;
        if (run == 0) {
            std::vector<std::string> outcomes;
            for (const json& t : out.report["taps"]) outcomes.push_back(t["outcome"]);
            EXPECT_EQ(outcomes, (std::vector<std::string>{"hit", "miss", "nothing"}));
            EXPECT_EQ(out.report["taps"][0]["scene"], "Search");
        }
    }
    EXPECT_EQ(captures, 1) << "the level's picture is rendered once, after its first tap, for every run";
    ASSERT_EQ(taps.Levels(), std::vector<std::string>{"Search"});
    EXPECT_EQ(taps.TapsOf("Search").size(), 6u) << "both runs merged";

    spytest::ScratchDir dir("spyglass-heatmap");
    auto written = taps.WriteAll(dir.Path() / "maps");
    ASSERT_TRUE(written) << written.Message();
    ASSERT_EQ(written.Value().size(), 1u);
    EXPECT_EQ(written.Value()[0], dir.Path() / "maps" / "Search.png");
    auto picture = heatmap::ReadPng(written.Value()[0]);
    ASSERT_TRUE(picture) << picture.Message();
    EXPECT_EQ(picture.Value().width, 1280);
    EXPECT_EQ(At(picture.Value(), 2, 2), (std::array<int, 3>{100, 50, 0})) << "the captured frame, darkened";
    EXPECT_FALSE(taps.Render("Elsewhere"));
}

TEST(TapHeatmap, TenThousandTapsRenderTheLevelOnceAndTakeUnderTwoSeconds)
{
    // Rendering the level after every tap once cost a tenth of a second a tap.
    int captures = 0;
    heatmap::TapHeatmap taps;
    sim::Options options;
    options.heatmap = &taps;
    options.makeCapture = [&](World&) -> Result<std::unique_ptr<sim::FrameCapture>> {
        return std::unique_ptr<sim::FrameCapture>(std::make_unique<SolidCapture>(&captures));
    };
    json steps = json::array({{{"frames", 2}}});
    for (int i = 0; i < 10'000; ++i)
        steps.push_back({{"tap", {{"screen", {300 + (i * 37) % 600, 200 + (i * 53) % 300}}}}});
    // Clicks enough for every miss: the out-of-clicks panel would cover the level.
    const json scenario = {{"content", kFixture.string()},
                           {"scene", "Search"},
                           {"prefs", {{"AvailableClicks", 100'000}}},
                           {"steps", steps}};
    // Times are the processor's, not the wall clock's: the machine is shared. The run itself is
    // 20,000 frames of the level; re-rendering after every tap added minutes.
    const double start = CpuSeconds();
    sim::Outcome out = sim::RunScenario(scenario, kFixture, options);
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const double run = CpuSeconds() - start;
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(taps.TapsOf("Search").size(), 10'000u);
    EXPECT_LT(run, spytest::kSanitized ? 60.0 : 20.0);

    const double drawn = CpuSeconds();
    auto picture = taps.Render("Search");
    ASSERT_TRUE(picture) << picture.Message();
    const double render = CpuSeconds() - drawn;
    spytest::ScratchDir dir("spyglass-heatmap");
    const double encoded = CpuSeconds();
    ASSERT_TRUE(heatmap::WritePng(dir.Path() / "Search.png", picture.Value()));
    const double file = CpuSeconds() - encoded;
    std::printf("[ heat map ] 10,000 taps: run %.2f s, picture %.3f s, file %.3f s\n", run, render, file);
    EXPECT_LT(render + file, spytest::kSanitized ? 10.0 : 2.0)
        << "the heat of 10,000 taps over the picture, and its file";
}
