/*
 * Measures how well the shipped levels hide their findable objects and holds the scores to limits.
 * A capture renderer of a fixed size is handed to MeasureDifficulty with a content folder, and the
 * result lists each level's findables with a score and a trivial flag. One test checks the spread
 * of scores, the other that two separate measurements give the same JSON text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "app/check/Difficulty.h"
#include "app/window/DifficultyCapture.h"
#include "tests/support/ScratchDir.h"

using namespace spy::check;

namespace {

const std::filesystem::path kContent = SPYGLASS_BUILT_CONTENT;

/// The levels re-made as hidden-object scenes with the art pipeline's props and pictures.
const std::set<std::string> kRemade = {"Level1", "Level2", "Garden", "Street", "Workshop", "Meadow"};

} // namespace

TEST(DifficultyCheck, EveryShippedLevelHidesItsFindablesWellWithOneEasyAndOneHardAmongThem)
{
    auto renderer = spy::MakeDifficultyCapture(kDifficultyWidth, kDifficultyHeight);
    ASSERT_TRUE(renderer) << renderer.Message();
    auto levels = MeasureDifficulty(kContent, *renderer.Value());
    ASSERT_TRUE(levels) << levels.Message();
    std::set<std::string> measured;
    for (const LevelDifficulty& level : levels.Value()) {
        SCOPED_TRACE(level.scene);
        measured.insert(level.scene);
        ASSERT_FALSE(level.findables.empty());
        // Other levels need only have findables; the limits on their scores don't apply.
        if (!kRemade.count(level.scene)) continue;
        std::size_t trivial = 0;
        // Each starts at the opposite end of the scale, so the first findable replaces both.
        double easiest = 1.0, hardest = 0.0;
        std::string shown;
        for (const FindableDifficulty& f : level.findables) {
            trivial += f.trivial;
            easiest = std::min(easiest, f.score);
            hardest = std::max(hardest, f.score);
            shown += " " + f.object + " " + std::to_string(f.score) + (f.trivial ? " (trivial)" : "");
        }
        // Multiplying avoids a rounded division: with 9 findables one trivial passes (5 <= 9) and
        // two fail (10 > 9), and with fewer than five none may be trivial.
        EXPECT_LE(trivial * 5, level.findables.size()) << "at most a fifth in plain view from the start:" << shown;
        EXPECT_LT(easiest, 0.33) << "one easy find:" << shown;
        EXPECT_GT(hardest, 0.67) << "one hard find:" << shown;
    }
    // Without this, a level dropped from the content would skip its checks unnoticed.
    for (const std::string& scene : kRemade) EXPECT_TRUE(measured.count(scene)) << scene << " was measured";
}

TEST(DifficultyCheck, TheMeasureIsTheSameEveryRun)
{
    // One level of the shipped content, measured twice by renderers made afresh.
    spytest::ScratchDir scratch("spyglass-difficulty-runs");
    const std::filesystem::path copy = scratch.Path() / "content";
    std::filesystem::copy(kContent, copy, std::filesystem::copy_options::recursive);
    // Replaces the copied scene list, so the measuring is limited to a short list.
    std::ofstream(copy / "scenes.json") << R"({"scenes": ["Cover", "Level1"]})";
    std::string runs[2];
    for (std::string& run : runs) {
        auto renderer = spy::MakeDifficultyCapture(kDifficultyWidth, kDifficultyHeight);
        ASSERT_TRUE(renderer) << renderer.Message();
        auto levels = MeasureDifficulty(copy, *renderer.Value());
        ASSERT_TRUE(levels) << levels.Message();
        run = DifficultyJson(levels.Value()).dump();
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Two empty results would also be equal, so the level has to appear in the text.
    EXPECT_NE(runs[0].find("\"scene\":\"Level1\""), std::string::npos);
}
