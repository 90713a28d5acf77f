/*
 * Drives an AnimationPlayer through frames of 1/8 s and reads back the transforms, playback states
 * and log lines it leaves behind. The tests build clips from JSON text, add them to the door's
 * player, start playback and step the world, so expected values follow from frames × 0.125 s ×
 * speed. With the Slide clip, x is 8 × time, which makes one frame worth exactly 1 unit at speed
 * 1. Play applies a pose before any further step, so several checks stand directly after it. Where
 * warnings are counted, the LogCapture has to exist before the call that logs.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/AnimationPlayer.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/FadeGroup.h"
#include "tests/animation/AnimationTestKit.h"

using namespace spy;

namespace {

/// Calls Play on a player from its EveryFrame hook, once, in the frame after it starts.
class PlayInFrame : public Component {
    SPY_TYPE(PlayInFrame, Component)
    Handle<AnimationPlayer> player;
    // Doubles as the "still to do" flag: empty means there is nothing to play, and the hook
    // empties it after its one call.
    std::string clipName;

protected:
    void EveryFrame() override
    {
        if (clipName.empty()) return;
        player->Play(clipName);
        clipName.clear();
    }
};

SPY_DEFINE_TYPE(PlayInFrame) {}

/// A "Door" with a player that does not play by itself, and clips over 1 s.
struct AnimationPlayerTest : spytest::AnimationWorld {
    SceneObject* door = nullptr;
    AnimationPlayer* player = nullptr;

    void SetUp() override
    {
        spytest::AnimationWorld::SetUp();
        door = SceneObject::Create("Door");
        player = door->AddComponent<AnimationPlayer>();
        // Playback then starts only through an explicit Play; the test of the default clip turns
        // this back on for itself.
        player->playAutomatically = false;
    }

    /// A clip on the door's own x position, 0 → 8 over 1 s (so x reads 8 × time).
    AnimationClip* Slide(const std::string& name = "Slide", bool loop = false)
    {
        // The name is both the file under anim/ and the name that Play and State look up. The clip
        // is added to the player here, so callers need the returned pointer only to use it as the
        // default clip.
        AnimationClip* clip =
            Clip(name, std::string(R"({"type": "AnimationClip", "loop": )") + (loop ? "true" : "false") +
                           R"(, "curves": [{"property": "localPosition.x", "keys": [[0, 0], [1, 8]]}]})");
        player->clips.push_back(clip);
        return clip;
    }

    float X() const { return door->LocalPosition().x; }
};

TEST_F(AnimationPlayerTest, PlayShowsTheFirstPoseInTheFrameItIsCalledIn)
{
    Slide();
    // An x of 5 lies off the clip's first pose, so a write at time 0 shows up as a jump to 0.
    door->SetLocalPosition(Vec3(5.0f, 0.0f, 0.0f));
    Steps(1);
    EXPECT_FLOAT_EQ(X(), 5.0f) << "nothing plays until asked";

    auto* caller = door->AddComponent<PlayInFrame>();
    caller->player = player;
    caller->clipName = "Slide";
    Steps(1); // the caller starts and plays, before the player's late hook
    EXPECT_TRUE(player->IsPlaying());
    // Had the player also advanced in this frame, x would already read 0.125 × 8 = 1.
    EXPECT_FLOAT_EQ(X(), 0.0f) << "the frame Play was called in shows time 0";
    Steps(1);
    EXPECT_FLOAT_EQ(X(), 1.0f);

    // Between frames, the pose is there at once and the next frame advances.
    player->Stop();
    // Set after Stop, so the start time does not depend on what Stop does to it: 0.5 s gives x =
    // 4, and one more frame gives 0.625 × 8 = 5.
    player->State("Slide")->time = 0.5f;
    ASSERT_TRUE(player->Play("Slide"));
    EXPECT_FLOAT_EQ(X(), 4.0f) << "Play continues from the state's time";
    Steps(1);
    EXPECT_FLOAT_EQ(X(), 5.0f);
}

TEST_F(AnimationPlayerTest, AnUnknownClipNameWarnsAndChangesNothing)
{
    Slide();
    LogCapture log;
    EXPECT_FALSE(player->Play("Nope"));
    EXPECT_EQ(player->State("Nope"), nullptr);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning, R"(AnimationPlayer on "Door": no clip named "Nope")"), 1u);
    // The total of one line also shows that looking up an unknown name with State is silent; the
    // single warning comes from Play.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(AnimationPlayerTest, SpeedScalesPlaybackAndNegativeSpeedPlaysBackToZero)
{
    Slide();
    AnimationState* state = player->State("Slide");
    ASSERT_NE(state, nullptr);
    EXPECT_FLOAT_EQ(state->length, 1.0f);

    // At speed 2 a frame covers 0.25 s of the clip: three frames reach 0.75, and the fourth lands
    // exactly on the length and ends playback.
    state->speed = 2.0f;
    player->Play("Slide");
    Steps(3);
    EXPECT_FLOAT_EQ(state->time, 0.75f);
    Steps(1);
    EXPECT_FLOAT_EQ(state->time, 1.0f);
    EXPECT_FALSE(player->IsPlaying()) << "at speed 2 the 1 s clip ends after 0.5 s";

    state->speed = -1.0f;
    // Backward playback begins at the end, so the time is put there by hand. With a negative speed
    // this is a starting point, and Play keeps it instead of rewinding to 0.
    state->time = state->length;
    ASSERT_TRUE(player->Play("Slide"));
    EXPECT_FLOAT_EQ(X(), 8.0f);
    Steps(4);
    EXPECT_FLOAT_EQ(X(), 4.0f);
    EXPECT_TRUE(player->IsPlaying());
    // Four of these frames bring the time from 0.5 back to 0; the fifth shows that it stays there
    // and does not go negative.
    Steps(5);
    EXPECT_FLOAT_EQ(state->time, 0.0f);
    EXPECT_FLOAT_EQ(X(), 0.0f);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(state->enabled);
}

TEST_F(AnimationPlayerTest, ANonLoopingClipHoldsItsLastPoseStopsAndReplaysFromTheStart)
{
    Slide();
    player->Play("Slide");
    // 20 frames are 2.5 s, well past the 1 s clip, so time and pose must be held at the end.
    Steps(20);
    AnimationState* state = player->State("Slide");
    EXPECT_FLOAT_EQ(state->time, 1.0f) << "time stops at the length";
    EXPECT_FLOAT_EQ(X(), 8.0f) << "the last pose is applied";
    EXPECT_FALSE(player->IsPlaying());

    // Moves the door off the held pose of x = 8, so that any further write by the player would be
    // visible.
    door->SetLocalPosition(Vec3(-3.0f, 0.0f, 0.0f));
    Steps(1);
    EXPECT_FLOAT_EQ(X(), -3.0f) << "a stopped player writes nothing";

    // The state's time still equals the length here. Play continues from a time inside the clip,
    // but a forward clip standing at its end is rewound to 0.
    player->Play("Slide");
    EXPECT_FLOAT_EQ(X(), 0.0f) << "played again from its end, it starts over";
}

TEST_F(AnimationPlayerTest, ALoopingClipWrapsAndKeepsPlaying)
{
    Slide("Slide", true);
    player->Play("Slide");
    Steps(10); // 1.25 s
    EXPECT_TRUE(player->IsPlaying());
    // 1.25 s less one full loop of 1 s leaves 0.25, and 0.25 × 8 = 2.
    EXPECT_FLOAT_EQ(player->State("Slide")->time, 0.25f);
    EXPECT_FLOAT_EQ(X(), 2.0f);
}

TEST_F(AnimationPlayerTest, PlayingAnotherClipStopsTheFirstWhereItIs)
{
    Slide();
    // Lift keys y alone, so it cannot overwrite x, and the x that Slide reached stays readable.
    Clip("Lift", R"({"type": "AnimationClip", "curves": [{"property": "localPosition.y", "keys": [[0, 0], [1, 8]]}]})");
    player->clips.push_back(library->Load<AnimationClip>("anim/Lift"));
    player->Play("Slide");
    Steps(2);
    player->Play("Lift");
    Steps(2);
    EXPECT_FLOAT_EQ(player->State("Slide")->time, 0.25f);
    EXPECT_FALSE(player->State("Slide")->enabled);
    EXPECT_TRUE(player->State("Lift")->enabled);
    // Both clips ran for two frames, one after the other: x stays at 2 from Slide while y rises to
    // 2 from Lift.
    EXPECT_EQ(door->LocalPosition(), Vec3(2.0f, 2.0f, 0.0f));
}

TEST_F(AnimationPlayerTest, TheDefaultClipPlaysWhenEnabledAndDisablingPauses)
{
    player->clip = Slide();
    player->playAutomatically = true;
    // The player was already enabled in SetUp without a default clip, so it has to be switched off
    // and on again for the automatic start to happen.
    player->SetEnabled(false);
    player->SetEnabled(true);
    EXPECT_TRUE(player->IsPlaying());
    Steps(2);
    EXPECT_FLOAT_EQ(X(), 2.0f);

    player->SetEnabled(false);
    Steps(3);
    EXPECT_FLOAT_EQ(X(), 2.0f) << "a disabled player does not advance";
    EXPECT_TRUE(player->IsPlaying()) << "only paused";
    player->SetEnabled(true);
    // The three frames spent disabled would have brought x to 5. Reading 3 shows one frame added
    // to the old time, and that enabling a paused player does not restart its default clip.
    Steps(1);
    EXPECT_FLOAT_EQ(X(), 3.0f) << "and continues where it was";
}

TEST_F(AnimationPlayerTest, ActiveKeysSwitchAnObjectOnAndOff)
{
    SceneObject* light = SceneObject::Create("Light", door);
    // Keys of "active" are steps, not ramps: at 0.125 s the value of the key at 0 still holds, at
    // 0.25 s it turns true, and at 0.5 s false again.
    Clip("Blink", R"({"type": "AnimationClip", "curves": [
        {"path": "Light", "property": "active", "keys": [[0, false], [0.25, true], [0.5, false]]}]})");
    player->clips.push_back(library->Load<AnimationClip>("anim/Blink"));
    player->Play("Blink");
    EXPECT_FALSE(light->IsActiveSelf());
    Steps(1);
    EXPECT_FALSE(light->IsActiveSelf()) << "a key holds until the next one";
    Steps(1);
    EXPECT_TRUE(light->IsActiveSelf());
    Steps(2);
    EXPECT_FALSE(light->IsActiveSelf());
}

TEST_F(AnimationPlayerTest, OpacityDrivesAFadeGroupAndAddsNoneWhereThereIsNone)
{
    SceneObject* panel = SceneObject::Create("Panel", door);
    auto* group = panel->AddComponent<FadeGroup>();
    // Has a curve but no FadeGroup: the curve must be skipped without a warning and without adding
    // the component.
    SceneObject* bare = SceneObject::Create("Bare", door);
    Clip("Fade", R"({"type": "AnimationClip", "curves": [
        {"path": "Panel", "property": "opacity", "keys": [[0, 0], [1, 1]]},
        {"path": "Bare", "property": "opacity", "keys": [[0, 0], [1, 1]]}]})");
    player->clips.push_back(library->Load<AnimationClip>("anim/Fade"));
    LogCapture log;
    player->Play("Fade");
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    Steps(4);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_EQ(bare->GetComponent<FadeGroup>(), nullptr);
    EXPECT_TRUE(log.Lines().empty()) << "an object without a group is not a mistake";
}

TEST_F(AnimationPlayerTest, RotationAndPerAxisCurvesKeepWhatTheyDoNotKey)
{
    SceneObject* lid = SceneObject::Create("Lid", door);
    // Starting values on the axes that the clip leaves alone; they must still be there after
    // playing.
    lid->SetLocalEulerAngles(Vec3(30.0f, 0.0f, 0.0f));
    lid->SetLocalScale(Vec3(2.0f, 3.0f, 4.0f));
    Clip("Open", R"({"type": "AnimationClip", "curves": [
        {"path": "Lid", "property": "localRotation.y", "keys": [[0, 0], [1, 80]]},
        {"path": "Lid", "property": "localScale.x", "keys": [[0, 1], [1, 5]]},
        {"property": "localRotation", "keys": [[0, [0, 0, 0]], [1, [0, 0, 40]]]}]})");
    player->clips.push_back(library->Load<AnimationClip>("anim/Open"));
    player->Play("Open");
    // Half of the 1 s clip: the lid's y rotation is 40 of 80 degrees, its x scale is halfway from
    // 1 to 5, so 3, and the door's z rotation is 20 of 40.
    Steps(4);
    // A quaternion and its negative are the same rotation, so the absolute dot product is
    // compared; it is 1 for equal unit quaternions.
    auto near = [](Quat a, Quat b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f; };
    EXPECT_TRUE(near(lid->LocalRotation(), EulerToQuat(Vec3(30.0f, 40.0f, 0.0f))));
    EXPECT_TRUE(near(door->LocalRotation(), EulerToQuat(Vec3(0.0f, 0.0f, 20.0f))));
    EXPECT_EQ(lid->LocalScale(), Vec3(3.0f, 3.0f, 4.0f));
}

TEST_F(AnimationPlayerTest, APathBelowNoObjectWarnsOnceWhenTheClipIsFirstPlayed)
{
    Clip("Lost", R"({"type": "AnimationClip", "curves": [
        {"path": "Frame/Glass", "property": "opacity", "keys": [[0, 0], [1, 1]]},
        {"path": "Frame/Glass", "property": "localScale", "keys": [[0, 1], [1, 2]]},
        {"property": "localPosition.x", "keys": [[0, 0], [1, 8]]}]})");
    player->clips.push_back(library->Load<AnimationClip>("anim/Lost"));
    LogCapture log;
    player->Play("Lost");
    Steps(4);
    // A second Play of the running clip keeps its time, 0.5 s, so x is still 4, and it must not
    // repeat the warning.
    player->Play("Lost");
    EXPECT_FLOAT_EQ(X(), 4.0f) << "the curves that find their object still play";
    // Two curves name the same absent path, yet they share one line that carries their count.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(
        log.Lines()[0].text,
        R"(AnimationPlayer on "Door": clip "Lost" animates "Frame/Glass", which is not below "Door"; 2 curves do nothing)");
}

} // namespace
