/*
 * Runs an Animator as a small state machine: activating its object enters a default state,
 * stepping advances it, and Play or a finished state's "next" moves it on. MakeRig builds the
 * three-state rig used by most tests, and the results are read through CurrentStateInfo and the
 * rig's position. Open and Close drive x while Idle drives y, so the axis tells which state wrote
 * last. Times are mostly checked as normalizedTime, the time divided by the clip's length, at 1/8
 * s per frame.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "tests/animation/AnimationTestKit.h"

using namespace spy;

namespace {

/// Clips over the rig's position: "Open" moves x 0 → 8 over 1 s, "Idle" (looping in its state)
/// moves y 0 → 8 over 1 s, "Close" moves x 8 → 0 over 0.5 s.
struct AnimatorTest : spytest::AnimationWorld {
    AnimationClip* open = nullptr;
    AnimationClip* idle = nullptr;
    // Starts at x = 8 where Open starts at 0, so the first pose alone tells which of the two was
    // entered.
    AnimationClip* close = nullptr;

    void SetUp() override
    {
        spytest::AnimationWorld::SetUp();
        open =
            Clip("Open",
                 R"({"type": "AnimationClip", "curves": [{"property": "localPosition.x", "keys": [[0, 0], [1, 8]]}]})");
        idle =
            Clip("Idle",
                 R"({"type": "AnimationClip", "curves": [{"property": "localPosition.y", "keys": [[0, 0], [1, 8]]}]})");
        close = Clip(
            "Close",
            R"({"type": "AnimationClip", "curves": [{"property": "localPosition.x", "keys": [[0, 8], [0.5, 0]]}]})");
    }

    /// An enabled animator with the three states; Open goes on to Idle.
    Animator& MakeRig(const std::string& defaultState = "", const std::string& name = "Rig")
    {
        SceneObject* rig = SceneObject::Create(name);
        // The object stays inactive until the states are filled in, because the animator enters
        // its default state as soon as it becomes active and would otherwise look for it in an
        // empty list.
        rig->SetActive(false);
        auto* animator = rig->AddComponent<Animator>();
        // The values are name, clip, speed, loop and next. An empty next means that there is no
        // state to go on to.
        animator->states = {
            AnimatorState{"Open", open, 1.0f, false, "Idle"},
            AnimatorState{"Idle", idle, 1.0f, true, ""},
            AnimatorState{"Close", close, 1.0f, false, ""},
        };
        animator->defaultState = defaultState;
        // Enters the default state right here, so callers can read the state and the pose without
        // a step.
        rig->SetActive(true);
        return *animator;
    }

    static Vec3 Position(const Animator& a) { return a.Owner().LocalPosition(); }
};

TEST_F(AnimatorTest, EnablingEntersTheDefaultStateAtOnce)
{
    struct Row {
        const char* defaultState;
        const char* entered;
        // Null where no warning is expected.
        const char* warning;
    } rows[] = {
        {"", "Open", nullptr},
        {"Close", "Close", nullptr},
        {"Nope", "Open", R"(Animator on "Rig 2": no state "Nope" to start in; using "Open")"},
    };
    // Numbers the rigs in row order. The third row's expected warning spells out "Rig 2", so
    // moving or inserting rows changes the name it has to contain.
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.defaultState);
        // Opened before MakeRig, because the warning is logged while the rig is being activated.
        LogCapture log;
        Animator& a = MakeRig(r.defaultState, "Rig " + std::to_string(n++));
        EXPECT_EQ(a.CurrentStateInfo().name, r.entered);
        EXPECT_FLOAT_EQ(a.CurrentStateInfo().normalizedTime, 0.0f);
        EXPECT_EQ(Position(a).x, std::string(r.entered) == "Close" ? 8.0f : 0.0f) << "the first pose is applied";
        EXPECT_EQ(log.Lines().size(), r.warning ? 1u : 0u);
        if (r.warning) {
            EXPECT_EQ(log.Count(LogLevel::Warning, r.warning), 1u);
        }
    }
}

TEST_F(AnimatorTest, PlayByNameOrByHashStartsOtherStatesAndContinuesTheCurrentOne)
{
    // Pins the exact value, so a changed hash function fails here even if it still tells names
    // apart. The hash is a signed int, and this value has its top bit set, hence the cast.
    EXPECT_EQ(Animator::StateHash("a"), static_cast<int>(0xE40C292Cu)) << "FNV-1a, stable across builds";
    EXPECT_NE(Animator::StateHash("Open"), Animator::StateHash("Close"));

    Animator& a = MakeRig();
    Steps(2);
    EXPECT_FLOAT_EQ(a.CurrentStateInfo().normalizedTime, 0.25f);
    // Leaving the time out is not the same as passing 0: without it the current state runs on,
    // while an explicit 0 restarts it.
    ASSERT_TRUE(a.Play("Open"));
    EXPECT_FLOAT_EQ(a.CurrentStateInfo().normalizedTime, 0.25f) << "the current state continues";
    ASSERT_TRUE(a.Play("Open", 0.0f));
    EXPECT_FLOAT_EQ(a.CurrentStateInfo().normalizedTime, 0.0f) << "0 restarts it";
    ASSERT_TRUE(a.Play("Open", 0.5f));
    // Half of the 1 s clip, 0.5 × 8 = 4, applied by Play itself without a step.
    EXPECT_FLOAT_EQ(Position(a).x, 4.0f);

    ASSERT_TRUE(a.Play(Animator::StateHash("Close")));
    Animator::StateInfo info = a.CurrentStateInfo();
    EXPECT_EQ(info.name, "Close");
    EXPECT_EQ(info.hash, Animator::StateHash("Close"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.0f) << "another state starts from its beginning";
    EXPECT_FLOAT_EQ(Position(a).x, 8.0f);

    // The rig names no default state, so the default is the first in the list, Open.
    ASSERT_TRUE(a.Play(0));
    EXPECT_EQ(a.CurrentStateInfo().name, "Open") << "hash 0 is the default state";

    LogCapture log;
    // A failed Play, by name or by hash, returns false, leaves the current state alone and logs
    // its own warning.
    EXPECT_FALSE(a.Play("Nope"));
    EXPECT_FALSE(a.Play(12345));
    EXPECT_EQ(a.CurrentStateInfo().name, "Open");
    EXPECT_EQ(log.Count(LogLevel::Warning, R"(Animator on "Rig": no state "Nope")"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning, R"(Animator on "Rig": no state with hash 12345)"), 1u);
}

TEST_F(AnimatorTest, AnEndingStateWritesItsLastFrameAndGoesToNextWithTheTimeLeftOver)
{
    Animator& a = MakeRig();
    a.states[0].speed = 3.0f; // 0.375 of Open per frame
    Steps(2);
    EXPECT_EQ(a.CurrentStateInfo().name, "Open");
    Steps(1); // Open reaches 1.125: it ends 1/24 s into the frame
    Animator::StateInfo info = a.CurrentStateInfo();
    EXPECT_EQ(info.name, "Idle");
    // Three frames at speed 3 reach 1.125, which is 0.125 s of clip time past the end. Divided by
    // the speed, that is 1/24 s of the frame left over, and Idle spends it at its own speed of 1.
    EXPECT_NEAR(info.normalizedTime, 1.0f / 24.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Position(a).x, 8.0f) << "Open's final pose, which Idle does not touch";
    EXPECT_NEAR(Position(a).y, 8.0f / 24.0f, 1e-4f);
    // Eight frames are one full loop of Idle. normalizedTime does not wrap: it goes from 1/24 to 1
    // + 1/24, the whole part being the loops completed.
    Steps(8);
    EXPECT_EQ(a.CurrentStateInfo().name, "Idle") << "a looping state does not end";
    EXPECT_NEAR(a.CurrentStateInfo().normalizedTime, 1.0f + 1.0f / 24.0f, 1e-5f) << "loops count in whole numbers";
}

TEST_F(AnimatorTest, AStateWithoutNextHoldsItsLastFrame)
{
    Animator& a = MakeRig("Close");
    // 1.25 s against a clip of 0.5 s: normalizedTime is held at 1, because Close neither loops nor
    // has a next state.
    Steps(10);
    Animator::StateInfo info = a.CurrentStateInfo();
    EXPECT_EQ(info.name, "Close");
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_FLOAT_EQ(info.normalizedTime, 1.0f);
    EXPECT_FLOAT_EQ(Position(a).x, 0.0f);
}

TEST_F(AnimatorTest, CurrentStateInfoHasOneLayerAndWarnsOnceForOthers)
{
    Animator& a = MakeRig();
    Steps(2);
    LogCapture log;
    Animator::StateInfo layer0 = a.CurrentStateInfo(0);
    Animator::StateInfo layer3 = a.CurrentStateInfo(3);
    // Repeats the same wrong layer on purpose; the log must still hold a single line. The read of
    // layer 0 adds none either.
    a.CurrentStateInfo(3);
    EXPECT_EQ(layer3.name, layer0.name);
    EXPECT_EQ(layer3.hash, layer0.hash);
    EXPECT_FLOAT_EQ(layer3.length, 1.0f);
    EXPECT_FLOAT_EQ(layer3.normalizedTime, layer0.normalizedTime);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning, R"(Animator on "Rig" has one layer; layer 3 reads layer 0)"), 1u);
}

TEST_F(AnimatorTest, ADisabledAnimatorDoesNotAdvanceAndContinuesWhenEnabled)
{
    Animator& a = MakeRig();
    Steps(2);
    a.SetEnabled(false);
    // Running on would have added 0.5 to normalizedTime. After enabling, one frame takes it from
    // 0.25 to 0.375, so the pause leaves no trace.
    Steps(4);
    EXPECT_FLOAT_EQ(a.CurrentStateInfo().normalizedTime, 0.25f);
    EXPECT_FLOAT_EQ(Position(a).x, 2.0f);
    a.SetEnabled(true);
    EXPECT_EQ(a.CurrentStateInfo().name, "Open") << "enabling again continues the current state";
    Steps(1);
    EXPECT_FLOAT_EQ(a.CurrentStateInfo().normalizedTime, 0.375f);
}

TEST_F(AnimatorTest, AnObjectActivatedAgainStartsItsDefaultStateFromTheBeginning)
{
    struct Row {
        const char* name;
        // When true, the animator is switched off while its object is inactive and on again after
        // the activation. The restart must then wait for SetEnabled instead of being lost, unlike
        // a plain disable and enable, which continues the state.
        bool disableWhileInactive;
    } rows[] = {{"the animator stays enabled", false}, {"the animator is enabled after the activation", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Animator& a = MakeRig("", std::string("Rig ") + row.name);
        Steps(10); // Open ended after 8 steps; Idle has run for 2
        ASSERT_EQ(a.CurrentStateInfo().name, "Idle");
        a.Owner().SetActive(false);
        if (row.disableWhileInactive) a.SetEnabled(false);
        Steps(2);
        EXPECT_EQ(a.CurrentStateInfo().name, "Idle") << "an inactive object's animator holds where it was";
        a.Owner().SetActive(true);
        if (row.disableWhileInactive) a.SetEnabled(true);
        // Checked after both calls, since in the second row the animator is still disabled when
        // the object becomes active.
        EXPECT_EQ(a.CurrentStateInfo().name, "Open");
        EXPECT_FLOAT_EQ(a.CurrentStateInfo().normalizedTime, 0.0f);
        EXPECT_FLOAT_EQ(Position(a).x, 0.0f) << "the first pose shows at once";
        Steps(1);
        EXPECT_FLOAT_EQ(a.CurrentStateInfo().normalizedTime, 0.125f);
    }
}

TEST_F(AnimatorTest, StatesComeFromContentAndPlayIsABoundOperation)
{
    // Leaves out "speed" and "loop" in places to check their defaults of 1 and false. "Gone" names
    // no state, which gives a warning but does not fail the load.
    content.Write("scenes/Level.json", R"({"objects": [{"name": "Chest", "components": [{"type": "Animator",
        "defaultState": "Idle",
        "states": [{"name": "Open", "clip": "anim/Open", "speed": 2, "next": "Gone"},
                   {"name": "Idle", "clip": "anim/Idle", "loop": true}]}]}]})");
    LogCapture log;
    ASSERT_TRUE(world->LoadSceneNow("Level"));
    auto* a = world->FindObject("Chest")->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->states.size(), 2u);
    EXPECT_FLOAT_EQ(a->states[0].speed, 2.0f);
    EXPECT_FALSE(a->states[0].loop);
    EXPECT_FLOAT_EQ(a->states[1].speed, 1.0f);
    // The same pointer as the clip loaded in SetUp: the scene's reference resolves to the loaded
    // asset, not to a second copy.
    EXPECT_EQ(a->states[1].clip.Get(), idle);
    EXPECT_EQ(a->CurrentStateInfo().name, "Idle");
    EXPECT_EQ(
        log.Count(
            LogLevel::Warning,
            R"(Animator on "Chest": state "Open" goes to "Gone", which is not one of its states; it stays on its last frame)"),
        1u);

    // Looks Play up by name in the type's operations and calls it through an OpArg, with no direct
    // call to the method.
    const OperationInfo* play = Animator::StaticType().FindOperation("Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->arg, ArgKind::String);
    play->invoke(a, OpArg(std::string("Open")));
    EXPECT_EQ(a->CurrentStateInfo().name, "Open");
    Steps(4); // Open ends after 0.5 s and, with no such next state, holds
    EXPECT_EQ(a->CurrentStateInfo().name, "Open");
    EXPECT_FLOAT_EQ(a->CurrentStateInfo().normalizedTime, 1.0f);
    // Still just the warning from loading; reaching the end of Open with its unknown next state
    // adds no other.
    EXPECT_EQ(log.Lines().size(), 1u);
}

} // namespace
