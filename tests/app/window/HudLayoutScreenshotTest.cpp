/*
 * Plays a short scenario for every listed level at three window sizes and checks the HUD twice
 * over: by the rectangles in the report and by the pixels of a screenshot. The order of the steps
 * matters. The shot is taken before Escape opens the pause panel, while the report describes the
 * state after the last step, so it covers both the HUD and the panel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "tests/support/Screenshot.h"

using nlohmann::json;

namespace {

struct Rect {
    float x0, y0, x1, y1;
    // Strict comparisons, so rectangles that only share an edge don't overlap: for 0 to 10 and 10
    // to 20, 10 < 10 is false.
    bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Rect ScreenRect(const json& object)
{
    // The object must have a screenRect, as indexing a const json adds no missing key. The loops
    // over the HUD and the pause panel check for it first.
    const json& r = object["screenRect"];
    return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

struct Level {
    const char* scene;
    std::vector<std::string> kinds;
    // True where the level has the magnifier, zoom and centre buttons, which are then checked with
    // the rest of the HUD.
    bool orbit;
};

/// Pixels of the shot inside `r` (screen pixels from the bottom-left) lighter than 0.85 in every
/// channel; the part of `r` off the screen counts nothing.
int Bright(const spytest::Screenshot& shot, const Rect& r)
{
    // Cuts the rectangle to the picture before counting, so a left edge at -4.5 becomes 0. The
    // threshold 217/255 is about 0.851, just above the 0.85 named above.
    return shot.Bright(std::max(0, int(r.x0)), std::max(0, int(r.y0)), std::min(shot.width, int(r.x1)),
                       std::min(shot.height, int(r.y1)), 217.0f / 255.0f);
}

} // namespace

// The HUD holds its place in a landscape window, a portrait phone and a narrow tall window: every
// element on the screen, none over another, the counts drawn where their plates are, and the
// pause panel's buttons within reach.
TEST(HudLayoutScreenshot, EveryLevelsHudFitsLandscapePortraitAndNarrowWindowsWithoutOverlaps)
{
    const Level levels[] = {{"Level1", {"Cup", "Book", "Ball", "Candle"}, true},
                            {"Level2", {"Apple", "Jar", "Plate", "Spoon"}, true},
                            {"Garden", {"Key"}, false},
                            {"Street", {"Ball", "Book", "Apple"}, true}};
    const int sizes[][2] = {{1280, 720}, {405, 720}, {640, 1000}};
    for (const Level& level : levels)
        for (const auto& size : sizes) {
            const std::string name =
                std::string(level.scene) + "-" + std::to_string(size[0]) + "x" + std::to_string(size[1]);
            SCOPED_TRACE(name);
            // The elements every level has; the counters and camera buttons are added per level,
            // so "Cup" becomes "Canvas/CupCounter".
            std::vector<std::string> hud = {"Canvas/Remaining", "Canvas/Combo", "Canvas/Clicks", "Canvas/PauseButton"};
            for (const std::string& kind : level.kinds) hud.push_back("Canvas/" + kind + "Counter");
            if (level.orbit)
                for (const char* b : {"Canvas/MagnifierButton", "Canvas/ZoomButton", "Canvas/CentreButton"})
                    hud.push_back(b);
            // Kept apart from the HUD list because the buttons lie inside the window, and the
            // overlap check would fail on them.
            const std::vector<std::string> pause = {"Canvas/PausePanel/Window", "Canvas/PausePanel/Window/ResumeButton",
                                                    "Canvas/PausePanel/Window/MenuButton"};
            json steps = {{{"frames", 3}}, {{"screenshot", "hud"}}, {{"key", "Escape"}}, {{"frames", 1}}};
            // A copy of the HUD paths as a JSON array, so the paths added next are reported
            // without joining the overlap check.
            json report = json(hud);
            for (const std::string& p : pause) report.push_back(p);
            for (const char* t : {"Canvas/Remaining/RemainingText", "Canvas/Clicks/ClicksText"}) report.push_back(t);

            spytest::ScratchDir scratch("hud-layout");
            const std::filesystem::path& dir = scratch.Path();
            spy::sim::Options options = spytest::OffscreenShots(dir);
            json scenario = {
                {"content", SPYGLASS_BUILT_CONTENT},   {"scene", level.scene}, {"screen", {size[0], size[1]}},
                {"prefs", {{"TutorialCompleted", 1}}}, {"steps", steps},       {"report", report}};
            spy::sim::Outcome out = spy::sim::RunScenario(scenario, SPYGLASS_BUILT_CONTENT, options);
            ASSERT_EQ(out.exitCode, 0) << out.error;
            const json& objects = out.report["objects"];

            const Rect screen{0, 0, float(size[0]), float(size[1])};
            std::vector<Rect> rects;
            for (const std::string& path : hud) {
                // An object that isn't shown has no screenRect in the report. This has to stop the
                // test, because ScreenRect reads the key unchecked.
                ASSERT_TRUE(objects[path].contains("screenRect")) << path << " is not shown";
                Rect r = ScreenRect(objects[path]);
                EXPECT_TRUE(r.x0 >= screen.x0 && r.y0 >= screen.y0 && r.x1 <= screen.x1 && r.y1 <= screen.y1)
                    << path << " leaves the screen";
                EXPECT_GE(r.y1 - r.y0, 28.0f) << path << " too small to read or tap";
                rects.push_back(r);
            }
            // Takes each pair once. Level1 has 4 + 4 + 3 = 11 elements, so 55 pairs. The names
            // match because rects is filled in the order of hud.
            for (std::size_t i = 0; i < rects.size(); ++i)
                for (std::size_t j = i + 1; j < rects.size(); ++j)
                    EXPECT_FALSE(rects[i].Overlaps(rects[j])) << hud[i] << " overlaps " << hud[j];
            for (const std::string& path : pause) {
                ASSERT_TRUE(objects[path].contains("screenRect")) << path << " is not shown after Escape";
                Rect r = ScreenRect(objects[path]);
                EXPECT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= screen.x1 && r.y1 <= screen.y1) << path;
            }

            // Named after the screenshot step above.
            spytest::Screenshot shot = spytest::LoadScreenshot(dir / "hud.png");
            ASSERT_EQ(shot.width, size[0]);
            // The counts are light text on their dark plates: drawn, and where the report puts them.
            for (const char* text : {"Canvas/Remaining/RemainingText", "Canvas/Clicks/ClicksText"})
                EXPECT_GT(Bright(shot, ScreenRect(objects[text])), 15) << text;
            // More than 15 light pixels are taken as drawn text; fewer would mean an empty plate.
            // One counter stands for all the kinds.
            EXPECT_GT(Bright(shot, ScreenRect(objects["Canvas/" + level.kinds[0] + "Counter"])), 15)
                << "the first kind counter's \"0/N\"";
        }
}
