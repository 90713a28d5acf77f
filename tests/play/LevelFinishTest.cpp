/*
 * Checks how a level ends and what is kept of it: the time text, the stars, the stored progress,
 * the level buttons that show that progress, and the step to the next scene. Most tests start a
 * scene with a finish panel, run a known number of frames as the clock, end the level and read the
 * labels or the preferences. Replays share a preferences store that is handed from one run to the
 * next. The formatting and star rules are checked without a scene.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/services/AdService.h"
#include "engine/services/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIImage.h"
#include "game/play/GameFinishManager.h"
#include "game/play/LevelButton.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;

// Fractions of a second are dropped, not rounded: 75.9 gives 75 whole seconds, so 01:15. The float
// nearest to 1e12 is 999999995904, which leaves 24 seconds over whole minutes, while the minutes
// stop at the largest 32-bit int. Not-a-number shows as zero.
TEST(LevelFinish, FormatTimeShowsWholeMinutesAndSeconds)
{
    struct Case {
        float time;
        const char* text;
    } cases[] = {{0.0f, "00:00"},    {59.99f, "00:59"},   {60.0f, "01:00"},         {75.9f, "01:15"},
                 {3599.5f, "59:59"}, {6000.0f, "100:00"}, {1e12f, "2147483647:24"}, {std::nanf(""), "00:00"}};
    for (const Case& c : cases) EXPECT_EQ(GameFinishManager::FormatTime(c.time), c.text) << c.time;
}

TEST(LevelFinish, StarsAtAndJustPastEachLimit)
{
    // A time equal to a limit still meets it, and every limit met is worth one star: 10 meets all
    // three, 10.001 misses the first and keeps two.
    GameFinishManager manager;
    manager.timeThresholds = {10.0f, 20.0f, 30.0f};
    struct Case {
        float time;
        int stars;
    } cases[] = {{0.0f, 3}, {10.0f, 3}, {10.001f, 2}, {20.0f, 2}, {20.01f, 1}, {30.0f, 1}, {30.01f, 0}};
    for (const Case& c : cases) EXPECT_EQ(manager.GetStarCount(c.time), c.stars) << c.time;
    // With a single limit of 10, a time of 15 misses it, and the two absent limits must not be
    // read past the end of the list or give stars.
    manager.timeThresholds = {10.0f};
    EXPECT_EQ(manager.GetStarCount(15.0f), 0) << "missing limits count as not met";
}

namespace {

// Builds a finish panel with a time label and three star images, plus a manager wired to them by
// path. The manager sits on a separate object, so it keeps running while the panel is hidden.
// Limits of 10, 20 and 30 seconds are what the star counts in the tests below follow from.
json FinishScene()
{
    json finish = {{"name", "Finish"},
                   {"children", json::array({{{"name", "Time"}, {"components", {{{"type", "TextLabel"}}}}}})}};
    for (int i = 1; i <= 3; ++i)
        finish["children"].push_back({{"name", "Star" + std::to_string(i)}, {"components", {{{"type", "UIImage"}}}}});
    json canvas = {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", json::array({finish})}};
    json manager = {{"type", "GameFinishManager"},
                    {"gameFinishCanvas", "Canvas/Finish"},
                    {"timeText", "Canvas/Finish/Time"},
                    {"stars", {"Canvas/Finish/Star1", "Canvas/Finish/Star2", "Canvas/Finish/Star3"}},
                    {"timeThresholds", {10, 20, 30}},
                    {"starSprites", {"Empty", "Full"}},
                    {"victorySound", "Manager"}};
    json owner = {{"name", "Manager"}, {"components", json::array({manager, {{"type", "AudioSource"}}})}};
    return {{"objects", json::array({canvas, owner})}};
}

// Both star sprites have to exist as content before the scene that names them starts. The store is
// moved into the scene, so a caller that wants the progress afterwards must copy it out while the
// scene lives.
void StartFinishScene(spytest::SceneWorld& scene, int buildIndex,
                      std::unique_ptr<spy::PreferencesStore> prefs = nullptr)
{
    scene.File("Empty.json", {{"type", "Sprite"}});
    scene.File("Full.json", {{"type", "Sprite"}});
    scene.Start(FinishScene(), buildIndex, std::move(prefs));
}

/// Plays the level at build index 3 for `seconds` and ends it; the store carries over.
void PlayLevel(std::unique_ptr<spy::PreferencesStore>& prefs, float seconds, json* report = nullptr)
{
    // At one second a frame, the number of frames run equals the seconds played.
    spytest::SceneWorld scene{1.0f};
    StartFinishScene(scene, 3, std::move(prefs));
    scene.Frames(static_cast<int>(seconds)); // the clock starts with the first frame and counts it
    auto* manager = scene.Get<GameFinishManager>("Manager");
    EXPECT_FALSE(scene.Find("Canvas/Finish")->IsActiveSelf());
    // The second call must change nothing, and the three frames after it must not add to the time:
    // a run of 15 frames still has to show and store 15 seconds.
    manager->EndLevel();
    manager->EndLevel();
    scene.Frames(3);
    if (report) {
        (*report)["time"] = scene.Get<spy::TextLabel>("Canvas/Finish/Time")->Text();
        // The sprite paths are listed in slot order, so a test can compare the row of stars with
        // plain names.
        json sprites = json::array();
        for (int i = 1; i <= 3; ++i)
            sprites.push_back(scene.Get<spy::UIImage>("Canvas/Finish/Star" + std::to_string(i))->sprite->Path());
        (*report)["stars"] = sprites;
        (*report)["shown"] = scene.Find("Canvas/Finish")->IsActiveSelf();
    }
    // Hand the store on to the next run of the level.
    prefs = spy::PreferencesStore::OpenInMemory();
    // The scene took over the store that was passed in, so its entries are copied into a new one
    // before the scene goes out of scope. Each value is written back with the setter for its own
    // type, since an entry holds an int, a float or a string.
    for (const auto& e : spy::Prefs().Entries()) {
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::int32_t>)
                    prefs->SetInt(e.key, v);
                else if constexpr (std::is_same_v<V, float>)
                    prefs->SetFloat(e.key, v);
                else
                    prefs->SetString(e.key, v);
            },
            e.value);
    }
}

} // namespace

// The level runs at build index 3, so its results go under Level_3 and the unlock under Level_4.
// Fifteen seconds misses the limit of 10 and meets 20 and 30, hence two full stars. The -1
// defaults tell a missing key from a stored one.
TEST(LevelFinish, EndingTheLevelFreezesTheClockShowsTimeAndStarsAndStoresProgressOnce)
{
    auto prefs = spy::PreferencesStore::OpenInMemory();
    json shown;
    PlayLevel(prefs, 15.0f, &shown);
    EXPECT_EQ(shown["time"], "00:15");
    EXPECT_EQ(shown["stars"], json({"Full", "Full", "Empty"}));
    EXPECT_EQ(shown["shown"], true);
    EXPECT_EQ(prefs->GetInt("Level_3_Stars", -1), 2);
    EXPECT_EQ(prefs->GetInt("Level_4_Unlocked", -1), 1);
    EXPECT_FLOAT_EQ(prefs->GetFloat("Level_3_BestTime", -1), 15.0f) << "the clock froze at the end";
    EXPECT_EQ(prefs->GetInt("LastPlayedLevel", -1), 3);
}

namespace {

/// An ad layer whose full-screen ad is on the screen while `showing` says so.
class ShowingAds : public spy::AdService {
public:
    // A test flips this directly between frames. No ad is ever ready, so nothing but this flag can
    // report one on the screen.
    bool showing = false;
    void Load(spy::RewardedAd&) override {}
    bool IsReady(const spy::RewardedAd&) const override { return false; }
    void Present(spy::RewardedAd&) override {}
    bool IsShowing() const override { return showing; }
};

} // namespace

TEST(LevelFinish, TheClockStartsWhenTheTutorialIsCompletedAndStandsStillWhileAnAdShows)
{
    // Both runs use the same frames: 5, then 4, then 30 under an ad, then 3. With the tutorial
    // still to do the first 5 are not counted, giving 4 + 3 = 7 seconds. With it completed earlier
    // they are, giving 12.
    for (bool completedBefore : {false, true}) {
        SCOPED_TRACE(completedBefore ? "tutorial completed in an earlier run" : "first run");
        spytest::SceneWorld scene{1.0f};
        ShowingAds* ads = nullptr;
        // The fake is installed before the scene loads, so the level runs against it from its
        // first frame. The world owns it, and the raw pointer is kept just to flip the flag while
        // the scene lives.
        scene.BeforeLoad([&](spy::World& world) {
            auto fake = std::make_unique<ShowingAds>();
            ads = fake.get();
            world.Install<spy::AdService>(std::move(fake));
        });
        json level = FinishScene();
        level["objects"].push_back(
            {{"name", "Tutorial"},
             {"components", json::array({{{"type", "TutorialManager"}, {"playButton", "Tutorial/Play"}}})},
             {"children", json::array({{{"name", "Play"}, {"components", json::array({{{"type", "Button"}}})}}})}});
        auto prefs = spy::PreferencesStore::OpenInMemory();
        if (completedBefore) prefs->SetInt("TutorialCompleted", 1);
        scene.File("Empty.json", {{"type", "Sprite"}});
        scene.File("Full.json", {{"type", "Sprite"}});
        scene.Start(level, 3, std::move(prefs));
        scene.Frames(5); // the tutorial, unless it was completed before
        if (!completedBefore) scene.Get<spy::Button>("Tutorial/Play")->Click();
        scene.Frames(4);
        ads->showing = true;
        scene.Frames(30); // an advert is not the player's time
        ads->showing = false;
        scene.Frames(3);
        scene.Get<GameFinishManager>("Manager")->EndLevel();
        EXPECT_EQ(scene.Get<spy::TextLabel>("Canvas/Finish/Time")->Text(), completedBefore ? "00:12" : "00:07");
    }
}

TEST(LevelFinish, ReplaysKeepTheBestStarsAndTheBestTime)
{
    // Stars and time are each kept at their best. 25 seconds earns one star; 40 is past every
    // limit and earns none, yet the stored star and the 25 stay. 12 improves both, 35 improves
    // neither, and 5 reaches three stars.
    struct Case {
        float seconds;
        int stars;
        float best;
    } replays[] = {{25, 1, 25}, {40, 1, 25}, {12, 2, 12}, {35, 2, 12}, {5, 3, 5}};
    auto prefs = spy::PreferencesStore::OpenInMemory();
    for (const Case& c : replays) {
        SCOPED_TRACE(c.seconds);
        PlayLevel(prefs, c.seconds);
        EXPECT_EQ(prefs->GetInt("Level_3_Stars", -1), c.stars);
        EXPECT_FLOAT_EQ(prefs->GetFloat("Level_3_BestTime", -1), c.best);
        EXPECT_EQ(prefs->GetInt("Level_4_Unlocked", -1), 1) << "even a zero-star finish unlocks the next level";
    }
}

TEST(LevelFinish, LevelButtonsShowLocksAndStars)
{
    // Builds one level button with three empty and three filled star objects and a lock. The
    // component finds them by path from the root, so every path starts with the button's own name.
    auto button = [](int index) {
        std::string n = "B" + std::to_string(index);
        json empties = json::array(), filled = json::array(), children = json::array();
        for (int i = 1; i <= 3; ++i) {
            children.push_back({{"name", "E" + std::to_string(i)}});
            children.push_back({{"name", "F" + std::to_string(i)}});
            empties.push_back(n + "/E" + std::to_string(i));
            filled.push_back(n + "/F" + std::to_string(i));
        }
        children.push_back({{"name", "Lock"}});
        return json{{"name", n},
                    {"children", children},
                    {"components",
                     {{{"type", "LevelButton"},
                       {"levelIndex", index},
                       {"emptyStars", empties},
                       {"filledStars", filled},
                       {"lockedOverlay", n + "/Lock"}}}}};
    };
    // The lock and the stars are read independently: in the last case no unlock is stored, so the
    // lock stays, while the 7 stored stars still fill all three slots. Build index 1 is open
    // without a stored key, but a stored 0 locks it.
    struct Case {
        const char* what;
        json prefs;
        int index;
        bool locked;
        int filled;
    } cases[] = {
        {"a fresh install unlocks build index 1 only", json::object(), 1, false, 0},
        {"and locks the others", json::object(), 2, true, 0},
        {"two stored stars of three slots", {{"Level_2_Unlocked", 1}, {"Level_2_Stars", 2}}, 2, false, 2},
        {"an unlock other than 1 keeps the lock", {{"Level_1_Unlocked", 0}}, 1, true, 0},
        {"more stars than slots fill every slot", {{"Level_2_Stars", 7}}, 2, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = spy::PreferencesStore::OpenInMemory();
        for (auto it = c.prefs.begin(); it != c.prefs.end(); ++it) store->SetInt(it.key(), it.value().get<int>());
        spytest::SceneWorld scene;
        scene.Start({{"objects", {button(c.index)}}}, 0, std::move(store));
        scene.Frames(1);
        std::string n = "B" + std::to_string(c.index);
        EXPECT_EQ(scene.Find(n + "/Lock")->IsActiveSelf(), c.locked);
        // Each slot shows exactly one of its two objects. With two stars, F1, F2 and E3 are
        // active.
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(scene.Find(n + "/F" + std::to_string(i))->IsActiveSelf(), i <= c.filled) << i;
            EXPECT_EQ(scene.Find(n + "/E" + std::to_string(i))->IsActiveSelf(), i > c.filled) << i;
        }
    }
}

TEST(LevelFinish, LoadNextLevelLoadsTheNextBuildIndexAndPastTheLastSceneWarnsAndStays)
{
    {
        // The test scene is at index 0 and is followed by one named After. The load is seen after
        // a further frame, so the frame has to run before the active scene is read.
        spytest::SceneWorld next;
        StartFinishScene(next, 0);
        next.Call("Manager", "GameFinishManager", "LoadNextLevel");
        next.Frames(1);
        EXPECT_EQ(next.World().ActiveScene()->Name(), "After");
    }

    // Capturing starts before the call so that the warning is caught. The trailing scene is
    // switched off before the start, which makes index 0 the last one; the call must then leave
    // the scene in place and warn exactly once.
    spy::LogCapture log;
    spytest::SceneWorld last;
    last.SetTrailingScene(false);
    StartFinishScene(last, 0);
    last.Call("Manager", "GameFinishManager", "LoadNextLevel");
    last.Frames(1);
    EXPECT_EQ(last.World().ActiveScene()->Name(), "Test");
    EXPECT_EQ(log.CountContaining(spy::LogLevel::Warning, "no scene after build index 0"), 1u);
}
