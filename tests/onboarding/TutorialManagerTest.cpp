/*
 * Drives the tutorial through a small test scene, feeding it touches and button clicks and
 * checking which panel is on show. The fixture builds the scene from JSON; its gesture helpers
 * then push one frame of touches at a time, so simulated time advances with the input. Start must
 * come first, since the helpers look objects up in the running scene. A camera step goes through a
 * hint, a gesture the camera reports as a state, and a short delay before the next panel, and the
 * waits in the tests are chosen to land inside or beyond those phases.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/services/Preferences.h"
#include "engine/ui/Button.h"
#include "game/Scripts/Core/Main/System/CameraView3D.h"
#include "game/onboarding/TutorialManager.h"
#include "game/play/HiddenObjectManager.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;
using spy::Touch;
using spy::TouchPhase;
using State = Scripts::Core::Main::System::InputState;

namespace {

/// An orbit camera, a search controller and the tutorial with three panels: the pan and orbit
/// panels with a one-second hint, the zoom panel without one. 1/10 s a frame.
struct Tutorial {
    spytest::SceneWorld scene{0.1f};

    // Registers the data files before the scene starts, because the components name them by path,
    // and runs one frame so that a test begins with the tutorial already set up. Completed seeds
    // the stored flag; without a camera no gesture can be read as a state.
    void Start(bool completed = false, bool camera = true)
    {
        scene.File("Data/Clicks.json", {{"type", "ClickData"}});
        // The clip doubles the scale over exactly one second, so a hint's normalized time equals
        // the seconds it has played: after 0.3 s it reads 0.3.
        scene.File(
            "Hint.json",
            {{"type", "AnimationClip"},
             {"curves",
              json::array({{{"path", ""}, {"property", "localScale"}, {"keys", {{0, {1, 1, 1}}, {1, {2, 2, 2}}}}}})}});
        auto panel = [](const char* name, bool hint) {
            // Made an array explicitly, because a panel without a hint must still give an empty
            // list and not a null.
            json components = json::array();
            if (hint) components.push_back({{"type", "Animator"}, {"states", {{{"name", "Hint"}, {"clip", "Hint"}}}}});
            return json{{"name", name}, {"active", false}, {"components", components}};
        };
        auto button = [](const char* name) {
            return json{{"name", name}, {"components", json::array({{{"type", "Button"}}})}};
        };
        json objects = json::array(
            {{{"name", "Pivot"}},
             {{"name", "Manager"},
              {"components", json::array({{{"type", "HiddenObjectManager"}, {"clickData", "Data/Clicks"}}})}},
             button("Zoom"),
             {{"name", "Tutorial"},
              {"components", json::array({{{"type", "TutorialManager"},
                                           {"tutorialCanvases", {"Tutorial/Pan", "Tutorial/Orbit", "Tutorial/ZoomIn"}},
                                           {"playButton", "Tutorial/Play"},
                                           {"zoomButton", "Zoom"}}})},
              {"children",
               json::array({panel("Pan", true), panel("Orbit", true), panel("ZoomIn", false), button("Play")})}}});
        if (camera)
            objects.push_back({{"name", "Camera"},
                               {"position", {0, 0, -10}},
                               {"components", json::array({{{"type", "Camera"}},
                                                           {{"type", "CameraView3D"}, {"orbitTarget", "Pivot"}}})}});
        // The store is moved into the scene below, so the flag has to be set here, before the
        // tutorial first reads it.
        auto prefs = spy::PreferencesStore::OpenInMemory();
        if (completed) prefs->SetInt("TutorialCompleted", 1);
        scene.Start({{"objects", objects}}, 0, std::move(prefs));
        scene.Frames(1);
    }

    TutorialManager* Manager() { return scene.Get<TutorialManager>("Tutorial"); }
    bool Shown(const char* panel) { return scene.Find(std::string("Tutorial/") + panel)->IsActiveSelf(); }
    /// The step on show: the first panel active, or -1.
    int Step()
    {
        const char* panels[] = {"Pan", "Orbit", "ZoomIn"};
        for (int i = 0; i < 3; ++i)
            if (Shown(panels[i])) return i;
        return -1;
    }
    float HintTime(const char* panel)
    {
        // Works for Pan and Orbit only; ZoomIn is built without an Animator.
        return scene.Get<spy::Animator>(std::string("Tutorial/") + panel)->CurrentStateInfo().normalizedTime;
    }
    bool SearchEnabled() { return scene.Get<HiddenObjectManager>("Manager")->IsEnabled(); }

    // Gestures, one frame per list of touches; a frame with no fingers ends each.
    void Pan() { PanBy(3); }
    // The finger moves 20 units to the right a frame: with three moves it goes 300, 320, 340, 360,
    // which takes six frames or 0.6 s with the landing, the lift and the empty frame.
    void PanBy(int moves)
    {
        scene.Touches({Touch{0, TouchPhase::Began, {300, 300}, {0, 0}}});
        for (int i = 1; i <= moves; ++i) scene.Touches({Touch{0, TouchPhase::Moved, {300.0f + 20 * i, 300}, {20, 0}}});
        scene.Touches({Touch{0, TouchPhase::Ended, {300.0f + 20 * moves, 300}, {0, 0}}});
        scene.Touches({});
    }
    // Both fingers land in the same frame and move in parallel, staying 100 apart, so that nothing
    // here looks like a pinch.
    void Orbit()
    {
        scene.Touches(
            {Touch{0, TouchPhase::Began, {300, 300}, {0, 0}}, Touch{1, TouchPhase::Began, {400, 300}, {0, 0}}});
        for (int i = 1; i <= 3; ++i)
            scene.Touches({Touch{0, TouchPhase::Moved, {300.0f + 20 * i, 300}, {20, 0}},
                           Touch{1, TouchPhase::Moved, {400.0f + 20 * i, 300}, {20, 0}}});
        scene.Touches(
            {Touch{0, TouchPhase::Ended, {360, 300}, {0, 0}}, Touch{1, TouchPhase::Ended, {460, 300}, {0, 0}}});
        scene.Touches({});
    }
    /// A pan joined by a second finger: the gesture turns into an orbit.
    void PanThenSecondFinger()
    {
        scene.Touches({Touch{0, TouchPhase::Began, {300, 300}, {0, 0}}});
        scene.Touches({Touch{0, TouchPhase::Moved, {320, 300}, {20, 0}}});
        // The second finger lands while the first is already moving, 100 to its right; from the
        // next frame both move together as in Orbit.
        scene.Touches(
            {Touch{0, TouchPhase::Moved, {340, 300}, {20, 0}}, Touch{1, TouchPhase::Began, {440, 300}, {0, 0}}});
        scene.Touches(
            {Touch{0, TouchPhase::Moved, {360, 300}, {20, 0}}, Touch{1, TouchPhase::Moved, {460, 300}, {20, 0}}});
        scene.Touches(
            {Touch{0, TouchPhase::Ended, {360, 300}, {0, 0}}, Touch{1, TouchPhase::Ended, {460, 300}, {0, 0}}});
        scene.Touches({});
    }
    // Raises the button's click directly, with no touch and no frame, so the camera sees no
    // gesture from it.
    void ClickZoom() { scene.Get<spy::Button>("Zoom")->Click(); }
};

} // namespace

TEST(TutorialManager, ExpectedStatesByStep)
{
    EXPECT_EQ(TutorialManager::ExpectedState(0), State::Panning);
    EXPECT_EQ(TutorialManager::ExpectedState(1), State::Rotating);
    EXPECT_EQ(TutorialManager::ExpectedState(2), State::None);
    EXPECT_EQ(TutorialManager::ExpectedState(7), State::None);
}

TEST(TutorialManager, CameraStepsEndAFifthOfASecondAfterTheExpectedGestureLifts)
{
    struct Case {
        const char* name;
        void (Tutorial::*gesture)();
        /// The step shown after the gesture and a wait of 0.1 s, then after 0.2 s more.
        int stepAtOnce;
        int stepLater;
    } cases[] = {
        {"a one-finger pan", &Tutorial::Pan, 0, 1},
        {"a pan that a second finger joins still counts", &Tutorial::PanThenSecondFinger, 0, 1},
        {"two fingers landing together are the wrong gesture", &Tutorial::Orbit, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tutorial t;
        t.Start();
        EXPECT_FALSE(t.SearchEnabled()) << "taps find nothing while the tutorial runs";
        t.scene.Seconds(1.0f); // the pan panel's hint
        (t.*c.gesture)();
        EXPECT_EQ(t.Step(), c.stepAtOnce);
        // With the empty frame that ended the gesture this makes about 0.4 s since the lift, well
        // past the delay of 0.2 s, so a panel still on show has not been completed.
        t.scene.Seconds(0.3f);
        EXPECT_EQ(t.Step(), c.stepLater);
    }
}

TEST(TutorialManager, AWrongGestureReplaysTheHintWhenItsFingersLiftAndTheRightOneThenCompletes)
{
    Tutorial t;
    t.Start();
    t.scene.Seconds(1.2f);
    EXPECT_FLOAT_EQ(t.HintTime("Pan"), 1.0f) << "the hint played once and holds its end";
    t.Orbit();
    EXPECT_FLOAT_EQ(t.HintTime("Pan"), 1.0f) << "nothing while the gesture lasts";
    t.scene.Frames(1); // the camera reads None from the frame without fingers
    EXPECT_LT(t.HintTime("Pan"), 0.3f) << "replayed from the start once the fingers lifted";
    // Gestures during the replay are not looked at; after it the pan completes the step.
    t.scene.Seconds(1.0f);
    t.Pan();
    t.scene.Seconds(0.3f);
    EXPECT_EQ(t.Step(), 1);
    // The orbit step: a pan is wrong there, an orbit right.
    t.scene.Seconds(1.0f);
    t.Pan();
    // The wrong pan restarts the orbit hint as well, and this wait gives the replay time to run
    // out before the orbit is made.
    t.scene.Seconds(1.0f);
    EXPECT_EQ(t.Step(), 1);
    t.Orbit();
    t.scene.Seconds(0.3f);
    EXPECT_EQ(t.Step(), 2);
}

TEST(TutorialManager, AZoomClickCountsOnlyDuringItsOwnStep)
{
    Tutorial t;
    t.Start();
    t.scene.Seconds(1.0f);
    t.ClickZoom();
    t.Pan();
    // The delay of 0.2 s and the hint of 1 s take 1.2 s of this wait; an orbit made sooner would
    // fall into the hint and be ignored.
    t.scene.Seconds(1.5f); // the step ends; the orbit panel's hint plays
    t.Orbit();
    t.scene.Seconds(0.3f);
    ASSERT_EQ(t.Step(), 2) << "the zoom panel has no hint, so it is shown without a wait";
    t.scene.Seconds(1.0f);
    EXPECT_EQ(t.Step(), 2) << "the click made during the pan step does not count";
    t.ClickZoom();
    // One frame is 0.1 s, half of the delay, so the panel is still up; the 0.3 s that follow take
    // it past the end.
    t.scene.Frames(1);
    EXPECT_EQ(t.Step(), 2);
    t.scene.Seconds(0.3f);
    EXPECT_EQ(t.Step(), -1) << "every panel done";
    EXPECT_FALSE(t.SearchEnabled()) << "finishing the steps does not end the tutorial";
    EXPECT_TRUE(t.scene.Find("Tutorial")->IsActiveSelf());
    EXPECT_EQ(spy::Prefs().GetInt("TutorialCompleted", 0), 0);
}

TEST(TutorialManager, ThePlayButtonEndsTheTutorialForGoodFromAnyStep)
{
    Tutorial t;
    t.Start();
    t.scene.Seconds(1.0f);
    t.Pan();
    t.scene.Seconds(0.5f);
    ASSERT_TRUE(t.Shown("Orbit"));
    t.scene.Get<spy::Button>("Tutorial/Play")->Click();
    // Checked without a frame in between: the click itself hides the panel, switches off the
    // tutorial object, enables the search again and stores the flag.
    EXPECT_FALSE(t.Shown("Orbit"));
    EXPECT_FALSE(t.scene.Find("Tutorial")->IsActiveSelf());
    EXPECT_TRUE(t.SearchEnabled());
    EXPECT_EQ(spy::Prefs().GetInt("TutorialCompleted", 0), 1);
}

TEST(TutorialManager, ACompletedTutorialNeverStartsAndWithoutACameraOnlyPlayEndsIt)
{
    {
        Tutorial t;
        t.Start(true);
        EXPECT_FALSE(t.scene.Find("Tutorial")->IsActiveSelf());
        EXPECT_TRUE(t.SearchEnabled()) << "the search controller is never switched off";
        EXPECT_EQ(t.Step(), -1);
    }
    {
        Tutorial t;
        t.Start(false, false);
        t.scene.Seconds(1.0f);
        // The same pan that completes this step when a camera is there, made after the hint's
        // second.
        t.Pan();
        t.scene.Seconds(1.0f);
        EXPECT_EQ(t.Step(), 0) << "every camera reading is None";
        EXPECT_EQ(t.Manager()->GetCurrentCameraState(), State::None);
    }
}
