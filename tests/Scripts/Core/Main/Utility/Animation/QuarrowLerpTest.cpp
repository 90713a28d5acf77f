/*
 * Runs two timed effects on scene objects and checks their progress, the event they raise at the
 * end and what they hide. A helper builds a scene with a probe and an effect below a parent, and
 * the fixture starts it with a chosen frame time. The tests step frames and follow one sequence:
 * progress climbs from 0 towards 1, a pause of 0.3 s follows, then AfterDone pokes the probe and
 * an object is hidden. The expected values depend on exact frame counts, so changing a frame time
 * means working them out again.
 */
#include <gtest/gtest.h>

#include "game/Scripts/Core/Main/Utility/Animation/BGScaleLerp.h"
#include "game/Scripts/Core/Main/Utility/Animation/QuarrowLerp.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;
using Scripts::Core::Main::Utility::Animation::BGScaleLerp;
using Scripts::Core::Main::Utility::Animation::QuarrowLerp;
using spy::Vec3;

namespace {

/// "Found" (a findable object) with the effect "Effect" below it, whose AfterDone pokes "Probe".
json LerpScene(const std::string& type, json fields, json effect = json::object())
{
    json lerp = {{"type", type}, {"AfterDone", {{{"object", "Probe"}, {"component", "Probe"}, {"operation", "Poke"}}}}};
    // The two overrides go to different places: fields replaces values of the effect component,
    // while effect, merged further down, changes the object that carries it, such as its scale.
    lerp.update(fields);
    json child = {{"name", "Effect"}, {"components", json::array({lerp})}};
    child.update(effect);
    return {{"objects",
             {{{"name", "Probe"}, {"components", json::array({{{"type", "Probe"}}})}},
              {{"name", "Found"}, {"children", json::array({child})}}}}};
}

struct Lerp : ::testing::Test {
    std::unique_ptr<spytest::SceneWorld> world;
    spytest::SceneWorld& Start(json scene, float dt = 1.0f / 60.0f)
    {
        // Destroys the old world before the new one is built. Assignment alone would construct the
        // new world first, and two would exist for a moment. References taken from an earlier
        // Start are invalid from here on.
        world.reset();
        world = std::make_unique<spytest::SceneWorld>(dt);
        world->Start(scene);
        return *world;
    }
    std::size_t Pokes() { return world->Get<spytest::Probe>("Probe")->calls.size(); }
    spy::SceneObject* Effect() { return world->Find("Found/Effect"); }
};

} // namespace

TEST_F(Lerp, ProgressClimbsEachFrameThenAfterAPauseRaisesAfterDoneAndHidesTheParent)
{
    spytest::SceneWorld& scene = Start(LerpScene("QuarrowLerp", json::object()));
    auto* lerp = scene.Get<QuarrowLerp>("Found/Effect");
    // Starting at -1 makes the first step, from -1 to 0, exactly 1, which is why the loop expects
    // a different difference in frame 0. It also keeps a first progress of 0 from looking like a
    // standstill.
    float last = -1.0f;
    int frames = 0;
    // Summed frame times may fall a hair short of the duration, which gives one more step.
    for (; frames < 70; ++frames) {
        scene.Frames(1);
        if (lerp->currentTime == last) break;
        EXPECT_NEAR(lerp->currentTime - last, frames == 0 ? 1.0f : 1.0f / 60.0f, 1e-4f) << frames;
        last = lerp->currentTime;
    }
    // At 60 frames a second the values run from 0 to 59/60, which takes 60 frames, and the next
    // one finds no change and leaves the loop. The limit of 70 only keeps a progress that goes on
    // climbing from looping forever.
    EXPECT_GE(frames, 60);
    EXPECT_GE(last, 59.0f / 60.0f - 1e-5f);
    EXPECT_LT(last, 1.0f) << "it ends a little below 1";
    EXPECT_EQ(Pokes(), 0u);

    // The pause began in the frame the progress stopped.
    scene.Seconds(0.3f - 1.0f / 60.0f);
    EXPECT_EQ(Pokes(), 0u);
    EXPECT_TRUE(scene.Find("Found")->IsActiveSelf());
    // The pause of 0.3 s is 18 frames of 1/60 s. Seventeen have passed without a poke, and this is
    // the last.
    scene.Frames(1);
    EXPECT_EQ(Pokes(), 1u) << "0.3 s after the progress ended";
    EXPECT_FALSE(scene.Find("Found")->IsActiveSelf());
    EXPECT_TRUE(Effect()->IsActiveSelf());
    EXPECT_LT(lerp->currentTime, 1.0f) << "the routine does not set it to 1 at the end";
    // Half a second more shows that the event is not raised a second time.
    scene.Frames(30);
    EXPECT_EQ(Pokes(), 1u);
}

TEST_F(Lerp, TheHidingTakesTheOwnObjectWhenAskedOrWithoutAParent)
{
    struct Case {
        const char* what;
        json fields;
        bool parentHidden, ownHidden;
    } cases[] = {
        {"the parent by default", json::object(), true, false},
        {"the own object when HideHiddenObjAfterDone is off", {{"HideHiddenObjAfterDone", false}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spytest::SceneWorld& scene = Start(LerpScene("QuarrowLerp", c.fields), 0.1f);
        // One second of progress and 0.3 s of pause fit into 1.5 s, with a little room for an
        // extra step from rounding.
        scene.Seconds(1.5f);
        EXPECT_EQ(Pokes(), 1u);
        EXPECT_EQ(!scene.Find("Found")->IsActiveSelf(), c.parentHidden);
        // IsActiveSelf reads the object's own flag, so an effect below a hidden parent still
        // counts as not hidden itself.
        EXPECT_EQ(!Effect()->IsActiveSelf(), c.ownHidden);
    }

    spytest::SceneWorld& scene =
        Start({{"objects", {{{"name", "Alone"}, {"components", {{{"type", "QuarrowLerp"}}}}}}}}, 0.1f);
    scene.Seconds(1.5f);
    EXPECT_FALSE(scene.Find("Alone")->IsActiveSelf()) << "an object without a parent hides itself";
}

TEST_F(Lerp, WithoutPlayOnStartNothingRunsUntilStartAnimation)
{
    spytest::SceneWorld& scene = Start(LerpScene("QuarrowLerp", {{"PlayOnStart", false}, {"TimeDuration", 0.5}}), 0.1f);
    scene.Seconds(2.0f);
    auto* lerp = scene.Get<QuarrowLerp>("Found/Effect");
    EXPECT_EQ(lerp->currentTime, 0.0f);
    EXPECT_EQ(Pokes(), 0u);
    scene.Call("Found/Effect", "QuarrowLerp", "StartAnimation");
    // A duration of 0.5 s with frames of 0.1 s gives steps of 0.2. The call itself set progress 0,
    // so three frames bring it to 0.6.
    scene.Seconds(0.3f);
    EXPECT_NEAR(lerp->currentTime, 0.6f, 1e-5f) << "the call ran the first step at once";
    // Progress needs two more frames to end and the pause three, so six leave one to spare for
    // rounding.
    scene.Seconds(0.6f);
    EXPECT_EQ(Pokes(), 1u);
    EXPECT_FALSE(scene.Find("Found")->IsActiveSelf());
}

TEST_F(Lerp, ADurationOfZeroSkipsTheProgressButStillPausesAndHides)
{
    spytest::SceneWorld& scene = Start(LerpScene("QuarrowLerp", {{"TimeDuration", 0}}), 0.1f);
    scene.Frames(1);
    auto* lerp = scene.Get<QuarrowLerp>("Found/Effect");
    EXPECT_EQ(lerp->currentTime, 0.0f);
    // The first frame went straight into the pause, so it ends three frames of 0.1 s later, in the
    // fourth.
    scene.Frames(2);
    EXPECT_EQ(Pokes(), 0u);
    scene.Frames(1);
    EXPECT_EQ(Pokes(), 1u);
    EXPECT_FALSE(scene.Find("Found")->IsActiveSelf());
}

TEST_F(Lerp, TheCurveMapsProgressToTheAnimatedAmount)
{
    spytest::SceneWorld& scene = Start(
        LerpScene("QuarrowLerp", {{"PlayOnStart", false},
                                  {"AnimationCurve", {{"keys", {{0, 0, 0, 0}, {0.6, 1.2, 0, 0}, {1, 1, 0, 0}}}}}}));
    auto* lerp = scene.Get<QuarrowLerp>("Found/Effect");
    EXPECT_FLOAT_EQ(lerp->GetLerpValue(0.0f), 0.0f);
    // Amounts above 1 come through unclamped, which lets an effect overshoot its target.
    EXPECT_FLOAT_EQ(lerp->GetLerpValue(0.6f), 1.2f);
    EXPECT_FLOAT_EQ(lerp->GetLerpValue(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(lerp->GetLerpValue(2.0f), 1.0f) << "held after the last key";

    // Built without a scene, so it has the default curve and no loaded fields.
    QuarrowLerp plain;
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) EXPECT_NEAR(plain.GetLerpValue(t), t, 1e-6f) << "the default is linear";
}

TEST_F(Lerp, ABackgroundEffectHidesAtLoadAndGrowsToItsDesignedScaleWhenActivated)
{
    spytest::SceneWorld& scene = Start(LerpScene("BGScaleLerp", json::object(), {{"scale", {2, 2, 2}}}), 0.1f);
    scene.Frames(3);
    EXPECT_FALSE(Effect()->IsActiveSelf());
    EXPECT_EQ(Effect()->LocalScale(), Vec3(0.0f));
    auto* lerp = scene.Get<BGScaleLerp>("Found/Effect");
    // The designed scale of 2 was taken over as the target before the object was set to zero;
    // otherwise there would be nothing left to grow to.
    EXPECT_EQ(lerp->ToScale, Vec3(2.0f));

    Effect()->SetActive(true);
    scene.Frames(1);
    EXPECT_EQ(Effect()->LocalScale(), Vec3(0.0f));
    // The scale trails the progress by one frame. Six frames after activation it shows the 0.4
    // reached in the fifth, and 2 * 0.4 is 0.8; five frames later it shows 0.9, which gives 1.8.
    scene.Frames(5);
    EXPECT_NEAR(Effect()->LocalScale().x, 0.8f, 1e-5f) << "progress 0.4 at the end of the fifth frame's routines";
    scene.Frames(5);
    EXPECT_NEAR(Effect()->LocalScale().y, 1.8f, 1e-5f);
    scene.Seconds(0.5f);
    EXPECT_FALSE(scene.Find("Found")->IsActiveSelf());
    EXPECT_EQ(Pokes(), 1u);
}

TEST_F(Lerp, ScalesFollowTheCurveUnclampedAndCustomScalesAreKept)
{
    // Both rows are read at progress 0.5. The curve gives 1.2 there, times the designed scale 2 is
    // 2.4. The custom scales give 1 + (3 - 1) * 0.5 = 2, where the designed scale would have given
    // 1.
    struct Case {
        const char* what;
        json fields;
        float atPeak;
    } cases[] = {
        {"a curve peaking at 1.2 overshoots", {{"AnimationCurve", {{"keys", {{0, 0, 0, 0}, {0.5, 1.2, 0, 0}}}}}}, 2.4f},
        {"custom scales", {{"UseCustomScale", true}, {"FromScale", {1, 1, 1}}, {"ToScale", {3, 3, 3}}}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spytest::SceneWorld& scene = Start(LerpScene("BGScaleLerp", c.fields, {{"scale", {2, 2, 2}}}), 0.1f);
        scene.Frames(1);
        Effect()->SetActive(true);
        // Seven frames, not six, because the scale shows the progress of the frame before.
        scene.Frames(7);
        EXPECT_NEAR(Effect()->LocalScale().z, c.atPeak, 1e-5f) << "progress 0.5";
    }
}
