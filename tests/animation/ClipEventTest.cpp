/*
 * Checks the events in animation clips: when they run, in which order, what they call and how
 * faulty ones are reported. A clip names a component type, an operation and perhaps an argument,
 * and the calls land in a Probe that records them as strings. Most tests compare those strings
 * frame by frame through Frame, which clears the probe and steps the world once. Event times are
 * multiples of the 1/8 s frame, so the frame that reaches an event can be counted exactly.
 * AnimationPlayer and Animator are both covered.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/Animator.h"
#include "engine/core/TypeBuilder.h"
#include "tests/animation/AnimationTestKit.h"

using namespace spy;
using Calls = std::vector<std::string>;

namespace {

/// Operations a clip event can use to turn its own object off or remove it.
class Switch : public Component {
    SPY_TYPE(Switch, Component)
    void Off() { Owner().SetActive(false); }
    void Gone() { Destroy(&Owner()); }
};

SPY_DEFINE_TYPE(Switch)
{
    // Clip events find these operations by the registered strings, which must match the
    // "operation" values in the clips below.
    t.Operation<&Switch::Off>("Off");
    t.Operation<&Switch::Gone>("Gone");
}

/// A "Door" with a Probe that records calls, a "Lid" below it, and a player that waits to be
/// asked. Frames are 1/8 s.
struct ClipEvents : spytest::AnimationWorld {
    SceneObject* door = nullptr;
    AnimationPlayer* player = nullptr;
    // A handle, because one test destroys the door together with its probe; it then tests false,
    // and Frame relies on that.
    Handle<spytest::Probe> probe;

    void SetUp() override
    {
        spytest::AnimationWorld::SetUp();
        MakeDoor();
    }
    /// A fresh door, which the fixture's pointers then refer to.
    void MakeDoor()
    {
        // An earlier door is not removed here; the pointers are just moved on. Callers that want
        // it gone destroy it themselves.
        door = SceneObject::Create("Door");
        SceneObject::Create("Lid")->SetParent(door, false);
        probe = door->AddComponent<spytest::Probe>();
        door->AddComponent<Switch>();
        player = door->AddComponent<AnimationPlayer>();
        player->playAutomatically = false;
    }

    /// A clip of `length` seconds with these events and no curves.
    AnimationClip* EventClip(const std::string& name, const std::string& events, float length = 1.0f, bool loop = false)
    {
        // The events text goes between the brackets as it is, so it may hold several objects
        // separated by commas. The length is written out even when it is 0.
        return Clip(name, R"({"type": "AnimationClip", "length": )" + std::to_string(length) + R"(, "loop": )" +
                              (loop ? "true" : "false") + R"(, "events": [)" + events + "]}");
    }
    /// The calls the probe received during the next frame (none once it is destroyed).
    Calls Frame()
    {
        if (probe) probe->calls.clear();
        Steps(1);
        // Tested a second time because the step itself may have destroyed the probe.
        return probe ? probe->calls : Calls{};
    }
};

// The end event is listed first on purpose: playback must follow the times, not the order in the
// file. The two events at 0.5 share a time, and for them the listed order counts.
const char* kKnock = R"({"time": 1, "component": "Probe", "operation": "Say", "arg": "end"},
    {"time": 0, "component": "Probe", "operation": "Poke"},
    {"time": 0.25, "component": "Probe", "operation": "SetNumber", "arg": 2},
    {"time": 0.5, "component": "Probe", "operation": "Toggle", "arg": true},
    {"time": 0.5, "component": "Probe", "operation": "Scale", "arg": 1.5})";

} // namespace

TEST_F(ClipEvents, EventsRunInTheFrameThePlayheadReachesThemEachOnce)
{
    player->clips.push_back(EventClip("Knock", kKnock));
    ASSERT_TRUE(player->Play("Knock"));
    // Frame n ends at n × 0.125 s: 0.25 is reached in frame 2, 0.5 in frame 4 and 1 in frame 8.
    // The event at 0 belongs to the first frame, and the ninth shows that nothing runs after the
    // end.
    const std::vector<Calls> forward = {{"Poke"}, {"SetNumber 2"}, {}, {"Toggle on", "Scale 1.500000"}, {}, {},
                                        {},       {"Say end"},     {}};
    for (std::size_t i = 0; i < forward.size(); ++i) EXPECT_EQ(Frame(), forward[i]) << "frame " << i + 1;
    EXPECT_FALSE(player->IsPlaying());

    // Backwards from the end, they come in the reverse order.
    player->State("Knock")->speed = -1.0f;
    // The forward run left the time at the end, so Play starts there. The event at 1 runs in the
    // first frame, 0.5 is reached in the fourth, and the two events there swap their order.
    ASSERT_TRUE(player->Play("Knock"));
    const std::vector<Calls> backward = {{"Say end"}, {}, {}, {"Scale 1.500000", "Toggle on"}, {}, {"SetNumber 2"}, {},
                                         {"Poke"},    {}};
    for (std::size_t i = 0; i < backward.size(); ++i) EXPECT_EQ(Frame(), backward[i]) << "frame " << i + 1;
}

TEST_F(ClipEvents, ALoopingClipRunsItsEventsOnEveryLoopAndAPlayInTheFrameRunsTheFirstAtOnce)
{
    player->clips.push_back(EventClip("Tick",
                                      R"({"time": 0, "component": "Probe", "operation": "Poke"},
                                         {"time": 0.25, "component": "Probe", "operation": "SetNumber", "arg": 1})",
                                      0.5f, true));
    ASSERT_TRUE(player->Play("Tick"));
    // The loop lasts four frames. Frame 4 reaches 0.5 s, which is also time 0 of the next loop, so
    // Poke runs there once, and again in frame 8.
    const std::vector<Calls> frames = {{"Poke"}, {"SetNumber 1"}, {}, {"Poke"}, {}, {"SetNumber 1"}, {}, {"Poke"}};
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(Frame(), frames[i]) << "frame " << i + 1;

    // A frame longer than the clip still runs each event it passes.
    world->Time().SetFixedStep(0.875f);
    // Starts at time 0, whose Poke already ran in the frame before. Going 0.875 s further passes
    // 0.25, the loop point at 0.5 and then 0.25 of the next loop, at 0.75.
    EXPECT_EQ(Frame(), (Calls{"SetNumber 1", "Poke", "SetNumber 1"}));
}

TEST_F(ClipEvents, AnEventThatStopsReplaysOrRemovesThePlayerEndsTheFramesEvents)
{
    struct Case {
        const char* what;
        const char* call;
        // What the probe receives in the third frame, the one after the event. This and the
        // playing flag go unread for the destroyed case, which leaves the loop body early.
        Calls calls;
        // True for "turned off", because an inactive player is paused, not stopped.
        bool playing;
        bool destroyed;
    } cases[] = {
        {"stop", R"({"time": 0.25, "component": "AnimationPlayer", "operation": "Stop"})", {}, false, false},
        {"another clip",
         R"({"time": 0.25, "component": "AnimationPlayer", "operation": "Play", "arg": "Other"})",
         {"Say other"},
         true,
         false},
        {"turned off", R"({"time": 0.25, "component": "Switch", "operation": "Off"})", {}, true, false},
        {"destroyed", R"({"time": 0.25, "component": "Switch", "operation": "Gone"})", {}, true, true},
    };
    // Loaded once and shared by the cases; only the "another clip" case plays it.
    AnimationClip* other =
        EventClip("Other", R"({"time": 0, "component": "Probe", "operation": "Say", "arg": "other"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeDoor();
        // Assets load once per run, so each case has a clip of its own.
        player->clips = {
            EventClip(std::string("Stopper ") + c.what,
                      std::string(c.call) + R"(, {"time": 0.25, "component": "Probe", "operation": "Poke"})"),
            other};
        ASSERT_TRUE(player->Play(std::string("Stopper ") + c.what));
        // The raw door pointer cannot show that the object is gone, so a handle is kept to ask
        // afterwards.
        Handle<SceneObject> thisDoor(door);
        EXPECT_EQ(Frame(), Calls{});
        // This frame reaches 0.25 s, where the case's own event stands before a Poke at the same
        // time. The Poke would be recorded if the frame's events carried on.
        EXPECT_EQ(Frame(), Calls{}) << "the event after the one that changed the player does not run";
        if (c.destroyed) {
            EXPECT_FALSE(thisDoor);
            // The player went with its door, so the checks below must not touch it.
            continue;
        }
        // For "another clip", the event at time 0 of Other runs here, in the frame after the Play,
        // and not in the frame of the event that started it.
        EXPECT_EQ(Frame(), c.calls);
        EXPECT_EQ(player->IsPlaying(), c.playing);
        Destroy(door);
        Steps(1);
    }
}

TEST_F(ClipEvents, EventsReachObjectArgumentsBelowTheAnimatedObjectAndWarnOnceAboutMissingTargets)
{
    player->clips.push_back(EventClip("Aim", R"({"time": 0, "component": "Probe", "operation": "Point", "arg": "Lid"},
        {"time": 0, "component": "Probe", "operation": "Point", "arg": ""},
        {"time": 0, "component": "Probe", "operation": "Point", "arg": "Hinge"},
        {"time": 0, "component": "Animator", "operation": "Play", "arg": "Open"})"));
    LogCapture log;
    ASSERT_TRUE(player->Play("Aim"));
    // "Lid" is found below the door and an empty path means the door itself. The two events
    // without a target are skipped and do not hold back the others.
    EXPECT_EQ(Frame(), (Calls{"Point Lid", "Point Door"}));
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, R"(calls Probe.Point at 0 s with "Hinge", which is not below)"),
              1u);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, R"(but "Door" has no Animator; the event does nothing)"), 1u);
    player->Stop();
    ASSERT_TRUE(player->Play("Aim"));
    Frame();
    EXPECT_EQ(log.Lines().size(), 2u) << "the warnings come once, when the clip is first played";
}

TEST_F(ClipEvents, AnAnimatorRunsAStatesEventsToItsEndThenTheNextStatesFromItsStart)
{
    AnimationClip* open = EventClip("Open", R"({"time": 1, "component": "Probe", "operation": "Say", "arg": "open"},
        {"time": 0.5, "component": "Probe", "operation": "Say", "arg": "half"})");
    AnimationClip* idle = EventClip("Idle", R"({"time": 0, "component": "Probe", "operation": "Poke"})", 0.5f);
    SceneObject* rig = SceneObject::Create("Rig");
    // Kept inactive until the states are set, since activation enters the default state at once.
    rig->SetActive(false);
    auto* probeOnRig = rig->AddComponent<spytest::Probe>();
    auto* animator = rig->AddComponent<Animator>();
    animator->states = {AnimatorState{"Open", open, 1.0f, false, "Idle"}, AnimatorState{"Idle", idle, 1.0f, true, ""}};
    rig->SetActive(true);
    std::vector<Calls> seen;
    for (int i = 0; i < 12; ++i) {
        // Frame reads the probe on the door, so the rig's own probe is cleared and read by hand
        // here.
        probeOnRig->calls.clear();
        Steps(1);
        seen.push_back(probeOnRig->calls);
    }
    // Open reaches 0.5 s in frame 4 and its end in frame 8, where Idle starts within the same
    // frame, so "Say open" comes before "Poke". Idle lasts 0.5 s, which brings its next Poke in
    // frame 12.
    const std::vector<Calls> expected = {{}, {}, {}, {"Say half"}, {}, {}, {}, {"Say open", "Poke"},
                                         {}, {}, {}, {"Poke"}};
    EXPECT_EQ(seen, expected);

    animator->Play("Open", 0.5f);
    // Cleared after Play, so the recorded call comes from the step: the event at the start time
    // runs in the next frame, not inside Play.
    probeOnRig->calls.clear();
    Steps(1);
    EXPECT_EQ(probeOnRig->calls, Calls{"Say half"}) << "a play at an event's time runs it";
}

TEST_F(ClipEvents, BadEventsGiveOneErrorNamingTheClipAndTheEvent)
{
    struct Case {
        const char* event;
        // Part of the message, not all of it; the file and component in front are checked
        // separately for every row.
        const char* expected;
    } cases[] = {
        {R"({"component": "Probe", "operation": "Poke"})", R"(field "events[0]": an event needs a "time")"},
        {R"({"time": -1, "component": "Probe", "operation": "Poke"})", R"(an event needs a "time")"},
        {R"({"time": 0, "operation": "Poke"})", R"(an event needs "component" and "operation" strings)"},
        {R"({"time": 0, "component": "Nobody", "operation": "Poke"})", R"(unknown component type "Nobody")"},
        {R"({"time": 0, "component": "Probe", "operation": "Jump"})", R"(Probe has no operation "Jump")"},
        {R"({"time": 0, "component": "Probe", "operation": "SetNumber"})", R"(operation "SetNumber" needs an "arg")"},
        {R"({"time": 0, "component": "Probe", "operation": "SetNumber", "arg": "two"})",
         R"(operation "SetNumber" takes a 32-bit integer)"},
        {R"({"time": 0, "component": "Probe", "operation": "Poke", "arg": 1})",
         R"(operation "Poke" takes no argument)"},
        {R"({"time": 0, "component": "Probe", "operation": "Point", "arg": 1})", R"(takes an object: a path of names)"},
        {R"({"time": 0, "component": "Probe", "operation": "Poke", "at": 1})", R"(unknown key "at")"},
    };
    content.Write(
        "scenes/Level.json",
        R"({"objects": [{"name": "Door", "components": [{"type": "AnimationPlayer", "clip": "anim/Bad"}]}]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Rewrites the same file for each row. The load fails each time, and the next row still
        // gets its own message, so a failed clip is read again and not remembered.
        content.Write("anim/Bad.json", std::string(R"({"type": "AnimationClip", "events": [)") + c.event + "]}");
        auto r = world->LoadSceneNow("Level");
        ASSERT_FALSE(r);
        EXPECT_NE(r.Message().find(R"(anim/Bad.json, component "AnimationClip", )"), std::string::npos) << r.Message();
        EXPECT_NE(r.Message().find(c.expected), std::string::npos) << r.Message();
    }

    // A length of 0 counts as not given. The clip has no curves, so its one event at 1.5 s sets
    // the length.
    AnimationClip* clip = EventClip("Late", R"({"time": 1.5, "component": "Probe", "operation": "Poke"})", 0.0f);
    EXPECT_FLOAT_EQ(clip->Length(), 1.5f) << "without a length the last event counts like the last key";
}
