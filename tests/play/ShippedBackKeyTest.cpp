#include <gtest/gtest.h>

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/play/HiddenObject.h"
#include "game/play/PauseMenu.h"
#include "tests/support/FlatLevel.h"

// The back key in a shipped level of the game's own play system, as a player presses it: it
// pauses and resumes a level in play, closes the out-of-clicks panel as its own button does, and
// does nothing once the level has ended (the finish panel is up and stays so, unpaused).

namespace {

struct GardenLevel : ::testing::Test {
    spytest::FlatLevel level{"Garden", {1280, 720}};
    PauseMenu* pause = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(level.Ready());
        pause = level.World().FindFirst<PauseMenu>();
        ASSERT_NE(pause, nullptr);
    }
    bool Shown(const char* path)
    {
        spy::SceneObject* o = level.World().FindPath(path);
        return o && o->IsActiveInHierarchy();
    }
    std::vector<HiddenObject*> Keys()
    {
        std::vector<spy::Component*> all;
        level.World().FindAll(HiddenObject::StaticType(), all);
        std::vector<HiddenObject*> out;
        for (spy::Component* c : all) out.push_back(static_cast<HiddenObject*>(c));
        return out;
    }
};

} // namespace

TEST_F(GardenLevel, TheBackKeyPausesAndResumesALevelInPlay)
{
    level.Back();
    EXPECT_TRUE(pause->IsPaused());
    EXPECT_TRUE(Shown("Canvas/PausePanel"));
    EXPECT_FLOAT_EQ(level.World().Time().TimeScale(), 0.0f);
    level.Back();
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
    EXPECT_FLOAT_EQ(level.World().Time().TimeScale(), 1.0f);
}

TEST_F(GardenLevel, OverTheOutOfClicksPanelTheBackKeyClosesItAndDoesNotPause)
{
    // Taps on the bare picture, away from every key, until the clicks run out.
    const spy::Vec2 bare = level.Screen(spy::Vec3(0.0f, -4.5f, 0.0f));
    for (int tap = 0; tap < 40 && !Shown("Canvas/OutOfClicksPanel"); ++tap) {
        level.Tap(bare);
        level.Frames(20);
    }
    ASSERT_TRUE(Shown("Canvas/OutOfClicksPanel"));
    level.Frames(60);
    level.Back();
    level.Frames(60);
    EXPECT_FALSE(Shown("Canvas/OutOfClicksPanel")) << "the back key closes the top panel";
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
    // With it closed the key pauses again.
    level.Back();
    EXPECT_TRUE(pause->IsPaused());
}

TEST_F(GardenLevel, OnceTheLevelHasEndedTheBackKeyDoesNothing)
{
    for (HiddenObject* key : Keys()) {
        level.Tap(level.Screen(key->Owner().Position()));
        level.Frames(20);
        ASSERT_TRUE(key->IsFound()) << key->Owner().Name();
    }
    level.Frames(120);
    ASSERT_TRUE(Shown("Canvas/FinishPanel"));
    const float scale = level.World().Time().TimeScale();
    for (int press = 0; press < 2; ++press) {
        level.Back();
        level.Frames(30);
        EXPECT_FALSE(pause->IsPaused()) << "press " << press + 1;
        EXPECT_FALSE(Shown("Canvas/PausePanel")) << "press " << press + 1;
        EXPECT_TRUE(Shown("Canvas/FinishPanel")) << "press " << press + 1;
        EXPECT_FLOAT_EQ(level.World().Time().TimeScale(), scale);
    }
}
