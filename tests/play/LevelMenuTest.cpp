/*
 * Loads small scenes built from JSON and reads back what two level menu components did to them.
 * The first test seeds a preferences store, hands it to the scene and checks which mark a
 * LevelRecord shows and what time it prints. The others call Shake on a LockedLevelFeedback and
 * follow the anchored position of its target, so they depend on the fixture's time step and on the
 * button's starting place.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/services/Preferences.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "game/play/LevelRecord.h"
#include "game/play/LockedLevelFeedback.h"
#include "tests/Scripts/FrameworkKit.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;

TEST(LevelMenu, AFinishedLevelShowsItsRecordEvenWithoutStarsAndAnOpenOneShowsItIsNew)
{
    // The row with zero stars also has a best time and the next level's unlock, so finished can't
    // mean "more than zero stars". Its 200.5 seconds are 3 minutes and 20.5 seconds, printed
    // "03:20": the half second is not rounded up. Level 1 counts as open with an empty store,
    // while level 2 needs its Unlocked key.
    struct Case {
        const char* what;
        json ints, floats;
        int index;
        bool finished, fresh;
        const char* time;
    } cases[] = {
        {"a fresh install: the first level is new", json::object(), json::object(), 1, false, true, "--"},
        {"a locked level is neither", json::object(), json::object(), 2, false, false, "--"},
        {"an unlocked level not yet finished is new", {{"Level_2_Unlocked", 1}}, json::object(), 2, false, true, "--"},
        {"a finish with no star is a finish",
         {{"Level_3_Unlocked", 1}, {"Level_3_Stars", 0}, {"Level_4_Unlocked", 1}},
         {{"Level_3_BestTime", 200.5}},
         3,
         true,
         false,
         "03:20"},
        {"three stars", {{"Level_1_Stars", 3}}, {{"Level_1_BestTime", 42.0}}, 1, true, false, "00:42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store per row keeps one row's keys out of the next. It has to be filled before
        // Start, which takes it by move.
        auto store = spy::PreferencesStore::OpenInMemory();
        for (auto it = c.ints.begin(); it != c.ints.end(); ++it) store->SetInt(it.key(), it.value().get<int>());
        for (auto it = c.floats.begin(); it != c.floats.end(); ++it) store->SetFloat(it.key(), it.value().get<float>());
        json record = {{"type", "LevelRecord"},
                       {"levelIndex", c.index},
                       {"finishedMark", "B/Done"},
                       {"newMark", "B/New"},
                       {"bestTimeText", "B/Done/Time"}};
        // Time sits below Done, so its text is also read in rows where Done is expected to be
        // inactive.
        json done = {
            {"name", "Done"},
            {"children", json::array({{{"name", "Time"}, {"components", {{{"type", "TextLabel"}, {"text", "--"}}}}}})}};
        spytest::SceneWorld scene;
        scene.Start({{"objects",
                      {{{"name", "B"},
                        {"children", json::array({done, {{"name", "New"}}})},
                        {"components", json::array({record})}}}}},
                    0, std::move(store));
        scene.Frames(1);
        EXPECT_EQ(scene.Find("B/Done")->IsActiveSelf(), c.finished);
        EXPECT_EQ(scene.Find("B/New")->IsActiveSelf(), c.fresh);
        EXPECT_EQ(scene.Get<spy::TextLabel>("B/Done/Time")->Text(), c.time);
    }
}

namespace {

// The lock is a child of the button it shakes: the component sits on Lock, but the position to
// watch is that of its parent, Level2, which starts at (360, 0).
struct LockedTap : ::testing::Test {
    spytest::SceneWorld scene{0.05f};
    spy::UIRect* button = nullptr;
    LockedLevelFeedback* feedback = nullptr;
    void SetUp() override
    {
        scene.Bytes("sounds/locked.wav", spytest::framework::SilentWav(0.3f));
        json lock = {{"name", "Lock"},
                     {"components", json::array({{{"type", "UIRect"}},
                                                 {{"type", "AudioSource"}, {"clip", "sounds/locked.wav"}},
                                                 {{"type", "LockedLevelFeedback"},
                                                  {"shakeTarget", "Canvas/Level2"},
                                                  {"lockedSound", "Canvas/Level2/Lock"}}})}};
        json level = {{"name", "Level2"},
                      {"components", json::array({{{"type", "UIRect"}, {"anchoredPosition", {360, 0}}}})},
                      {"children", json::array({lock})}};
        scene.Start({{"objects",
                      {{{"name", "Canvas"},
                        {"components", json::array({{{"type", "Canvas"}}})},
                        {"children", json::array({level})}}}}});
        scene.Frames(1);
        button = scene.Get<spy::UIRect>("Canvas/Level2");
        feedback = scene.Get<LockedLevelFeedback>("Canvas/Level2/Lock");
    }
};

} // namespace

TEST_F(LockedTap, ShakesTheButtonSidewaysWithASoundAndPutsItBack)
{
    scene.Call("Canvas/Level2/Lock", "LockedLevelFeedback", "Shake");
    EXPECT_TRUE(scene.Get<spy::AudioSource>("Canvas/Level2/Lock")->IsPlaying());
    // A shake swings through its middle, so a single frame could catch the button near 360. The
    // largest distance over 7 frames, 0.35 s in all, is compared instead.
    float furthest = 0.0f;
    for (int i = 0; i < 7; ++i) {
        scene.Frames(1);
        furthest = std::max(furthest, std::abs(button->anchoredPosition.x - 360.0f));
        EXPECT_FLOAT_EQ(button->anchoredPosition.y, 0.0f);
    }
    EXPECT_GT(furthest, 5.0f) << "a shake a player sees";
    EXPECT_LE(furthest, 14.0f);
    scene.Seconds(0.5f);
    EXPECT_FALSE(feedback->IsShaking());
    // Exact equality, not nearness: a small leftover would add up over repeated taps.
    EXPECT_EQ(button->anchoredPosition, spy::Vec2(360, 0));
}

TEST_F(LockedTap, TapsDuringAShakeAndLeavingMidShakeStillEndWhereItBegan)
{
    scene.Call("Canvas/Level2/Lock", "LockedLevelFeedback", "Shake");
    scene.Frames(2);
    // Guards the premise: the second tap proves something only if the button is off its place when
    // it comes.
    ASSERT_NE(button->anchoredPosition.x, 360.0f);
    scene.Call("Canvas/Level2/Lock", "LockedLevelFeedback", "Shake");
    scene.Seconds(0.6f);
    EXPECT_EQ(button->anchoredPosition, spy::Vec2(360, 0)) << "the second tap did not take the offset as home";

    scene.Call("Canvas/Level2/Lock", "LockedLevelFeedback", "Shake");
    scene.Frames(2);
    // No frame runs after this, so the position has to be restored within SetActive itself.
    scene.Find("Canvas/Level2/Lock")->SetActive(false);
    EXPECT_EQ(button->anchoredPosition, spy::Vec2(360, 0));
    EXPECT_FALSE(feedback->IsShaking());
}
