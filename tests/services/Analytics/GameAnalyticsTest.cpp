/*
 * Checks that analytics events are recorded only once the asynchronous dependency check has
 * succeeded, and that one persistent GameAnalytics serves later scenes. Events are raised by
 * direct calls and through a button whose click list names the GameAnalytics instance, and they
 * are read back from a recording analytics service. The scripted cloud backend decides when and
 * how the check ends, so it must be steered before the scene starts. The last test leaves scenes
 * aside and looks at which thread runs the check's continuations.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/backends/headless/ScriptedCloudBackend.h"
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "game/services/Analytics/GameAnalytics.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;
using spy::LogLevel;

namespace {

// The button addresses its target by instance name, not by a path to an object, so the wiring
// still works when the instance came from an earlier scene. One click makes two calls in list
// order: LevelUp with 3, then RewardedAd.
json AnalyticsScene()
{
    json button = {{"name", "Next"},
                   {"components",
                    {{{"type", "UIRect"}},
                     {{"type", "Button"},
                      {"onClick",
                       {{{"instance", "GameAnalytics"}, {"operation", "LevelUp"}, {"arg", 3}},
                        {{"instance", "GameAnalytics"}, {"operation", "RewardedAd"}}}}}}}};
    return {{"objects",
             {{{"name", "Services"}, {"components", {{{"type", "GameAnalytics"}}}}},
              {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", {button}}}}}};
}

// Returns the service's own list by reference, not a snapshot, so each call shows the events
// recorded so far.
const std::vector<spy::AnalyticsEvent>& Events()
{
    return dynamic_cast<spy::RecordingAnalytics&>(spy::AnalyticsService::Current()).Events();
}

// Call this before scene.Start, since the script has to be in place when the component begins its
// check. The function is captured by value because the hook runs after Steer has returned.
void Steer(spytest::SceneWorld& scene, std::function<void(spy::ScriptedCloudBackend::Script&)> steer)
{
    scene.BeforeLoad([steer](spy::World&) {
        steer(dynamic_cast<spy::ScriptedCloudBackend&>(spy::CloudBackend::Current()).Steer());
    });
}

} // namespace

TEST(GameAnalytics, EventsBeforeReadinessAreDroppedAndAfterItCarryTheirParameters)
{
    spy::LogCapture log;
    spytest::SceneWorld scene;
    Steer(scene, [](auto& s) { s.dependencyFrames = 3; });
    scene.Start(AnalyticsScene());
    auto* analytics = Analytics::GameAnalytics::Instance.Get();
    ASSERT_NE(analytics, nullptr);
    // Neither this call nor the click two frames later may turn up afterwards; events raised too
    // early are lost, not delayed.
    analytics->LevelUp(1);
    scene.Frames(2);
    scene.Call("Canvas/Next", "Button", "Click");
    EXPECT_FALSE(analytics->IsFirebaseReady());
    EXPECT_TRUE(Events().empty()) << "nothing is queued before the check completes";
    // This is the third frame, the one on which the scripted check completes.
    scene.Frames(1);
    EXPECT_TRUE(analytics->IsFirebaseReady());
    EXPECT_EQ(log.Count(LogLevel::Info, "? Firebase инициализирован в GameAnalytics"), 1u);

    scene.Call("Canvas/Next", "Button", "Click");
    analytics->LogEvent("tutorial_begin");
    analytics->InterstitialAd();
    analytics->BannerAd();
    // Two events from the click and three from the direct calls. Had the earlier LevelUp(1) been
    // queued, it would appear here as a sixth.
    ASSERT_EQ(Events().size(), 5u);
    EXPECT_EQ(Events()[0].name, "level_up");
    // The level is compared as std::int64_t because the parameter value is a variant: the same
    // number held in another type would not be equal.
    EXPECT_EQ(Events()[0].parameters, (std::vector<spy::AnalyticsParameter>{{"level", std::int64_t{3}}}));
    EXPECT_EQ(Events()[1].name, "ad_impression");
    EXPECT_EQ(Events()[1].parameters, (std::vector<spy::AnalyticsParameter>{{"Ad_Type", std::string("Rewarded_Ad")}}));
    EXPECT_EQ(Events()[2].name, "tutorial_begin");
    EXPECT_TRUE(Events()[2].parameters.empty());
    EXPECT_EQ(std::get<std::string>(Events()[3].parameters[0].value), "Interstitial_Ad");
    EXPECT_EQ(std::get<std::string>(Events()[4].parameters[0].value), "Banner_Ad");
}

TEST(GameAnalytics, AFailedOrNeverEndingCheckLeavesEveryEventDropped)
{
    // errors serves both as the count of the failure line and as the total number of log lines. A
    // check that never completes must therefore stay silent, while a failed one logs exactly one
    // line.
    struct Case {
        const char* name;
        std::function<void(spy::ScriptedCloudBackend::Script&)> steer;
        std::size_t errors;
    } cases[] = {
        {"failed", [](auto& s) { s.dependencyStatus = spy::DependencyStatus::UnavailableDatabaseUrl; }, 1},
        {"never completes", [](auto& s) { s.dependencyNever = true; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spy::LogCapture log;
        spytest::SceneWorld scene;
        Steer(scene, c.steer);
        scene.Start(AnalyticsScene());
        scene.Frames(5);
        scene.Call("Canvas/Next", "Button", "Click");
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(log.Count(LogLevel::Error, "? Не удалось инициализировать Firebase: UnavailableDatabaseUrl"),
                  c.errors);
        EXPECT_EQ(log.Lines().size(), c.errors);
    }
}

TEST(GameAnalytics, ASecondCopyInALaterSceneDestroysItselfAndTheFirstStaysReady)
{
    spytest::SceneWorld scene;
    scene.Start(AnalyticsScene());
    scene.Frames(2);
    auto* first = Analytics::GameAnalytics::Instance.Get();
    ASSERT_TRUE(first && first->IsFirebaseReady());
    ASSERT_TRUE(scene.World().LoadSceneNow("Test"));
    scene.Frames(2);
    EXPECT_EQ(Analytics::GameAnalytics::Instance.Get(), first);
    std::vector<Analytics::GameAnalytics*> all;
    scene.World().FindAll(all);
    EXPECT_EQ(all.size(), 1u) << "the newcomer's object is gone";
    EXPECT_TRUE(first->IsFirebaseReady());
    scene.Call("Canvas/Next", "Button", "Click");
    // Two events are exactly one click's worth. More would mean that a second copy was also
    // listening, none that the button had lost its target.
    EXPECT_EQ(Events().size(), 2u) << "the new scene's button reaches the persistent instance";
}

TEST(GameAnalytics, TheContinuationRunsOnAWorkerThread)
{
    spy::DependencyCheck check;
    std::thread::id seen;
    check.ContinueWith([&](spy::DependencyStatus) { seen = std::this_thread::get_id(); });
    spy::DependencyCheck::RunOnWorker(check.Finish(spy::DependencyStatus::Available), spy::DependencyStatus::Available);
    // A default-constructed id stands for no thread, so this fails if the continuation never ran,
    // and the next line fails if it ran on the caller. Reading seen without a lock relies on
    // RunOnWorker returning only after the continuation has finished.
    EXPECT_NE(seen, std::thread::id());
    EXPECT_NE(seen, std::this_thread::get_id());
    std::thread::id late;
    check.ContinueWith([&](spy::DependencyStatus) { late = std::this_thread::get_id(); });
    EXPECT_NE(late, std::this_thread::get_id()) << "a continuation added after completion runs on a worker too";
}
