/*
 * Plays rewarded and banner ads in a headless scene and records which events the game's listeners
 * hear, in what order and on which thread. Ad events are queued when they occur and delivered in a
 * later frame, so the tests run a frame between an action and the check of its events. AdWatcher
 * sits on the same object as the ad and also counts pointer presses, which shows whether input
 * gets past the overlay. The banner test builds its own scene and doesn't use the fixture's Start.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/services/BannerAd.h"
#include "engine/services/HouseAdService.h"
#include "engine/services/HouseAdView.h"
#include "engine/services/RewardedAd.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;

namespace {

/// Counts what the game would see of the pointer in its frame hooks, and the ad events it hears.
class AdWatcher : public spy::Component {
    SPY_TYPE(AdWatcher, spy::Component)
    int downs = 0;
    int ups = 0;
    std::vector<std::string> events;
    // Runs parallel to events: entry i is the thread on which event i was heard.
    std::vector<std::thread::id> threads;
    void Shown() { Note("shown"); }
    void Rewarded() { Note("rewarded"); }
    void Failed(std::string error) { Note("failed: " + error); }
    void Closed() { Note("closed"); }
    void BannerShown() { Note("banner"); }

protected:
    void EveryFrame() override
    {
        downs += spy::InputState::Current().PointerDown();
        ups += spy::InputState::Current().PointerUp();
    }

private:
    void Note(std::string e)
    {
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
    }
};

SPY_DEFINE_TYPE(AdWatcher) {}

// The blueprint that the ad puts on the screen. The view finds its buttons and its text by paths
// that begin with the root's name, so renaming "House Ad" means changing those paths as well. The
// braces in the countdown format take the seconds left.
json Overlay()
{
    json close = {{"name", "Close"}, {"components", json::array({{{"type", "UIImage"}}, {{"type", "Button"}}})}};
    json skip = {{"name", "Skip"}, {"components", json::array({{{"type", "UIImage"}}, {{"type", "Button"}}})}};
    json countdown = {{"name", "Countdown"}, {"components", json::array({{{"type", "TextLabel"}}})}};
    json view = {{"type", "HouseAdView"},
                 {"seconds", 2},
                 {"closeButton", "House Ad/Close"},
                 {"skipButton", "House Ad/Skip"},
                 {"countdownText", "House Ad/Countdown"},
                 {"countdownFormat", "Награда через {} с"},
                 {"completeText", "Готово"}};
    // Anchors from 0 to 1 with no extra size stretch the backdrop over its whole parent, so a
    // pointer anywhere on the screen lands on the ad.
    json backdrop = {
        {"name", "Backdrop"},
        {"components",
         json::array({{{"type", "UIRect"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                      {{"type", "UIImage"}}})}};
    json root = {
        {"name", "House Ad"},
        {"components", json::array({{{"type", "UIRect"}}, {{"type", "Canvas"}}, {{"type", "UIRaycaster"}}, view})},
        {"children", json::array({backdrop, close, skip, countdown})}};
    return {{"type", "Blueprint"}, {"object", root}};
}

struct HouseAds : ::testing::Test {
    spytest::SceneWorld scene{0.1f};
    // Builds the scene and connects the watcher, but runs no frame: the ad's loading time begins
    // with the first frame a test runs. The overlay file is written first because the RewardedAd
    // refers to it by name.
    void Start()
    {
        scene.File("HouseAd.json", Overlay());
        json objects =
            json::array({{{"name", "EventSystem"}, {"components", json::array({{{"type", "UIEventSystem"}}})}},
                         {{"name", "Ad"},
                          {"components",
                           json::array({{{"type", "RewardedAd"}, {"houseAd", "HouseAd"}}, {{"type", "AdWatcher"}}})}}});
        scene.Start({{"objects", objects}});
        auto* ad = Ad();
        auto* watcher = Watcher();
        ad->onAdShown.AddListener<&AdWatcher::Shown>(watcher);
        ad->onAdRewarded.AddListener<&AdWatcher::Rewarded>(watcher);
        ad->onAdFailedToShow.AddListener<&AdWatcher::Failed>(watcher);
        ad->onAdClosed.AddListener<&AdWatcher::Closed>(watcher);
    }
    spy::RewardedAd* Ad() { return scene.Get<spy::RewardedAd>("Ad"); }
    AdWatcher* Watcher() { return scene.Get<AdWatcher>("Ad"); }
    // The cast to a reference throws if another ad service is the current one, so this is only for
    // tests that keep the house ads.
    spy::HouseAdService& Ads() { return dynamic_cast<spy::HouseAdService&>(spy::AdService::Current()); }
    // Runs one frame with the mouse button going down or up at a fixed point. A full click takes
    // two calls, Mouse(true, false) and then Mouse(false, true).
    void Mouse(bool down, bool up)
    {
        spy::InputFrame f;
        f.mousePresent = true;
        f.mousePosition = spy::Vec2(400, 300);
        f.pressed[0] = down;
        f.held[0] = down;
        f.released[0] = up;
        scene.Input().Push(f);
        scene.Frames(1);
    }
};

} // namespace

TEST_F(HouseAds, AnAdLoadsAfterItsDelayCountsDownAndOnlyThenOffersItsCloseButton)
{
    Start();
    // Nine frames of 0.1 s. The tenth, below, completes the second that a load takes.
    scene.Seconds(0.9f);
    EXPECT_FALSE(Ad()->IsReady()) << "a load takes a second";
    scene.Frames(1);
    EXPECT_TRUE(Ad()->IsReady());
    Ad()->Present();
    EXPECT_FALSE(Ad()->IsReady()) << "the loaded ad is spent";
    spy::SceneObject* overlay = Ads().Overlay();
    ASSERT_NE(overlay, nullptr);
    // The overlay belongs to the persistent scene, which is what lets it outlive the LoadScene
    // further down.
    EXPECT_EQ(overlay->GetScene(), &scene.World().PersistentScene());
    EXPECT_TRUE(Watcher()->events.empty()) << "events wait for the pointer phase";
    scene.Frames(1);
    EXPECT_EQ(Watcher()->events, (std::vector<std::string>{"shown"}));
    EXPECT_FALSE(scene.Find("House Ad/Close")->IsActiveSelf());
    EXPECT_TRUE(scene.Find("House Ad/Skip")->IsActiveSelf()) << "skipping is offered from the start";
    // The overlay is set to 2 seconds: one frame in it still reads 2, a second later it reads 1,
    // and after one more the closing text takes its place.
    EXPECT_EQ(scene.Get<spy::TextLabel>("House Ad/Countdown")->Text(), "Награда через 2 с");
    scene.Seconds(1.0f);
    EXPECT_EQ(scene.Get<spy::TextLabel>("House Ad/Countdown")->Text(), "Награда через 1 с");
    // A scene load under the ad leaves it on the screen.
    scene.World().LoadScene("After");
    scene.Seconds(1.0f);
    ASSERT_NE(Ads().Overlay(), nullptr);
    EXPECT_TRUE(scene.Find("House Ad/Close")->IsActiveSelf());
    EXPECT_FALSE(scene.Find("House Ad/Skip")->IsActiveSelf()) << "nothing is left to skip once the reward is earned";
    EXPECT_EQ(scene.Get<spy::TextLabel>("House Ad/Countdown")->Text(), "Готово");
}

TEST_F(HouseAds, TheGameSeesNoInputWhileAnAdIsOnTheScreen)
{
    Start();
    scene.Seconds(1.1f);
    // A click before the ad proves that the pointer does reach the watcher, so the unchanged
    // counts later on are the ad's doing.
    Mouse(true, false);
    Mouse(false, true);
    EXPECT_EQ(Watcher()->downs, 1);
    EXPECT_EQ(Watcher()->ups, 1);
    Ad()->Present();
    scene.Frames(1);
    Mouse(true, false);
    Mouse(false, true);
    EXPECT_EQ(Watcher()->downs, 1) << "the ad took the press";
    EXPECT_EQ(Watcher()->ups, 1);
    // The full 2 seconds pass before the close, so the reward is earned and "rewarded" comes ahead
    // of "closed".
    scene.Seconds(2.0f);
    scene.Get<spy::HouseAdView>("House Ad")->Close();
    scene.Frames(1);
    EXPECT_EQ(Watcher()->events, (std::vector<std::string>{"shown", "rewarded", "closed"}));
    Mouse(true, false);
    Mouse(false, true);
    EXPECT_EQ(Watcher()->downs, 2) << "the game has the input back once the ad is gone";
    EXPECT_EQ(Watcher()->ups, 2);
}

TEST_F(HouseAds, AnAdLayerThatAnswersOnAnotherThreadIsHeardOnTheMainThread)
{
    /// A network that reports from a thread of its own.
    class ThreadedAds : public spy::AdService {
    public:
        void Load(spy::RewardedAd&) override {}
        bool IsReady(const spy::RewardedAd&) const override { return true; }
        bool IsShowing() const override { return false; }
        void Present(spy::RewardedAd& ad) override
        {
            CountPresent();
            // The worker gets only the ad's id, taken here on the calling thread, and never
            // touches the component itself.
            spy::ObjectId id = ad.Id();
            std::thread network([this, id] {
                Post(id, spy::AdEventKind::Shown);
                Post(id, spy::AdEventKind::Rewarded);
                Post(id, spy::AdEventKind::Closed);
            });
            // All three events are posted before Present returns. That the watcher has still heard
            // nothing afterwards shows that Post only queues them, and isn't a matter of timing.
            network.join();
        }
    };
    Start();
    auto& threaded = scene.World().Install(std::make_unique<ThreadedAds>());
    // The alias makes the new service answer as the AdService. The listeners stay connected, as
    // they hang on the ad component and not on the service.
    scene.World().Alias<spy::AdService>(threaded);
    Ad()->Present();
    EXPECT_TRUE(Watcher()->events.empty());
    scene.Frames(1);
    EXPECT_EQ(Watcher()->events, (std::vector<std::string>{"shown", "rewarded", "closed"}));
    // The test's own thread is the one that runs the frames, so it counts as the main thread here.
    for (std::thread::id id : Watcher()->threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(threaded.Stats().rewards, 1);
}

TEST_F(HouseAds, ABannerSitsAtTheBottomCentreAndAnnouncesEachAppearance)
{
    scene.File("Banner.json", {{"type", "Sprite"}});
    json banner = {{"name", "Banner Ad Object"},
                   {"components", json::array({{{"type", "BannerAd"}, {"sprite", "Banner"}, {"size", {728, 90}}},
                                               {{"type", "AdWatcher"}}})}};
    scene.Start({{"objects", json::array({banner})}});
    auto* watcher = scene.Get<AdWatcher>("Banner Ad Object");
    // The listener is added after the scene's start but before its first frame, in time for the
    // first announcement.
    scene.Get<spy::BannerAd>("Banner Ad Object")->onBannerShown.AddListener<&AdWatcher::BannerShown>(watcher);
    scene.Frames(1);
    // The scene gives the banner object no children, so the BannerAd component makes this picture
    // itself.
    spy::UIRect* picture = scene.Get<spy::UIRect>("Banner Ad Object/Banner/Picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Size(), spy::Vec2(728, 90));
    spy::Vec3 p = picture->Owner().Position();
    EXPECT_FLOAT_EQ(p.x, 640.0f) << "the headless screen is 1280 wide";
    EXPECT_FLOAT_EQ(p.y, 0.0f) << "its bottom edge on the screen's";
    spy::Screen::Current().SetSize(364, 800);
    scene.Frames(1);
    // 364 is half of 728, so the height halves too, from 90 to 45, and the centre moves to 364 / 2
    // = 182.
    EXPECT_EQ(picture->Size(), spy::Vec2(364, 45)) << "a phone held upright: as wide as the screen, the same shape";
    EXPECT_FLOAT_EQ(picture->Owner().Position().x, 182.0f);
    // A frame runs while the banner is hidden, so switching it on again counts as a second
    // appearance.
    scene.Find("Banner Ad Object")->SetActive(false);
    scene.Frames(1);
    scene.Find("Banner Ad Object")->SetActive(true);
    scene.Frames(1);
    EXPECT_EQ(spy::AdService::Current().Stats().banners, 2);
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"banner", "banner"}))
        << "the load's appearance is announced in the first frame, after the listener came";
}
