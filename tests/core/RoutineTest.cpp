/*
 * Checks when frame routines and delayed calls run, by having a component log each point it
 * reaches together with the frame number. The fixture makes a fresh world per test with a fixed
 * step of 0.1 s, so seconds turn into a known number of frames. A test starts a routine, steps the
 * world and compares the log, the tick count or the routine's handle with what those frames should
 * have produced.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "tests/support/TestTypes.h"

using namespace spy;

namespace {

/// Runs routines for the tests and records when they reach each point.
class Runner : public Component {
    SPY_TYPE(Runner, Component)
    std::vector<std::string> log;
    // Counts the resumptions of Frames and Forever, so a routine that still runs shows as a rising
    // number.
    int ticks = 0;
    bool flag = false;
    int called = 0;

    // Appends the current frame number, so "done@3" means the point was reached in frame 3. Before
    // the first step the number is 0.
    void Record(const std::string& what) { log.push_back(what + "@" + std::to_string(Time().FrameCount())); }
    void Ping()
    {
        ++called;
        Record("Ping");
    }

    FrameRoutine Seconds(float s)
    {
        // Stands before the first wait, so it is logged inside StartRoutine and not in a later
        // frame.
        Record("start");
        co_await WaitSeconds{s};
        Record("done");
    }
    FrameRoutine Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame{};
            ++ticks;
        }
        Record("frames");
    }
    FrameRoutine Until()
    {
        // The lambda reads flag anew at each check, so a test may change it after the routine has
        // started.
        co_await WaitUntil{[this] { return flag; }};
        Record("until");
    }
    FrameRoutine Inner()
    {
        Record("inner start");
        co_await NextFrame{};
        Record("inner end");
    }
    FrameRoutine Outer()
    {
        // Awaits a routine that was never started on its own, unlike AwaitOther, which waits on
        // the handle of one already running.
        co_await Inner();
        Record("outer after inner");
    }
    FrameRoutine AwaitOther(RoutineHandle other)
    {
        co_await other;
        Record("other ended");
    }
    // The tag is taken by value because the coroutine keeps its own copy across waits; a reference
    // to the caller's temporary would dangle after the first one.
    FrameRoutine Tagged(std::string tag)
    {
        for (;;) {
            co_await NextFrame{};
            log.push_back(tag);
        }
    }
    FrameRoutine Forever()
    {
        for (;;) {
            co_await NextFrame{};
            ++ticks;
        }
    }
};

// CallLater finds its target by this registered name, so a method left out here cannot be called
// by string.
SPY_DEFINE_TYPE(Runner) { t.Operation<&Runner::Ping>("Ping"); }

struct RoutineTest : ::testing::Test {
    World world;
    Runner* runner = nullptr;
    void SetUp() override
    {
        world.Time().SetFixedStep(0.1f);
        runner = SceneObject::Create("R")->AddComponent<Runner>();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) world.Step();
    }
};

} // namespace

TEST_F(RoutineTest, SecondsWaitsEndInTheFirstFrameAtWhichTheTimeHasPassed)
{
    // The wait is rounded up to whole frames and is never shorter than one: 0.55 s needs six, as
    // five give only 0.5 s, while 0, -1 and 0.05 all end in the next frame.
    struct Case {
        float seconds;
        int framesUntilDone;
    } cases[] = {{0.0f, 1}, {-1.0f, 1}, {0.05f, 1}, {0.1f, 1}, {0.3f, 3}, {0.5f, 5}, {0.55f, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        runner->log.clear();
        // The cases share one world, so the frame count keeps rising by ten per case. The 0.3 s
        // case starts at frame 40 and must log "done@43".
        std::uint64_t startFrame = world.Time().FrameCount();
        runner->StartRoutine(runner->Seconds(c.seconds));
        Frames(10);
        ASSERT_EQ(runner->log.size(), 2u);
        EXPECT_EQ(runner->log[0], "start@" + std::to_string(startFrame)) << "a routine runs at once when started";
        EXPECT_EQ(runner->log[1], "done@" + std::to_string(startFrame + static_cast<std::uint64_t>(c.framesUntilDone)));
    }
}

TEST_F(RoutineTest, ConditionsAreFirstCheckedInTheNextFrame)
{
    // The condition holds before the routine starts, yet nothing may be logged until a frame has
    // passed.
    runner->flag = true;
    runner->StartRoutine(runner->Until());
    EXPECT_TRUE(runner->log.empty());
    Frames(1);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"until@1"}));
}

TEST_F(RoutineTest, NestedAndAwaitedRoutinesResumeTheirWaiterInTheSameFrame)
{
    Frames(1);
    runner->StartRoutine(runner->Outer());
    Frames(1);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"inner start@1", "inner end@2", "outer after inner@2"}));

    runner->log.clear();
    // Started at frame 2, this routine resumes in frames 3 and 4 and ends in the latter, where its
    // waiter must also go on.
    RoutineHandle a = runner->StartRoutine(runner->Frames(2));
    runner->StartRoutine(runner->AwaitOther(a));
    Frames(2);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"frames@4", "other ended@4"}));
    EXPECT_FALSE(a.IsRunning());
}

TEST_F(RoutineTest, WhatStopsARoutine)
{
    struct Case {
        const char* name;
        std::function<void(Runner&, RoutineHandle)> act;
        bool keepsRunning;
    } cases[] = {
        {"disabling the component alone", [](Runner& r, RoutineHandle) { r.SetEnabled(false); }, true},
        {"deactivating the object", [](Runner& r, RoutineHandle) { r.Owner().SetActive(false); }, false},
        {"deactivating a parent", [](Runner& r, RoutineHandle) { r.Owner().Parent()->SetActive(false); }, false},
        {"StopAllRoutines", [](Runner& r, RoutineHandle) { r.StopAllRoutines(); }, false},
        {"StopRoutine", [](Runner& r, RoutineHandle h) { r.StopRoutine(h); }, false},
        {"destroying the object", [](Runner& r, RoutineHandle) { Destroy(&r.Owner()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parent gives one case something above the runner to deactivate, and lets each case
        // be cleaned up even after its runner is gone.
        SceneObject* parent = SceneObject::Create("P");
        Runner* r = SceneObject::Create("R", parent)->AddComponent<Runner>();
        RoutineHandle h = r->StartRoutine(r->Forever());
        Frames(2);
        // The destruction case removes the runner during the frames below, so its ticks may be
        // read only while this handle still finds it.
        Handle<Runner> alive(r);
        c.act(*r, h);
        // Taken after the action: only ticks added from here on show that the routine survived it.
        int before = alive ? alive->ticks : 0;
        Frames(3);
        EXPECT_EQ(h.IsRunning(), c.keepsRunning);
        if (alive) {
            EXPECT_EQ(alive->ticks > before, c.keepsRunning);
        }
        Destroy(parent);
        // Lets the destruction take effect before the next case begins.
        Frames(1);
    }
}

TEST_F(RoutineTest, InactiveObjectsRefuseNewRoutines)
{
    LogCapture log;
    runner->Owner().SetActive(false);
    RoutineHandle h = runner->StartRoutine(runner->Forever());
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "cannot start a frame routine"), 1u);
}

TEST_F(RoutineTest, DelayedCallsFireAfterTheirTimeEvenWhileInactiveUntilCancelledOrDestroyed)
{
    // Due in frame 3. The object is deactivated after frame 2, so the call has to fire while its
    // owner is inactive.
    runner->CallLater("Ping", 0.3f);
    Frames(2);
    runner->Owner().SetActive(false);
    Frames(1);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"Ping@3"}));

    runner->CallLater("Ping", 0.1f);
    EXPECT_TRUE(runner->HasPendingCall("Ping"));
    runner->CancelCalls("Ping");
    Frames(2);
    // Still the one call from frame 3, as the second was cancelled before it fell due.
    EXPECT_EQ(runner->called, 1);

    runner->CallLater("Ping", 0.2f);
    // Destroys the component alone while its call is pending. The check below uses a new Runner
    // because this pointer is dead after the frames.
    Destroy(runner);
    Frames(3);
    LogCapture log;
    SceneObject::Create("X")->AddComponent<Runner>()->CallLater("Nope", 1.0f);
    // No frame is stepped in between: the unknown name is reported by CallLater itself, not when
    // the call would fall due.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "no operation \"Nope\""), 1u);
}

TEST_F(RoutineTest, ManyRoutinesCanEndTheSameFrameAndSlotsAreReused)
{
    std::vector<RoutineHandle> handles;
    // The lengths cycle through 1, 2 and 3 frames, so 17, 17 and 16 routines end in frames 1, 2
    // and 3.
    for (int i = 0; i < 50; ++i) handles.push_back(runner->StartRoutine(runner->Frames(1 + i % 3)));
    Frames(3);
    for (auto& h : handles) EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
    RoutineHandle fresh = runner->StartRoutine(runner->Frames(1));
    EXPECT_TRUE(fresh.IsRunning());
    for (auto& h : handles) EXPECT_FALSE(h.IsRunning()) << "a reused slot does not revive an old handle";
}

TEST_F(RoutineTest, RoutinesResumeInTheOrderTheyWereStartedWhateverSlotTheyTake)
{
    RoutineHandle a = runner->StartRoutine(runner->Tagged("a"));
    RoutineHandle b = runner->StartRoutine(runner->Tagged("b"));
    runner->StartRoutine(runner->Tagged("c"));
    Frames(1);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"a", "b", "c"}));
    // "d" and "e" take the slots "b" and "a" had, lower than "c"'s, and still come after it.
    runner->StopRoutine(b);
    runner->StopRoutine(a);
    runner->StartRoutine(runner->Tagged("d"));
    runner->StartRoutine(runner->Tagged("e"));
    // Drops the entries of the first round, so the two frames below must give exactly two rounds
    // of the three routines still running.
    runner->log.clear();
    Frames(2);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"c", "d", "e", "c", "d", "e"}));
}
