/*
 * Runs the rewarded ad flow from button press to paid stock in a headless scene built from JSON. A
 * press on the watch button reaches the manager, which presents the ad through the house ad
 * service; the outcome comes back as a reward or a warning. Tests then compare the stock, the
 * preferences, the log and the service's counters. An ad has to load before it can be presented,
 * so tests that show one let scene time pass between Start and Watch.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/services/HouseAdService.h"
#include "engine/services/HouseAdView.h"
#include "engine/services/Preferences.h"
#include "engine/services/RewardedAd.h"
#include "game/hints/MagnifierData.h"
#include "game/play/ClickData.h"
#include "game/services/RewardedAdManager.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;
using Outcome = spy::HouseAdSettings::Outcome;

namespace {

/// A house ad of one second with its close and skip controls.
json HouseAdBlueprint()
{
    // Each control finds its target by object name and calls the given operation on the
    // HouseAdView there, so the root must keep the name "House Ad".
    auto button = [](const char* name, const char* op) {
        json listener = {{"object", "House Ad"}, {"component", "HouseAdView"}, {"operation", op}};
        json click = {{"type", "Button"}, {"onClick", json::array({listener})}};
        return json{{"name", name}, {"components", json::array({{{"type", "UIImage"}}, click})}};
    };
    json view = {{"type", "HouseAdView"}, {"seconds", 1}, {"closeButton", "House Ad/Close"}};
    json root = {
        {"name", "House Ad"},
        {"components",
         json::array(
             {{{"type", "UIRect"}}, {{"type", "Canvas"}, {"sortingOrder", 1000}}, {{"type", "UIRaycaster"}}, view})},
        {"children", json::array({button("Close", "Close"), button("Skip", "Skip")})}};
    return {{"type", "Blueprint"}, {"object", root}};
}

/// The first scene's persistent ad object, and a "Panel" with a watch-ad button that reaches the
/// manager as its live instance.
json AdScene()
{
    // This listener names an instance type instead of an object. A button from a reloaded scene
    // can therefore reach a manager that outlived the earlier load.
    json watch = {{"name", "Watch"},
                  {"components",
                   {{{"type", "UIImage"}},
                    {{"type", "Button"},
                     {"onClick", {{{"instance", "RewardedAdManager"}, {"operation", "WatchAdAndReward"}}}}}}}};
    return {{"objects",
             {{{"name", "EventSystem"}, {"components", {{{"type", "UIEventSystem"}}}}},
              {{"name", "Canvas"},
               {"components", {{{"type", "Canvas"}}, {{"type", "UIRaycaster"}}}},
               {"children", {watch}}},
              {{"name", "Ads"},
               {"components",
                {{{"type", "RewardedAdManager"},
                  {"clickData", "Data/Clicks"},
                  {"magnifierData", "Data/Magnifiers"},
                  {"rewardedAdObject", "Ads"}},
                 {{"type", "RewardedAd"}, {"houseAd", "HouseAd"}}}}}}}};
}

/// The ad scene in a headless world, and what a test reads of it.
struct AdWorld {
    spytest::SceneWorld scene{0.1f};
    // Members are built in order, so the scene world exists before the capture and outlives it.
    spy::LogCapture log;

    // The data files, the blueprint and the preferences have to be in place before the scene
    // starts, since its components refer to them. The stock begins at 0 clicks and 1 magnifier, so
    // one reward of 5 and 2 leaves 5 and 3. Settings go in last, because the service is reached
    // through the running scene.
    void Start(spy::HouseAdSettings settings = {})
    {
        scene.File("Data/Clicks.json", {{"type", "ClickData"}});
        scene.File("Data/Magnifiers.json", {{"type", "MagnifierData"}});
        scene.File("HouseAd.json", HouseAdBlueprint());
        auto prefs = spy::PreferencesStore::OpenInMemory();
        prefs->SetInt("AvailableClicks", 0);
        prefs->SetInt("MagnifierUses", 1);
        scene.Start(AdScene(), 0, std::move(prefs));
        Ads().Settings() = settings;
    }
    // The cast is to a reference, so a different current service throws std::bad_cast instead of
    // giving null.
    spy::HouseAdService& Ads() { return dynamic_cast<spy::HouseAdService&>(spy::AdService::Current()); }
    int Clicks() { return spy::ContentLibrary::Current()->Load<ClickData>("Data/Clicks")->availableClicks; }
    int Magnifiers() { return spy::ContentLibrary::Current()->Load<MagnifierData>("Data/Magnifiers")->magnifierUses; }
    void Watch() { scene.Call("Canvas/Watch", "Button", "Click"); }
    std::size_t Warnings(const std::string& text) { return log.Count(spy::LogLevel::Warning, text); }
    // The amounts are part of the matched text, so changing the reward breaks this count as well
    // as the stock checks.
    std::size_t Rewarded() { return log.Count(spy::LogLevel::Info, "Player rewarded with 5 clicks and 2 magnifiers."); }
};

// GoogleTest makes a new fixture for each test, so no stock, log or counter carries over between
// them.
struct RewardedAds : ::testing::Test, AdWorld {};

} // namespace

TEST_F(RewardedAds, EachOutcomePaysOnlyForAnAdWatchedToItsEnd)
{
    struct Case {
        const char* name;
        spy::HouseAdSettings settings;
        /// Seconds to wait after the button, then the controls to press (with a frame after each).
        float wait;
        std::vector<const char*> press;
        int clicks;
        int magnifiers;
        int rewards;
        // Null means that no warning is expected, and the log is then held to the reward lines
        // alone.
        const char* warning;
        int presents;
        bool stillShowing = false;
    };
    spy::HouseAdSettings reward;
    reward.outcome = Outcome::Reward;
    spy::HouseAdSettings fail;
    fail.outcome = Outcome::Fail;
    fail.error = "Network timeout";
    spy::HouseAdSettings empty;
    empty.fill = false;
    spy::HouseAdSettings early;
    early.outcome = Outcome::ClosedEarly;
    // Default settings leave the ending to the player, so the rows using them press the view's own
    // controls.
    spy::HouseAdSettings played;
    // The countdown lasts 1 s. Close at 0.3 s does nothing and the ad stays up, while Skip at 0.3
    // s ends it unpaid. After 1.2 s the first Close pays, and the later presses must neither pay
    // again nor add a warning.
    Case cases[] = {
        {"watched to its end", reward, 1.5f, {}, 5, 3, 1, nullptr, 1},
        {"a network's failure", fail, 0.5f, {}, 0, 1, 0, "Rewarded ad failed to show: Network timeout", 1},
        {"no ad loaded", empty, 0.5f, {}, 0, 1, 0, "Rewarded ad is not ready.", 0},
        {"closed early", early, 0.5f, {}, 0, 1, 0, "Rewarded ad failed to show: Closed early", 1},
        {"skipped by the player",
         played,
         0.3f,
         {"House Ad/Skip"},
         0,
         1,
         0,
         "Rewarded ad failed to show: Closed early",
         1},
        {"the close control before the countdown ends", played, 0.3f, {"House Ad/Close"}, 0, 1, 0, nullptr, 1, true},
        {"closed twice and skipped after",
         played,
         1.2f,
         {"House Ad/Close", "House Ad/Close", "House Ad/Skip"},
         5,
         3,
         1,
         nullptr,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets its own world; the fixture's is never started in this test.
        AdWorld t;
        t.Start(c.settings);
        t.scene.Seconds(1.5f); // the ad loads
        t.Watch();
        t.scene.Seconds(c.wait);
        for (const char* control : c.press) {
            // Looked up afresh for each press, because an earlier one may have closed the ad. A
            // control that is gone or hidden is passed over, as a player couldn't press it either.
            if (spy::SceneObject* o = t.scene.Find(control); o && o->IsActiveInHierarchy())
                t.scene.Call(control, "Button", "Click");
            t.scene.Frames(1);
        }
        t.scene.Frames(2);
        EXPECT_EQ(t.Clicks(), c.clicks);
        EXPECT_EQ(t.Magnifiers(), c.magnifiers);
        EXPECT_EQ(t.Rewarded(), static_cast<std::size_t>(c.rewards));
        EXPECT_EQ(t.Ads().Stats().rewards, c.rewards);
        EXPECT_EQ(t.Ads().Stats().presents, c.presents);
        if (c.warning) {
            EXPECT_EQ(t.Warnings(c.warning), 1u);
        } else {
            EXPECT_EQ(t.log.Lines().size(), static_cast<std::size_t>(c.rewards)) << "nothing else is logged";
        }
        // The fallback of -1 tells a missing key from a stored 0.
        EXPECT_EQ(spy::Prefs().GetInt("AvailableClicks", -1), c.clicks) << "stored at once";
        EXPECT_EQ(t.Ads().IsShowing(), c.stillShowing);
    }
}

namespace {

/// Records the order of the stock announcements a reward makes.
class RewardOrder : public spy::Component {
    SPY_TYPE(RewardOrder, spy::Component)
    std::vector<std::string> seen;
    void OnClicks() { seen.push_back("clicks"); }
    void OnMagnifiers() { seen.push_back("magnifiers"); }
};

SPY_DEFINE_TYPE(RewardOrder) {}

} // namespace

TEST_F(RewardedAds, TheRewardPaysClicksThenMagnifiersAndEachAnnouncesItsChange)
{
    Start();
    auto* clicks = spy::ContentLibrary::Current()->Load<ClickData>("Data/Clicks");
    auto* magnifiers = spy::ContentLibrary::Current()->Load<MagnifierData>("Data/Magnifiers");
    auto* order = spy::SceneObject::Create("Order")->AddComponent<RewardOrder>();
    // The test relies on Load giving the very objects that the manager pays into; a separate copy
    // would never announce anything here.
    clicks->OnClicksChanged.Subscribe<&RewardOrder::OnClicks>(order);
    magnifiers->OnMagnifierUsesChanged.Subscribe<&RewardOrder::OnMagnifiers>(order);
    // Calling the reward directly skips the ad, so there is no load to wait for.
    scene.Get<RewardedAdManager>("Ads")->OnAdRewarded();
    EXPECT_EQ(order->seen, (std::vector<std::string>{"clicks", "magnifiers"}));
    EXPECT_EQ(Clicks(), 5);
    EXPECT_EQ(Magnifiers(), 3);
    EXPECT_EQ(spy::Prefs().GetInt("MagnifierUses", -1), 3);
}

TEST_F(RewardedAds, PresentingWhileAnAdShowsFailsAndTheShowingOneStillPays)
{
    Start();
    scene.Seconds(1.5f);
    Watch();
    scene.Frames(1);
    ASSERT_TRUE(Ads().IsShowing());
    // A second ad object asks while the first is on the screen.
    auto* second = scene.Find("Ads")->AddComponent<spy::RewardedAd>();
    // A component added from code has no scene data to fill it, so it borrows the first one's
    // blueprint.
    second->houseAd = scene.Get<spy::RewardedAd>("Ads")->houseAd;
    // This wait does two jobs: the second ad loads, and the first one's 1 s countdown passes so
    // that its Close will pay.
    scene.Seconds(1.2f);
    // The first one's countdown has run out meanwhile, but it waits for the player.
    ASSERT_TRUE(second->IsReady());
    second->Present();
    scene.Frames(1);
    // The refusal is recorded as a failure and as the newest event, and must leave the ad on the
    // screen untouched.
    EXPECT_EQ(Ads().Stats().failures, 1);
    ASSERT_FALSE(Ads().Events().empty());
    EXPECT_EQ(Ads().Events().back().error, "Another ad is showing");
    EXPECT_TRUE(Ads().IsShowing());
    scene.Call("House Ad/Close", "Button", "Click");
    scene.Frames(1);
    EXPECT_EQ(Clicks(), 5) << "the ad on the screen was watched to its end";
    EXPECT_EQ(Rewarded(), 1u);
}

TEST_F(RewardedAds, ADeadAdObjectCountsAsNone)
{
    Start();
    scene.Seconds(1.5f);
    // Just the ad component goes. Its object and the manager stay, so the button still gets
    // through and the manager has to notice the missing ad itself.
    spy::Destroy(scene.Get<spy::RewardedAd>("Ads"));
    scene.Frames(1);
    Watch();
    scene.Frames(1);
    EXPECT_EQ(Warnings("Rewarded ad is not ready."), 1u);
    EXPECT_EQ(Ads().Stats().presents, 0);
    EXPECT_FALSE(Ads().IsShowing());
}

TEST_F(RewardedAds, TheManagerOfTheFirstSceneSurvivesSceneLoadsAndALaterCopyRemovesItself)
{
    Start();
    // Kept to compare identity after the reload: a count of one alone would also pass if the new
    // copy had replaced the first.
    auto* first = scene.Get<RewardedAdManager>("Ads");
    scene.World().LoadScene("Test");
    scene.Frames(2);
    // The scene came again with its own "Ads": that copy went, the first stayed.
    std::vector<RewardedAdManager*> managers;
    scene.World().FindAll(managers);
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0], first);
    // From here a full round runs against the survivor: 1.5 s to load, a press, 1.2 s to outlast
    // the countdown, then Close.
    scene.Seconds(1.5f);
    Watch();
    scene.Seconds(1.2f);
    scene.Call("House Ad/Close", "Button", "Click");
    scene.Frames(1);
    EXPECT_EQ(Clicks(), 5) << "the new scene's button reaches the surviving manager";
}
