/*
 * Builds small scenes from JSON, drives their click, sprite, timer, blink and animation-event
 * components, and checks the outcome frame by frame. Components under test raise events that call
 * operations on a Probe object, and the Probe's call list is the record most expectations read.
 * Props owns the world: Start must come first, because the call list, the clock and the change
 * sampler all read through it. Time moves only when a test asks for frames or seconds, or through
 * the framework's own helpers, so timings are compared within one 0.05 s frame rather than
 * exactly.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Scripts/Core/Main/Utility/ClickedFunction/MultipleClickEvent.h"
#include "game/Scripts/Core/Main/Utility/ClickedFunction/ToggleSprite.h"
#include "tests/Scripts/FrameworkKit.h"

using nlohmann::json;
using Scripts::Core::Main::Utility::ClickedFunction::ToggleSprite;

namespace {

// Builds one entry of an event list, aimed at the Probe. A null argument means the "arg" key is
// left out altogether, so this helper cannot express a call that passes an explicit null.
json Poke(const char* operation, json arg = nullptr)
{
    json l = {{"object", "Probe"}, {"component", "Probe"}, {"operation", operation}};
    if (!arg.is_null()) l["arg"] = arg;
    return l;
}

// A one-call event whose number identifies it: when step 2 of a list fires, the Probe records
// "SetNumber 2".
json Numbered(int n) { return json::array({Poke("SetNumber", n)}); }

/// The probe, an orthographic camera at (0, 0, -10), and `objects` with a unit 2D box each.
json PropScene(std::vector<json> props)
{
    // The explicit json::array calls matter: nested braces alone can be read by the JSON library
    // as an object or lose a level of nesting.
    json objects = json::array(
        {{{"name", "Probe"}, {"components", json::array({{{"type", "Probe"}}})}},
         {{"name", "Main Camera"},
          {"position", {0, 0, -10}},
          {"components", json::array({{{"type", "Camera"}, {"orthographic", true}, {"orthographicSize", 5}}})}}});
    float x = -4.0f;
    for (json& p : props) {
        // The slot advances even for a prop that brings its own position, so the place depends on
        // the index alone: -4, -2, 0, 2, 4. Steps of 2 keep unit boxes apart, so a tap on one prop
        // does not land on its neighbour.
        if (!p.contains("position")) p["position"] = {x, 0, 0};
        x += 2.0f;
        // The collider goes after the components the test listed. It changes only this function's
        // copy of the props, because the vector is taken by value.
        p["components"].push_back({{"type", "BoxCollider2D"}});
        objects.push_back(p);
    }
    return {{"objects", objects}};
}

json Prop(const std::string& name, json components, json extra = json::object())
{
    // Keys in `extra` are merged at the top level and replace equal ones, so passing "components"
    // there would discard the list given. `extra` must be an object, which is why its default is
    // an empty object and not null.
    json o = {{"name", name}, {"components", std::move(components)}};
    o.update(extra);
    return o;
}

struct Props {
    std::unique_ptr<spytest::SceneWorld> world;
    // Builds a fresh world and runs its first frame, so start-up work is done before the test
    // acts. The returned reference is valid until the next Start or until this Props is destroyed.
    spytest::SceneWorld& Start(std::vector<json> props, float dt = 0.05f,
                               std::function<void(spytest::SceneWorld&)> files = nullptr)
    {
        // Destroys the old world before the new one is constructed; the assignment alone would
        // have both alive for a moment.
        world.reset();
        world = std::make_unique<spytest::SceneWorld>(dt);
        // Files are registered before the scene starts, because its components name pictures and
        // clips by path.
        if (files) files(*world);
        world->Start(PropScene(std::move(props)));
        world->Frames(1);
        return *world;
    }
    // Hands out the live list, not a copy, so tests can clear it between steps.
    std::vector<std::string>& Calls() { return world->Get<spytest::Probe>("Probe")->calls; }
    double Now() { return world->World().Time().Time(); }
    /// The game times at which `state()` changed over `seconds`, with the state it changed to.
    std::vector<std::pair<double, bool>> Changes(float seconds, const std::function<bool()>& state)
    {
        // The state on entry is the baseline and is not reported. Sampling happens once after each
        // frame, so a change that is undone within the same frame goes unseen, and the time noted
        // is the clock after that frame.
        std::vector<std::pair<double, bool>> out;
        bool last = state();
        const double end = Now() + seconds;
        while (Now() < end) {
            world->Frames(1);
            if (bool now = state(); now != last) out.emplace_back(Now(), now);
            last = state();
        }
        return out;
    }
};

void ExpectChanges(const std::vector<std::pair<double, bool>>& actual,
                   const std::vector<std::pair<double, bool>>& expected, double frame)
{
    // Stops here on a length mismatch, since the loop indexes both lists by the same i. It leaves
    // only this helper; the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].second, expected[i].second);
        // A wait ends in the first frame at which its time has been reached.
        EXPECT_GE(actual[i].first, expected[i].first - 1e-4);
        // With 1.5 expected and a frame of 0.05, times from 1.4999 up to but not including 1.5501
        // pass.
        EXPECT_LT(actual[i].first, expected[i].first + frame + 1e-4);
    }
}

} // namespace

TEST(ClickReactions, APressRaisesTheClickEventAndSuccessivePressesStepThroughTheList)
{
    Props p;
    spytest::SceneWorld& scene =
        p.Start({Prop("Bell", json::array({{{"type", "ClickEvent"}, {"OnClickEvent", Numbered(7)}}})),
                 Prop("Looping", json::array({{{"type", "MultipleClickEvent"},
                                               {"OnClickEventList", {Numbered(1), Numbered(2), Numbered(3)}}}})),
                 Prop("Once", json::array({{{"type", "MultipleClickEvent"},
                                            {"EnableClickLoop", false},
                                            {"OnClickEventList", {Numbered(1), Numbered(2), Numbered(3)}}}})),
                 Prop("Empty", json::array({{{"type", "MultipleClickEvent"}}}))});
    spytest::framework::Tap(scene, "Bell");
    spytest::framework::Tap(scene, "Bell");
    EXPECT_EQ(p.Calls(), (std::vector<std::string>{"SetNumber 7", "SetNumber 7"}));

    // Five taps on three entries: the looping list wraps to 1 and 2, the one without the loop
    // falls silent after 3, and a component given no list does nothing.
    struct Case {
        const char* object;
        std::vector<std::string> calls;
    } cases[] = {
        {"Looping", {"SetNumber 1", "SetNumber 2", "SetNumber 3", "SetNumber 1", "SetNumber 2"}},
        {"Once", {"SetNumber 1", "SetNumber 2", "SetNumber 3"}},
        {"Empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // Every case shares one scene and one Probe, so the calls of the previous object are
        // dropped first.
        p.Calls().clear();
        for (int i = 0; i < 5; ++i) spytest::framework::Tap(scene, c.object);
        EXPECT_EQ(p.Calls(), c.calls);
    }

    SCOPED_TRACE("ResetCount starts the quiet list again");
    p.Calls().clear();
    // "Once" was exhausted by the five taps above. After the reset, a tap yields 1 and a direct
    // Click yields 2, showing that both advance the same position.
    scene.Call("Once", "MultipleClickEvent", "ResetCount");
    spytest::framework::Tap(scene, "Once");
    scene.Call("Once", "MultipleClickEvent", "Click");
    EXPECT_EQ(p.Calls(), (std::vector<std::string>{"SetNumber 1", "SetNumber 2"}));
}

TEST(ClickReactions, AnEventThatClicksItsOwnListAgainIsIgnoredWithAWarning)
{
    // Declared ahead of the scene so that it exists before anything can log, and is destroyed
    // after the scene.
    spy::LogCapture log;
    Props p;
    // The first entry records 1 and then clicks the list that is still raising it. Two taps must
    // give exactly 1 and 2: the nested Click neither raises another entry nor uses up a step.
    json again = json::array(
        {Poke("SetNumber", 1), {{"object", "Echo"}, {"component", "MultipleClickEvent"}, {"operation", "Click"}}});
    spytest::SceneWorld& scene = p.Start(
        {Prop("Echo", json::array({{{"type", "MultipleClickEvent"}, {"OnClickEventList", {again, Numbered(2)}}}}))});
    spytest::framework::Tap(scene, "Echo");
    spytest::framework::Tap(scene, "Echo");
    EXPECT_EQ(p.Calls(), (std::vector<std::string>{"SetNumber 1", "SetNumber 2"}));
    EXPECT_EQ(log.Count(spy::LogLevel::Warning,
                        "MultipleClickEvent on \"Echo\": Click from one of its own events is ignored"),
              1u);
}

TEST(ClickReactions, ToggleSpriteStepsThroughItsPicturesAndStaysOnTheLastWithoutTheLoop)
{
    auto pictures = [](spytest::SceneWorld& s) {
        for (const char* n : {"A", "B", "C"}) s.File(std::string("pictures/") + n + ".json", {{"type", "Sprite"}});
    };
    // The renderer starts on A, the first picture in its list, so the first toggle is expected to
    // show B.
    auto toggler = [](const char* name, bool loop) {
        return Prop(name, json::array({{{"type", "SpriteRenderer"}, {"sprite", "pictures/A"}},
                                       {{"type", "ToggleSprite"},
                                        {"LoopSprite", loop},
                                        {"SpriteList", {"pictures/A", "pictures/B", "pictures/C"}}}}));
    };
    Props p;
    spytest::SceneWorld& scene = p.Start(
        {toggler("Plain", false), toggler("Loop", true),
         Prop("Elsewhere",
              json::array({{{"type", "ToggleSprite"}, {"targetSprite", "Plain"}, {"SpriteList", {"pictures/C"}}}})),
         Prop("Bare", json::array({{{"type", "ToggleSprite"}, {"SpriteList", {"pictures/A"}}}})),
         Prop("NoPictures",
              json::array({{{"type", "SpriteRenderer"}, {"sprite", "pictures/B"}}, {{"type", "ToggleSprite"}}}))},
        0.05f, pictures);
    // Follows the renderer and its sprite without checks, so it suits only objects that have both;
    // "Elsewhere" and "Bare" have no renderer.
    auto shown = [&](const char* object) { return scene.Get<spy::SpriteRenderer>(object)->sprite->Path(); };
    struct Case {
        const char* object;
        std::vector<std::string> shown;
    } cases[] = {
        {"Plain", {"pictures/B", "pictures/C", "pictures/C", "pictures/C"}},
        {"Loop", {"pictures/B", "pictures/C", "pictures/A", "pictures/B"}},
        {"NoPictures", {"pictures/B", "pictures/B"}},
    };
    // Each object is toggled once per expected entry. Without the loop the run is B, C, C, C; with
    // it B, C, A, B; with no list the renderer keeps its B.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        for (const std::string& expected : c.shown) {
            scene.Call(c.object, "ToggleSprite", "ToggleNextSprite");
            EXPECT_EQ(shown(c.object), expected);
        }
    }
    // "Elsewhere" has no renderer and works on Plain's through targetSprite. Plain's own four
    // toggles above have already left it on C.
    scene.Call("Elsewhere", "ToggleSprite", "ToggleNextSprite");
    EXPECT_EQ(shown("Plain"), "pictures/C") << "a list of one keeps showing its only picture";
    scene.Call("Bare", "ToggleSprite", "ToggleNextSprite"); // no renderer anywhere: nothing
    EXPECT_EQ(scene.Get<ToggleSprite>("Bare")->targetSprite.Get(), nullptr);
}

TEST(ClickReactions, TimersRaiseTheirEventDurationSecondsAfterEachStart)
{
    Props p;
    // Each timer says its own name, so the shared call list can later be split by timer. `fields`
    // overrides or extends the component's defaults.
    auto timer = [](const char* name, json fields) {
        json c = {{"type", "CoroutineFunction"}, {"CoroutineEvent", json::array({Poke("Say", name)})}};
        c.update(fields);
        return Prop(name, json::array({c}));
    };
    spytest::SceneWorld& scene =
        p.Start({timer("Once", json::object()), timer("OnStart", {{"PlayCoroutineOnStart", true}, {"Duration", 0.5}}),
                 timer("Loop", {{"LoopCoroutine", true}, {"Duration", 0.75}})});
    // Taken after the first frame, this is the zero for all the expected times below.
    const double start = p.Now();
    std::vector<std::pair<double, std::string>> events;
    // Steps frame by frame and stamps every call added during a frame with the clock after it. The
    // 1e-6 margin keeps rounding in the summed clock from adding an extra frame.
    auto run = [&](float seconds) {
        const double end = p.Now() + seconds;
        while (p.Now() < end - 1e-6) {
            std::size_t before = p.Calls().size();
            scene.Frames(1);
            for (std::size_t i = before; i < p.Calls().size(); ++i) events.emplace_back(p.Now(), p.Calls()[i]);
        }
    };
    scene.Call("Once", "CoroutineFunction", "StartCountdown");
    run(0.5f);
    // The first countdown is still running here. The second neither cancels nor restarts it, hence
    // events at both 2.0 and 2.5.
    scene.Call("Once", "CoroutineFunction", "StartCountdown");
    scene.Call("Loop", "CoroutineFunction", "StartCountdown");
    // Brings the total to 3.4 s. Loop fires at 0.5 + 0.75 = 1.25, then 2.0 and 2.75; its next
    // turn, at 3.5, falls just outside.
    run(2.9f);
    auto times = [&](const std::string& who) {
        std::vector<double> out;
        for (const auto& [t, call] : events)
            if (call == "Say " + who) out.push_back(t - start);
        return out;
    };
    auto expectTimes = [](const std::vector<double>& actual, const std::vector<double>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_GE(actual[i], expected[i] - 1e-4) << i;
            EXPECT_LT(actual[i], expected[i] + 0.05 + 1e-4) << i;
        }
    };
    {
        SCOPED_TRACE("two countdowns half a second apart: two events, each 2 s after its call");
        expectTimes(times("Once"), {2.0, 2.5});
    }
    {
        SCOPED_TRACE("started on start, once");
        expectTimes(times("OnStart"), {0.5});
    }
    {
        SCOPED_TRACE("looping from its call at 0.5 s");
        expectTimes(times("Loop"), {1.25, 2.0, 2.75});
    }

    // Deactivating the object stops its timers.
    scene.Call("Once", "CoroutineFunction", "StartCountdown");
    // Both objects have something pending at 3.4 s: Loop is due at 3.5, and the countdown just
    // started on Once at 5.4.
    scene.Find("Loop")->SetActive(false);
    scene.Find("Once")->SetActive(false);
    events.clear();
    // Runs on to 6.4 s, past both due times, so an empty list means the timers were stopped and
    // not merely late.
    run(3.0f);
    EXPECT_TRUE(events.empty());
}

TEST(ClickReactions, TheEyeBlinksForBlinkOffDurationEveryBlinkOnDurationAndOnceWithoutTheLoop)
{
    // The eyelids are a child of the blinking object, reached by the path "name/Eyelids". Shown
    // eyelids mean closed eyes, so `true` in the expected changes is the start of a blink.
    auto eye = [](const char* name, json fields, bool eyelidsShown) {
        json c = {{"type", "BlinkEyeFunction"}, {"TargetBlinkEyeObject", std::string(name) + "/Eyelids"}};
        c.update(fields);
        return Prop(name, json::array({c}),
                    {{"children", json::array({{{"name", "Eyelids"}, {"active", eyelidsShown}}})}});
    };
    struct Case {
        const char* what;
        json fields;
        bool eyelidsShown;
        // By default the eyelids show after 1.5 s and hide 0.2 s later, a cycle of 1.7 s: 1.5,
        // 1.7, 3.2, 3.4, 4.9. The hide at 5.1 lies beyond the 5 s watched. Eyelids already shown
        // make no change at 1.5, so only 1.7 is reported.
        std::vector<std::pair<double, bool>> changes;
    } cases[] = {
        {"defaults", json::object(), false, {{1.5, true}, {1.7, false}, {3.2, true}, {3.4, false}, {4.9, true}}},
        {"once", {{"LoopBlinkEye", false}}, false, {{1.5, true}, {1.7, false}}},
        {"eyelids the content left shown stay until the first blink ends",
         {{"LoopBlinkEye", false}},
         true,
         {{1.7, false}}},
        {"not on start", {{"BlinkOnStart", false}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Props p;
        spytest::SceneWorld& scene = p.Start({eye("Cat", c.fields, c.eyelidsShown)});
        // The routine started in the first frame, which has run.
        const double started = p.Now();
        auto changes = p.Changes(5.0f, [&] { return scene.Find("Cat/Eyelids")->IsActiveSelf(); });
        // Converts clock times to seconds since the routine started, the base the table uses.
        for (auto& [t, shown] : changes) t -= started;
        ExpectChanges(changes, c.changes, 0.05);
    }

    SCOPED_TRACE("a deactivated blinker does not start again by itself");
    Props p;
    spytest::SceneWorld& scene = p.Start({eye("Cat", json::object(), false)});
    scene.Find("Cat")->SetActive(false);
    scene.Frames(1);
    scene.Find("Cat")->SetActive(true);
    // Four seconds is well past the 1.5 s a default blinker needs, so a routine that restarted or
    // resumed would be noticed.
    EXPECT_TRUE(p.Changes(4.0f, [&] { return scene.Find("Cat/Eyelids")->IsActiveSelf(); }).empty());
}

TEST(ClickReactions, ABlinkerSwitchedOffMidBlinkHasItsEyesOpenWhenShownAgain)
{
    Props p;
    spytest::SceneWorld& scene =
        p.Start({Prop("Cat", json::array({{{"type", "BlinkEyeFunction"}, {"TargetBlinkEyeObject", "Cat/Eyelids"}}}),
                      {{"children", json::array({{{"name", "Eyelids"}, {"active", false}}})}})});
    // 1.6 s falls between the show at 1.5 and the hide at 1.7, so the object is switched off with
    // its eyelids shown. The assertion below guards that, as otherwise finding them hidden later
    // would prove nothing.
    scene.Seconds(1.6f);
    ASSERT_TRUE(scene.Find("Cat/Eyelids")->IsActiveSelf()) << "mid-blink";
    scene.Find("Cat")->SetActive(false);
    scene.Frames(1);
    scene.Find("Cat")->SetActive(true);
    // Checked with no frame in between: the eyelids must already be hidden once the object is
    // active again, as the interrupted routine will not reach its own hide step.
    EXPECT_FALSE(scene.Find("Cat/Eyelids")->IsActiveSelf());
    EXPECT_TRUE(p.Changes(4.0f, [&] { return scene.Find("Cat/Eyelids")->IsActiveSelf(); }).empty())
        << "and it does not blink again by itself";
}

TEST(ClickReactions, ClipEventsReachTheContentsEventsAndTheSmallOperations)
{
    // A shake whose end calls StartAfterAnimationEvent, whose event destroys the lid, hides the
    // tag, stops the animator and writes a line.
    auto files = [](spytest::SceneWorld& s) {
        s.File(
            "anim/Shake.json",
            {{"type", "AnimationClip"},
             {"length", 0.5},
             {"curves", {{{"property", "localPosition.x"}, {"keys", {{0, 0}, {0.25, 0.2}, {0.5, 0}}}}}},
             {"events",
              {{{"time", 0.5}, {"component", "AfterAnimationFunction"}, {"operation", "StartAfterAnimationEvent"}}}}});
    };
    // Poke stands last, so its record shows that the list ran to its end even though an earlier
    // call disables the animator whose clip raised it.
    json after = json::array({
        {{"object", "Chest"}, {"component", "DestroyTarget"}, {"operation", "DestroyTargetObject"}},
        {{"object", "Chest"}, {"component", "ClickableFunction"}, {"operation", "ToggleVisible"}, {"arg", "Tag"}},
        {{"object", "Chest"}, {"component", "ClickableFunction"}, {"operation", "DisableAnimator"}},
        {{"object", "Chest"}, {"component", "ClickableFunction"}, {"operation", "DebugText"}, {"arg", "opened"}},
        Poke("Poke"),
    });
    spy::LogCapture log;
    Props p;
    // Idle uses the same clip at speed 0, so it does not advance to the event at 0.5 s. The tap
    // sets off the chain: ClickEvent plays Shake, the clip's event calls AfterAnimationFunction,
    // and that raises the `after` list.
    spytest::SceneWorld& scene = p.Start(
        {Prop("Chest",
              json::array(
                  {{{"type", "Animator"},
                    {"states",
                     {{{"name", "Idle"}, {"clip", "anim/Shake"}, {"speed", 0}},
                      {{"name", "Shake"}, {"clip", "anim/Shake"}}}}},
                   {{"type", "ClickEvent"},
                    {"OnClickEvent",
                     {{{"object", "Chest"}, {"component", "Animator"}, {"operation", "Play"}, {"arg", "Shake"}}}}},
                   {{"type", "AfterAnimationFunction"}, {"AfterAnimationEvent", after}},
                   {{"type", "ClickableFunction"}},
                   {{"type", "DestroyTarget"}, {"Target", "Chest/Lid"}}}),
              {{"children", json::array({{{"name", "Lid"}}})}}),
         Prop("Tag", json::array())},
        0.05f, files);
    spytest::framework::Tap(scene, "Chest");
    EXPECT_TRUE(p.Calls().empty());
    // 0.3 s is short of the clip's event at 0.5 s, so the lid is still there; the second 0.3 s
    // carries the clip past it.
    scene.Seconds(0.3f);
    EXPECT_NE(scene.Find("Chest/Lid"), nullptr);
    scene.Seconds(0.3f);
    EXPECT_EQ(p.Calls(), (std::vector<std::string>{"Poke"})) << "the clip's end raised the event once";
    EXPECT_EQ(scene.Find("Chest/Lid"), nullptr) << "destroyed at the end of that frame";
    EXPECT_FALSE(scene.Find("Tag")->IsActiveSelf());
    EXPECT_FALSE(scene.Get<spy::Animator>("Chest")->IsEnabled());
    EXPECT_EQ(log.Count(spy::LogLevel::Info, "opened"), 1u);

    // The tag was hidden by the event, so a second toggle brings it back. ToggleVisible acts on
    // the object named in its argument, while SetVisible below acts on the component's own object.
    scene.Call("Chest", "ClickableFunction", "ToggleVisible", "Tag");
    EXPECT_TRUE(scene.Find("Tag")->IsActiveSelf());
    scene.Call("Chest", "ClickableFunction", "SetVisible", false);
    EXPECT_FALSE(scene.Find("Chest")->IsActiveSelf());
    scene.Call("Chest", "DestroyTarget", "DestroyTargetObject"); // its target is gone: nothing
}
