/*
 * Runs the game's sim and heatmap commands as child processes and checks what they leave: exit
 * status, output text, a JSON report and PNG pictures. The first test holds the pictures of three
 * levels against the taps in the report, the second compares the tap count of one run with that of
 * two merged runs, and the third goes through command lines that must be refused.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/heatmap/TapHeatmap.h"
#include "tests/support/Command.h"
#include "tests/support/ScratchDir.h"

using nlohmann::json;

namespace {

const std::filesystem::path kContent = SPYGLASS_BUILT_CONTENT;
const std::filesystem::path kFixture = std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/fixtures/search";
const std::vector<std::string> kOffscreen = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};

std::array<int, 3> At(const spy::heatmap::Picture& p, int x, int y)
{
    // Pixels lie row by row from the top, four bytes each, so in a picture 1280 wide the pixel
    // (10, 2) starts at (2 * 1280 + 10) * 4 = 10280. Alpha is left out. Nothing checks the range:
    // x and y must lie inside the picture.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4;
    return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
}

} // namespace

TEST(HeatmapCommand, TheShippedDemoGivesOneHeatMapPerLevelWithEveryTapInItsColour)
{
    spytest::ScratchDir dir("spyglass-heatmap");
    const std::filesystem::path maps = dir.Path() / "maps", report = dir.Path() / "report.json";
    spytest::CommandResult r = spytest::RunCommand({SPYGLASS_BINARY, "sim", (kContent / "scenarios/demo.json").string(),
                                                    "--heatmap", maps.string(), "--report", report.string()},
                                                   kOffscreen, std::chrono::seconds(240));
    ASSERT_EQ(r.status, 0) << r.err;
    json taps = json::parse(std::ifstream(report))["taps"];
    std::map<std::string, std::map<std::string, int>> counts;
    // Indexing a map adds a missing entry as 0, so an outcome that never came up reads as 0 below.
    // That is also why Menu is looked up with count(), which adds nothing.
    for (const json& t : taps) ++counts[t["scene"]][t["outcome"]];
    // The demo's finds in the three levels, and the one deliberate miss in the first.
    EXPECT_EQ(counts["Level1"]["miss"], 1);
    EXPECT_GE(counts["Level1"]["hit"], 12);
    EXPECT_GE(counts["Level2"]["hit"], 1);
    EXPECT_GE(counts["Garden"]["hit"], 1);
    EXPECT_EQ(counts.count("Menu"), 0u) << "taps on buttons are not taps on a level";

    for (const char* level : {"Level1", "Level2", "Garden"}) {
        SCOPED_TRACE(level);
        auto picture = spy::heatmap::ReadPng(maps / (std::string(level) + ".png"));
        ASSERT_TRUE(picture) << picture.Message();
        EXPECT_EQ(picture.Value().width, 1280);
        EXPECT_EQ(picture.Value().height, 720);
        for (const json& t : taps) {
            // The report has the taps of all scenes in one list, while each picture shows one
            // level.
            if (t["scene"] != level) continue;
            // The last dot drawn at a point is the one seen there; the demo never taps one point twice.
            const int x = static_cast<int>(std::lround(t["screen"][0].get<double>()));
            // Screen y runs up from the bottom and picture rows run down from the top: a tap at y
            // = 700.4 rounds to 700 and lands in row 20.
            const int y = 720 - static_cast<int>(std::lround(t["screen"][1].get<double>()));
            const std::array<int, 3> rgb = At(picture.Value(), x, y);
            if (t["outcome"] == "hit") {
                // The colours are compared exactly, so a dot has to cover the heat beneath it
                // rather than blend with it. Taps with any other outcome are not checked.
                EXPECT_EQ(rgb, (std::array<int, 3>{40, 220, 60})) << t.dump();
            } else if (t["outcome"] == "miss") {
                EXPECT_EQ(rgb, (std::array<int, 3>{235, 40, 40})) << t.dump();
            }
        }
    }
}

TEST(HeatmapCommand, MergesTheTapsOfSeveralRunsIntoOnePicture)
{
    spytest::ScratchDir dir("spyglass-heatmap");
    const std::string play = (kFixture / "play.json").string();
    const std::filesystem::path out = dir.Path() / "merged.png";
    spytest::CommandResult one =
        spytest::RunCommand({SPYGLASS_BINARY, "heatmap", play, "--out", out.string()}, kOffscreen);
    ASSERT_EQ(one.status, 0) << one.err;
    // The same scenario is given twice, which makes the expected sum known, and the picture goes
    // to the path that the first command has already written.
    spytest::CommandResult two = spytest::RunCommand(
        {SPYGLASS_BINARY, "heatmap", play, play, "--out", out.string(), "--level", "Search"}, kOffscreen);
    ASSERT_EQ(two.status, 0) << two.err;
    // "N taps on Search from 1 run": twice the taps from two runs.
    const int n1 = std::stoi(one.out.substr(one.out.find(": ") + 2)),
              n2 = std::stoi(two.out.substr(two.out.find(": ") + 2));
    // Without this, two empty runs would pass the next check, as 0 is twice 0.
    EXPECT_GT(n1, 0);
    EXPECT_EQ(n2, 2 * n1) << two.out;
    EXPECT_NE(two.out.find("from 2 runs"), std::string::npos) << two.out;
    auto picture = spy::heatmap::ReadPng(out);
    ASSERT_TRUE(picture) << picture.Message();
    EXPECT_EQ(picture.Value().width, 1280);
}

TEST(HeatmapCommand, BadArgumentsExitWithTwoAndOneLine)
{
    spytest::ScratchDir dir("spyglass-heatmap");
    // A regular file, for the case that passes it to --heatmap, where a folder belongs.
    std::ofstream(dir.Path() / "file") << "x";
    const std::string play = (kFixture / "play.json").string();
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<Case> cases{
        {{"heatmap", play}, "give one or more scenarios and --out PNG"},
        {{"heatmap", "--out", (dir.Path() / "m.png").string()}, "give one or more scenarios"},
        {{"heatmap", play, "--out", dir.Path().string()}, "is not a file in an existing folder"},
        {{"heatmap", play, "--out", (dir.Path() / "none" / "m.png").string()}, "is not a file in an existing folder"},
        {{"heatmap", (dir.Path() / "missing.json").string(), "--out", (dir.Path() / "m.png").string()},
         "cannot open the scenario file"},
        {{"heatmap", play, "--out"}, "--out needs a value"},
        {{"sim", play, "--heatmap", (dir.Path() / "file").string()}, "--heatmap"},
        {{"sim", play, "--heatmap"}, "--heatmap needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> args{SPYGLASS_BINARY};
        args.insert(args.end(), c.args.begin(), c.args.end());
        spytest::CommandResult r = spytest::RunCommand(args, kOffscreen);
        EXPECT_EQ(r.status, 2) << r.err;
        // Only a part of the message is compared, since some messages also carry paths from the
        // scratch folder.
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    // Two of the refused commands name m.png as a usable output, so they must fail before anything
    // is written there.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "m.png"));
}
