#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ScratchDir.h"
#include "tests/support/Screenshot.h"

using nlohmann::json;

namespace {

using Image = spytest::Screenshot;

Image Screenshot(const json& steps, const char* scene = "Level1")
{
    // Tests run in parallel processes, other checkouts' too: each run writes into a folder of its own.
    spytest::ScratchDir scratch("shipped-shots");
    const std::filesystem::path& dir = scratch.Path();
    spy::sim::Options options = spytest::OffscreenShots(dir);
    // A returning player: the first-run tutorial is behind them.
    json scenario = {{"content", SPYGLASS_BUILT_CONTENT},
                     {"scene", scene},
                     {"screen", {1280, 720}},
                     {"prefs", {{"TutorialCompleted", 1}}},
                     {"steps", steps}};
    spy::sim::Outcome out = spy::sim::RunScenario(scenario, SPYGLASS_BUILT_CONTENT, options);
    EXPECT_EQ(out.exitCode, 0) << out.error;
    return spytest::LoadScreenshot(dir / "shot.png");
}

} // namespace

TEST(ShippedLevelScreenshot, TheFirstLevelShowsItsRoomCountersAndButtonsWhereTheContentPutsThem)
{
    Image shot = Screenshot({{{"frames", 3}}, {{"screenshot", "shot"}}});
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    // The zoom button: a green square 110 units wide, its centre 210 from the right, 80 up.
    spy::Vec3 button = shot.At(1070 - 40, 80 - 40);
    EXPECT_GT(button.y, button.x + 0.1f) << "green";
    EXPECT_GT(button.y, button.z + 0.1f);
    // The kind counters at the top left and the stats at the top right are light text.
    EXPECT_GT(shot.Bright(40, 630, 170, 670, 0.85f), 30) << "the first kind counter's \"0/3\"";
    EXPECT_GT(shot.Bright(1180, 655, 1260, 690, 0.85f), 20) << "the remaining counter's \"12\"";
    // The middle of the picture is the room, not the camera's background colour.
    spy::Vec3 middle = shot.At(640, 300);
    spy::Vec3 background(0.12f, 0.13f, 0.18f);
    EXPECT_GT(glm::distance(middle, background), 0.1f);
    // The floor along the bottom of the view is the boards' brown wood (red over green over blue),
    // lighter and darker from board to board.
    int wood = 0, samples = 0;
    float lightest = 0.0f, darkest = 1.0f;
    for (int x = 300; x < 980; x += 4) {
        spy::Vec3 c = shot.At(x, 60);
        ++samples;
        wood += c.x > c.y + 0.05f && c.y > c.z + 0.03f;
        lightest = std::max(lightest, c.x);
        darkest = std::min(darkest, c.x);
    }
    EXPECT_GT(wood, samples * 8 / 10);
    EXPECT_GT(lightest - darkest, 0.08f);
    // The finish panel is not shown yet: no star gold where its stars would be.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(glm::distance(shot.At(640 - 110 + i * 110, 380), spy::Vec3(1.0f, 0.8f, 0.15f)), 0.3f) << i;
}

TEST(ShippedLevelScreenshot, TheMagnifiersBlinkShowsTheCentredObjectInAColourSeenAtAGlance)
{
    // At a quarter of the blink its alpha peaks: after the 0.2 s glide and a quarter of 1 s.
    Image shot =
        Screenshot({{{"frames", 3}}, {{"click", "MagnifierButton"}}, {{"seconds", 0.45}}, {{"screenshot", "shot"}}});
    ASSERT_EQ(shot.width, 1280);
    // The glide put the object at the centre of the view; around it the highlight's magenta,
    // which nothing else in the room shows, at full strength whatever the light.
    int magenta = 0;
    for (int y = 350; y < 370; ++y)
        for (int x = 630; x < 650; ++x) {
            spy::Vec3 c = shot.At(x, y);
            magenta += c.x > 0.85f && c.y < 0.3f && c.z > 0.6f;
        }
    EXPECT_GT(magenta, 40) << "the blinking object at the centre";
    int elsewhere = 0;
    for (int y = 0; y < 720; y += 4)
        for (int x = 0; x < 1280; x += 4) {
            if (std::abs(x - 640) < 120 && std::abs(y - 360) < 120) continue;
            spy::Vec3 c = shot.At(x, y);
            elsewhere += c.x > 0.85f && c.y < 0.3f && c.z > 0.6f;
        }
    EXPECT_EQ(elsewhere, 0) << "the colour marks the hint only";
}

TEST(ShippedLevelScreenshot, TheKitchensBackWallReachesTheFloorBesideTheCounter)
{
    Image shot = Screenshot({{{"frames", 3}}, {{"screenshot", "shot"}}}, "Level2");
    ASSERT_EQ(shot.width, 1280);
    // Points the start camera projects: the counter's front at (-1, 0.5, 3.4) and the back wall
    // at (1, 0.3, 4.4), right of the counter, just above the floor. Both face the camera in the
    // same light: in one colour the counter's front read as the wall, which seemed to end above
    // the floor there.
    spy::Vec3 counter = shot.At(584, 403);
    spy::Vec3 wall = shot.At(692, 417);
    EXPECT_GT(glm::distance(counter, wall), 0.15f) << "the wall and the counter stand apart";
    // The wall's colour goes down to its foot at (1, 0.05, 4.4), where the floor's tiles begin.
    EXPECT_LT(glm::distance(shot.At(692, 406), wall), 0.05f);
    EXPECT_GT(glm::distance(shot.At(692, 396), wall), 0.15f) << "the floor at (1, 0, 4.2)";
}

TEST(ShippedLevelScreenshot, TheFinishPanelCoversTheCentreWithThreeFilledStars)
{
    json steps = json::array({{{"frames", 2}}});
    for (const char* o : {"Cup 1", "Cup 2", "Cup 3", "Book 1", "Book 2", "Book 3", "Ball 1", "Ball 2", "Ball 3",
                          "Candle 1", "Candle 2", "Candle 3"})
        steps.push_back({{"tap", {{"object", o}}}});
    steps.push_back({{"seconds", 1.5}});
    steps.push_back({{"screenshot", "shot"}});
    Image shot = Screenshot(steps);
    // The three stars sit 20 above the centre, 110 apart; a filled star is gold.
    for (int i = 0; i < 3; ++i) {
        spy::Vec3 star = shot.At(640 - 110 + i * 110, 360 + 20);
        EXPECT_GT(star.x, 0.8f) << i;
        EXPECT_GT(star.y, 0.6f) << i;
        EXPECT_LT(star.z, 0.4f) << i;
    }
    // The panel's frame is its light gold border, just inside its left edge (640 − 320).
    spy::Vec3 border = shot.At(640 - 316, 360);
    EXPECT_GT(border.x, 0.8f);
    EXPECT_GT(border.y, 0.7f);
}

TEST(ShippedLevelScreenshot, TheFirstRunShowsTheTutorialTheAdTheLeaderboardAndTheSettings)
{
    spytest::ScratchDir scratch("shipped-shots-first-run");
    const std::filesystem::path& dir = scratch.Path();
    spy::sim::Options options = spytest::OffscreenShots(dir);
    spy::sim::Outcome out =
        spy::sim::RunScenarioFile(std::filesystem::path(SPYGLASS_BUILT_CONTENT) / "scenarios/first-run.json", options);
    ASSERT_EQ(out.exitCode, 0) << out.error;
    for (const char* shot : {"menu", "tutorial-pan", "out-of-clicks", "ad", "after-reward", "level-finish", "carousel",
                             "leaderboard", "settings"})
        EXPECT_TRUE(std::filesystem::exists(dir / (std::string(shot) + ".png"))) << shot;

    // The tutorial's text box at the top centre, its dark blue over the room.
    Image tutorial = spytest::LoadScreenshot(dir / "tutorial-pan.png");
    EXPECT_GT(tutorial.Matching(340, 460, 940, 470, spy::Vec3(0.1f, 0.11f, 0.2f), 0.12f), 3000);
    // The ad covers the whole screen: its backdrop in the corners, its gold spyglass ring inside.
    Image ad = spytest::LoadScreenshot(dir / "ad.png");
    EXPECT_GT(ad.Matching(0, 0, 200, 60, spy::Vec3(0.02f, 0.02f, 0.05f), 0.05f), 11000) << "no level shows through";
    EXPECT_GT(ad.Matching(240, 105, 1040, 555, spy::Vec3(0.95f, 0.8f, 0.35f), 0.1f), 2000);
    // The leaderboard's own row: green "You" text, red rank.
    Image board = spytest::LoadScreenshot(dir / "leaderboard.png");
    EXPECT_GT(board.Matching(575, 455, 650, 485, spy::Vec3(0.0f, 1.0f, 0.0f), 0.35f), 40);
    EXPECT_GT(board.Matching(440, 455, 540, 485, spy::Vec3(1.0f, 0.0f, 0.0f), 0.35f), 40);
    // Settings dim the menu behind them: its background goes from navy towards black.
    Image menu = spytest::LoadScreenshot(dir / "menu.png");
    Image settings = spytest::LoadScreenshot(dir / "settings.png");
    EXPECT_LT(settings.At(1200, 400).z, menu.At(1200, 400).z * 0.6f);
    EXPECT_GT(settings.Bright(540, 475, 740, 505, 0.85f), 100) << "the panel's title \"Настройки\"";
}

TEST(ShippedLevelScreenshot, EveryShippedLevelEndsOnItsFinishPanelInTheShippedScenarios)
{
    struct Case {
        const char* scenario;
        std::vector<const char*> shots;
    } cases[] = {{"demo.json", {"level1-finish", "level2-finish", "garden-finish"}},
                 {"street.json", {"street-finish"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        spytest::ScratchDir scratch("shipped-finish");
        const std::filesystem::path& dir = scratch.Path();
        spy::sim::Options options = spytest::OffscreenShots(dir);
        spy::sim::Outcome out = spy::sim::RunScenarioFile(
            std::filesystem::path(SPYGLASS_BUILT_CONTENT) / "scenarios" / c.scenario, options);
        ASSERT_EQ(out.exitCode, 0) << out.error;
        EXPECT_EQ(out.report["objects"]["Canvas/FinishPanel/TimeText"]["activeInHierarchy"], true);
        for (const char* shot : c.shots) {
            SCOPED_TRACE(shot);
            ASSERT_TRUE(std::filesystem::exists(dir / (std::string(shot) + ".png")));
            Image image = spytest::LoadScreenshot(dir / (std::string(shot) + ".png"));
            ASSERT_EQ(image.width, 1280);
            // The panel's gold frame just inside its left and right edges (640 ∓ 320).
            spy::Vec3 gold(0.95f, 0.85f, 0.55f);
            EXPECT_GT(image.Matching(322, 300, 326, 420, gold, 0.15f), 300) << "the left frame";
            EXPECT_GT(image.Matching(954, 300, 958, 420, gold, 0.15f), 300) << "the right frame";
            EXPECT_GT(image.Bright(400, 505, 880, 540, 0.85f), 400) << "the title \"Уровень пройден!\"";
            EXPECT_GT(image.Bright(650, 440, 760, 470, 0.85f), 60) << "the time";
            EXPECT_GT(image.Bright(420, 200, 860, 260, 0.85f), 300) << "the menu and next buttons' labels";
        }
    }
}
