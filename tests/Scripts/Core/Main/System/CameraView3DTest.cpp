/*
 * Checks the orbiting camera: finger and mouse gestures, the two zoom distances, the glide towards
 * a goal, the return to the start pose and the box that holds the camera in. Input changes goals
 * and angles, and the pivot and camera follow over the next frames, so the tests read
 * targetPosition at once but run more frames before they judge positions. Private state such as
 * the gesture and the angles is read through the component's encoded fields. Most scenes come from
 * OrbitScene, with a pivot at the origin and a camera already standing on its orbit.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/ScriptedInput.h"
#include "engine/content/FieldJson.h"
#include "engine/input/InputState.h"
#include "game/Scripts/Core/Main/System/CameraView3D.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;
using Scripts::Core::Main::System::CameraView3D;
using spy::Touch;
using spy::TouchPhase;
using spy::Vec2;
using spy::Vec3;

namespace {

// Builds a pivot at the origin and a camera at the pose its own settings ask for: 8 units away at
// a pitch of 30 degrees is 8 * sin 30 = 4 up and 8 * cos 30 = 6.928 back. The first frames
// therefore bring no glide of their own. With uiInCorner a canvas with one element is added for
// the tests on input over the UI.
json OrbitScene(json cameraFields = json::object(), bool uiInCorner = false)
{
    json view = {{"type", "CameraView3D"},
                 {"orbitTarget", "Pivot"},
                 {"initialX", 30},
                 {"xMinLimit", -45},
                 {"xMaxLimit", 45},
                 {"yMinLimit", 0},
                 {"yMaxLimit", 80},
                 {"zoomButtonNearObject", "Near"},
                 {"zoomButtonFarObject", "Far"}};
    // A test's own fields replace the defaults above, limits included.
    view.update(cameraFields);
    json objects = {{{"name", "Pivot"}},
                    {{"name", "Camera"},
                     {"position", {0, 4, -6.928}},
                     {"rotation", {30, 0, 0}},
                     {"components", json::array({{{"type", "Camera"}}, view})}},
                    {{"name", "Near"}},
                    {{"name", "Far"}}};
    if (uiInCorner) {
        // Anchors and pivot at (0, 0) put the element's corner on the screen origin, the point
        // that is asked about when no finger is down.
        json corner = {
            {"name", "Corner"},
            {"components",
             json::array({{{"type", "UIRect"}, {"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pivot", {0, 0}}},
                          {{"type", "UIImage"}}})}};
        objects.push_back({{"name", "EventSystem"}, {"components", json::array({{{"type", "UIEventSystem"}}})}});
        objects.push_back({{"name", "Canvas"},
                           {"components", json::array({{{"type", "Canvas"}}, {{"type", "UIRaycaster"}}})},
                           {"children", json::array({corner})}});
    }
    return {{"objects", objects}};
}

// Each frame lasts 0.1 seconds. `view` points into the scene and is valid once Start has run.
struct OrbitCamera : ::testing::Test {
    spytest::SceneWorld scene{0.1f};
    CameraView3D* view = nullptr;
    void Start(json fields = json::object(), bool ui = false)
    {
        scene.Start(OrbitScene(std::move(fields), ui));
        scene.Frames(1);
        view = scene.Get<CameraView3D>("Camera");
        ASSERT_NE(view, nullptr);
    }
    // Gives the fields by their encoded names, which lets a test read `_cameraX`, `currentState`
    // or `targetDistance`; the gesture state comes out as its name.
    json State() { return spy::EncodeObjectFields(*view); }
    // The movement comes before the position in the arguments. The position stays at the screen
    // centre unless given, so most gestures here are described by their movement alone.
    static Touch T(int id, TouchPhase phase, Vec2 delta = Vec2(0.0f), Vec2 at = Vec2(640, 360))
    {
        return Touch{id, phase, at, delta};
    }
};

} // namespace

TEST(CameraView3DClamp, WrapsOnceThenClampsAndAcceptsReversedRanges)
{
    // An angle beyond 360 either way is brought back by one turn before the limits apply: -370
    // becomes -10, which 0..80 raises to 0 and -20..80 keeps. 370 becomes 10 although 0..400 would
    // hold it, and 725 becomes 365, since only one turn is taken off. Limits in the wrong order
    // are swapped, so 95 in 80..0 gives 80.
    struct Case {
        float angle, min, max, expected;
    } cases[] = {{-10, 0, 80, 0},   {95, 0, 80, 80},    {-370, 0, 80, 0}, {-370, -20, 80, -10},
                 {370, 0, 400, 10}, {725, 0, 400, 365}, {40, 80, 0, 40},  {95, 80, 0, 80}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraView3D::ClampAngle(c.angle, c.min, c.max), c.expected)
            << c.angle << " in " << c.min << ".." << c.max;
}

TEST_F(OrbitCamera, TwoMovingFingersOrbitByTheirMeanMovementWithinTheLimits)
{
    // The camera starts at yaw 0 and pitch 30, and a mean pixel is worth 0.1 degree. Movements of
    // (100, 40) and (0, 0) have the mean (50, 20), so yaw goes to -5 and pitch to 32. A mean of
    // -1000 would turn 100 degrees, which the limits cut to yaw 45 or pitch 0.
    struct Case {
        const char* what;
        json fields;
        Vec2 delta0, delta1;
        float yaw, pitch;
    } cases[] = {
        {"a mean of 10 pixels turns 1 degree", json::object(), Vec2(100, 0), Vec2(100, 0), -10.0f, 30.0f},
        {"the mean of the two fingers", json::object(), Vec2(100, 40), Vec2(0, 0), -5.0f, 32.0f},
        {"inverted rotation reverses both axes",
         {{"invertRotation", true}},
         Vec2(100, 40),
         Vec2(100, 40),
         10.0f,
         26.0f},
        {"sensitivity scales it", {{"orbitSensitivity", 2}}, Vec2(100, 0), Vec2(100, 0), -20.0f, 30.0f},
        {"yaw stops at its limit", json::object(), Vec2(-1000, 0), Vec2(-1000, 0), 45.0f, 30.0f},
        {"pitch stops at its limit", json::object(), Vec2(0, -1000), Vec2(0, -1000), 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so that the angles start from the same pose.
        spytest::SceneWorld fresh{0.1f};
        fresh.Start(OrbitScene(c.fields));
        fresh.Frames(1);
        // The first frame only puts the fingers down; the turn comes from the movement in the
        // second.
        fresh.Touches({T(0, TouchPhase::Began), T(1, TouchPhase::Began)});
        fresh.Touches({T(0, TouchPhase::Moved, c.delta0), T(1, TouchPhase::Moved, c.delta1)});
        json s = spy::EncodeObjectFields(*fresh.Get<CameraView3D>("Camera"));
        EXPECT_FLOAT_EQ(s["_cameraX"].get<float>(), c.yaw);
        EXPECT_FLOAT_EQ(s["_cameraY"].get<float>(), c.pitch);
        EXPECT_EQ(s["currentState"], "Rotating");
    }
}

TEST_F(OrbitCamera, TheGestureStateMachine)
{
    Start();
    struct Frame {
        std::vector<Touch> touches;
        const char* state;
        bool pivotMoves;
    };
    // A second finger ends the pan's movement at once, yet the state stays Panning until both
    // fingers move. Once rotating, one lifted finger does not lead back to panning: the finger
    // left over may move without shifting the pivot, and only when it lifts does the state return
    // to None. Three fingers start nothing.
    std::vector<Frame> frames = {
        {{T(0, TouchPhase::Began)}, "Panning", false},
        {{T(0, TouchPhase::Moved, Vec2(50, 0))}, "Panning", true},
        {{T(0, TouchPhase::Stationary)}, "Panning", false},
        {{T(0, TouchPhase::Moved, Vec2(10, 0)), T(1, TouchPhase::Began)}, "Panning", false},
        {{T(0, TouchPhase::Moved, Vec2(10, 0)), T(1, TouchPhase::Stationary)}, "Panning", false},
        {{T(0, TouchPhase::Moved, Vec2(10, 0)), T(1, TouchPhase::Moved, Vec2(10, 0))}, "Rotating", false},
        {{T(0, TouchPhase::Ended), T(1, TouchPhase::Moved, Vec2(10, 0))}, "Rotating", false},
        {{T(1, TouchPhase::Moved, Vec2(30, 0))}, "Rotating", false},
        {{T(1, TouchPhase::Ended)}, "None", false},
        {{T(2, TouchPhase::Began), T(3, TouchPhase::Began), T(4, TouchPhase::Began)}, "None", false},
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        Vec3 before = view->targetPosition;
        spy::InputFrame f;
        for (const Touch& t : frames[i].touches) f.AddTouch(t);
        scene.Input().Push(f);
        scene.Frames(1);
        EXPECT_EQ(State()["currentState"], frames[i].state);
        // Looks at the goal, not at the pivot itself, which would still be gliding from an earlier
        // frame.
        EXPECT_EQ(view->targetPosition != before, frames[i].pivotMoves);
    }
}

TEST_F(OrbitCamera, OneFingerPansTheGoalOverTheGroundHalfAsFarAtNearZoom)
{
    Start();
    scene.Touches({T(0, TouchPhase::Began)});
    scene.Touches({T(0, TouchPhase::Moved, Vec2(100, 0))});
    // 100 pixels at far zoom move the goal by 0.5, against the finger's direction.
    EXPECT_NEAR(view->targetPosition.x, -0.5f, 1e-4f) << "the scene follows the finger";
    EXPECT_FLOAT_EQ(view->targetPosition.y, 0.0f);
    scene.Touches({T(0, TouchPhase::Moved, Vec2(0, 100))});
    // The flattened forward of a camera pitched 30 degrees is cos 30 long, not 1.
    EXPECT_NEAR(view->targetPosition.z, -0.5f * std::cos(glm::radians(30.0f)), 1e-3f);
    scene.Touches({T(0, TouchPhase::Ended)});
    view->ToggleZoomButton();
    // The goal still holds the earlier pans, so the near pan is measured as a difference. It is
    // 0.25, half of 0.5, and not in proportion to the distances 3 and 8.
    Vec3 before = view->targetPosition;
    scene.Touches({T(0, TouchPhase::Began)});
    scene.Touches({T(0, TouchPhase::Moved, Vec2(100, 0))});
    EXPECT_NEAR(view->targetPosition.x - before.x, -0.25f, 1e-4f);
}

TEST_F(OrbitCamera, TheZoomButtonTogglesBetweenTwoDistancesAndShowsWhichOne)
{
    Start();
    auto near = scene.Find("Near");
    auto far = scene.Find("Far");
    EXPECT_FALSE(near->IsActiveSelf());
    EXPECT_TRUE(far->IsActiveSelf());
    view->ToggleZoomButton();
    EXPECT_FLOAT_EQ(State()["targetDistance"].get<float>(), 3.0f);
    EXPECT_TRUE(near->IsActiveSelf());
    view->ToggleZoomButton();
    EXPECT_FLOAT_EQ(State()["targetDistance"].get<float>(), 8.0f);
    EXPECT_FALSE(near->IsActiveSelf());

    // With isZoom off the button does nothing: distance and shown object stay as the last toggle
    // left them.
    view->isZoom = false;
    view->ToggleZoomButton();
    EXPECT_FLOAT_EQ(State()["targetDistance"].get<float>(), 8.0f);
    EXPECT_TRUE(far->IsActiveSelf());
}

TEST_F(OrbitCamera, ASmoothingTimeOfZeroReachesTheGoalInTheSameFrame)
{
    Start({{"panSmoothTime", 0}, {"zoomSmoothTime", 0}});
    // The goal is written directly, as another component could do it, without any gesture.
    view->targetPosition = Vec3(2, 0, 1);
    scene.Frames(1);
    spy::SceneObject* pivot = scene.Find("Pivot");
    spy::SceneObject* camera = scene.Find("Camera");
    EXPECT_EQ(pivot->Position(), Vec3(2, 0, 1));
    EXPECT_NEAR(glm::distance(camera->Position(), pivot->Position()), 8.0f, 1e-4f);
    // Going 8 units along the camera's forward direction has to end on the pivot, which checks
    // distance and direction together.
    EXPECT_NEAR(glm::length(camera->Position() + camera->Forward() * 8.0f - pivot->Position()), 0.0f, 1e-3f)
        << "the camera looks straight at the pivot";
}

TEST(OrbitCameraGlide, AMovedGoalIsReachedWithinOneSmoothingTimeKeepingTheRotation)
{
    spytest::SceneWorld smooth{0.05f};
    smooth.Start(OrbitScene());
    smooth.Frames(1);
    auto* v = smooth.Get<CameraView3D>("Camera");
    spy::Quat rotation = smooth.Find("Camera")->Rotation();
    v->targetPosition = Vec3(1, 0, 0);
    smooth.Frames(1);
    float first = smooth.Find("Pivot")->Position().x;
    // After one frame of 0.05 seconds the pivot is under way but not there, so the goal is neither
    // ignored nor jumped to.
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 1.0f);
    smooth.Seconds(0.2f);
    EXPECT_GT(smooth.Find("Pivot")->Position().x, 0.99f) << "after one smoothing time the gap is under 1 %";
    // The angle of the turn between the two rotations; 0 means they are the same.
    EXPECT_LT(glm::angle(rotation * glm::inverse(smooth.Find("Camera")->Rotation())), 1e-3f)
        << "moving the pivot keeps the rotation";
}

TEST_F(OrbitCamera, WithNoFingerDownAUIElementAtTheScreenOriginFreezesTheState)
{
    Start(json::object(), true);
    scene.Touches({T(0, TouchPhase::Began, Vec2(0.0f), Vec2(600, 400))});
    EXPECT_EQ(State()["currentState"], "Panning");
    // No touch is sent in these frames, not even an end, so the component sees a finger count of
    // zero while its state is still Panning.
    scene.Frames(3);
    EXPECT_EQ(State()["currentState"], "Panning") << "the origin is over the corner element, so nothing changes";
}

TEST(OrbitCameraMouse, InAMouseDrivenWindowTheOverUITestAsksAboutTheMousePosition)
{
    struct Case {
        const char* what;
        bool elementAtOrigin;
        Vec2 from, to;
        bool orbits;
    } cases[] = {
        {"a left drag on the button does not orbit", false, Vec2(640, 360), Vec2(660, 370), false},
        {"a left drag away from the UI orbits, though an element covers the screen origin", true, Vec2(900, 200),
         Vec2(920, 210), true},
        {"a drag that starts on the button orbits once the pointer has left it", false, Vec2(640, 360), Vec2(900, 360),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json scene = OrbitScene(json::object(), true);
        for (json& o : scene["objects"])
            if (o["name"] == "Canvas") {
                // Cases without an element at the origin drop the corner element; the button is
                // added in all of them.
                if (!c.elementAtOrigin) o["children"] = json::array();
                o["children"].push_back({{"name", "Button"},
                                         {"components", json::array({{{"type", "UIRect"}, {"sizeDelta", {200, 100}}},
                                                                     {{"type", "UIImage"}}})}});
            }
        spytest::SceneWorld world{0.1f};
        world.Start(scene);
        // Switched on before the first frame, so that the component never runs in this world as if
        // it were driven by touch.
        spy::InputState::Current().SetMouseDriven(true);
        world.Frames(1);
        auto* view = world.Get<CameraView3D>("Camera");
        const float yaw = spy::EncodeObjectFields(*view)["_cameraX"].get<float>();
        // Five frames from `from` to `to`, the press in the first and the button held throughout.
        // In the last case x runs through 640, 705, 770, 835 and 900, so the drag starts on the
        // button and ends well away from it.
        for (int i = 0; i <= 4; ++i) {
            spy::InputFrame f;
            f.mousePresent = true;
            f.mousePosition = c.from + (c.to - c.from) * (static_cast<float>(i) / 4.0f);
            f.pressed[0] = i == 0;
            f.held[0] = true;
            world.Input().Push(f);
            world.Frames(1);
        }
        const float after = spy::EncodeObjectFields(*view)["_cameraX"].get<float>();
        if (c.orbits)
            EXPECT_NE(after, yaw);
        else
            EXPECT_EQ(after, yaw);
        // Switched back for each case, so that the setting does not carry over into what runs
        // next.
        spy::InputState::Current().SetMouseDriven(false);
    }
}

TEST_F(OrbitCamera, CentringTheViewGlidesBackToTheStartPoseAfterPanOrbitAndZoom)
{
    Start();
    spy::SceneObject* camera = scene.Find("Camera");
    spy::SceneObject* pivot = scene.Find("Pivot");
    const Vec3 startCamera = camera->Position();
    const spy::Quat startRotation = camera->Rotation();
    scene.Touches({T(0, TouchPhase::Began)});
    // At 0.005 units per pixel this moves the goal 15 units across and 10 * cos 30 = 8.66 in
    // depth.
    scene.Touches({T(0, TouchPhase::Moved, Vec2(3000, -2000))});
    scene.Touches({T(0, TouchPhase::Ended)});
    scene.Touches({T(0, TouchPhase::Began), T(1, TouchPhase::Began)});
    // The mean of (200, 150) turns yaw to -20 and pitch to 45, both inside the limits, so the
    // reset has real angles to undo.
    scene.Touches({T(0, TouchPhase::Moved, Vec2(200, 150)), T(1, TouchPhase::Moved, Vec2(200, 150))});
    scene.Touches({T(0, TouchPhase::Ended), T(1, TouchPhase::Ended)});
    view->ToggleZoomButton();
    // The glide has to be well advanced before the reset, or the view would hardly have left its
    // start pose.
    scene.Seconds(1.0f);
    ASSERT_GT(glm::distance(pivot->Position(), Vec3(0.0f)), 5.0f) << "the pan took the view far away";

    view->ResetView();
    scene.Seconds(1.5f);
    EXPECT_LT(glm::distance(pivot->Position(), Vec3(0.0f)), 1e-3f);
    EXPECT_LT(glm::distance(camera->Position(), startCamera), 1e-3f);
    EXPECT_LT(glm::angle(startRotation * glm::inverse(camera->Rotation())), 1e-3f);
    EXPECT_TRUE(scene.Find("Far")->IsActiveSelf()) << "back at far zoom, and the button shows it";
    EXPECT_FALSE(scene.Find("Near")->IsActiveSelf());
    EXPECT_FALSE(State()["isAtNearZoom"].get<bool>());

    // The next orbit counts from the start angles again, not from where the last one ended.
    scene.Touches({T(0, TouchPhase::Began), T(1, TouchPhase::Began)});
    // Had the reset left the angles alone, this turn would end at yaw -20 - 10 = -30 and pitch 45.
    scene.Touches({T(0, TouchPhase::Moved, Vec2(100, 0)), T(1, TouchPhase::Moved, Vec2(100, 0))});
    EXPECT_FLOAT_EQ(State()["_cameraX"].get<float>(), -10.0f);
    EXPECT_FLOAT_EQ(State()["_cameraY"].get<float>(), 30.0f);
}

TEST(OrbitCameraReset, CentringTheViewOfACameraWithoutAPivotDoesNothing)
{
    spytest::SceneWorld scene{0.1f};
    // The component gets no orbitTarget, so there is no pivot and no start pose to return to.
    json objects = {{{"name", "Camera"},
                     {"position", {1, 2, 3}},
                     {"components", json::array({{{"type", "Camera"}}, {{"type", "CameraView3D"}}})}}};
    scene.Start({{"objects", objects}});
    scene.Frames(1);
    scene.Call("Camera", "CameraView3D", "ResetView");
    scene.Frames(2);
    EXPECT_EQ(scene.Find("Camera")->Position(), Vec3(1, 2, 3));
}

TEST_F(OrbitCamera, TheBoundsKeepTheCameraInsideThroughPansOrbitsZoomsAndWrittenGoals)
{
    // A room 10 wide, 5 high and 10 deep around the pivot; the default far zoom of 8 at 30
    // degrees would put the camera 6.9 in front of the pivot, so the arm is pulled in.
    Start({{"cameraBoundsMin", {-5, 0.5, -5}}, {"cameraBoundsMax", {5, 5, 5}}});
    // Allows a thousandth of a unit on each side, as the camera comes to rest on the box's faces.
    auto inside = [&](const char* what) {
        const Vec3 p = scene.Find("Camera")->Position();
        SCOPED_TRACE(what);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(p[i], view->cameraBoundsMin[i] - 1e-3f) << i;
            EXPECT_LE(p[i], view->cameraBoundsMax[i] + 1e-3f) << i;
        }
    };
    inside("the start pose");
    // The arm is shortened along its own line: with the camera stopped at z -5, it is 5 / cos 30 =
    // 5.77 long instead of 8 and ends 2.89 above the pivot. That is why the view direction below
    // is unchanged.
    EXPECT_NEAR(scene.Find("Camera")->Position().z, -5.0f, 1e-3f) << "pulled in to the box's front";
    const Vec3 pivot = scene.Find("Pivot")->Position();
    const Vec3 camera = scene.Find("Camera")->Position();
    EXPECT_NEAR(glm::dot(glm::normalize(pivot - camera), scene.Find("Camera")->Forward()), 1.0f, 1e-4f)
        << "it still looks straight at the pivot";

    // A long pan to the side: the pivot's goal stops at the wall, and so does the camera.
    scene.Touches({T(0, TouchPhase::Began)});
    // Each move asks for 0.5 to the right, 20 units in all, while the wall is at 5.
    for (int i = 0; i < 40; ++i) scene.Touches({T(0, TouchPhase::Moved, Vec2(-100, 0))});
    scene.Touches({T(0, TouchPhase::Ended)});
    scene.Frames(10);
    EXPECT_FLOAT_EQ(view->targetPosition.x, 5.0f);
    inside("after the pan");
    // An orbit to the yaw limit, both zooms.
    for (int i = 0; i < 30; ++i)
        scene.Touches({T(0, TouchPhase::Moved, Vec2(40, 40)), T(1, TouchPhase::Moved, Vec2(40, 40))});
    // The 30 moves ask for 4 degrees each on both axes, 120 of yaw and 150 of pitch, so the limits
    // of 45 and 80 stop them. At pitch 80 the far arm would reach 7.9 up, beyond the box's top at
    // 5.
    scene.Touches({T(0, TouchPhase::Ended), T(1, TouchPhase::Ended)});
    // Two toggles go to near zoom and back to far, so both arm lengths are tried at the angles the
    // orbit left.
    for (int i = 0; i < 2; ++i) {
        view->ToggleZoomButton();
        scene.Frames(10);
        inside("after a zoom");
    }
    // A goal written from outside (a glide) beyond the box.
    view->targetPosition = Vec3(40, -3, 40);
    scene.Frames(20);
    // The goal's height of -3 is below the box and is still kept; only the camera itself is held
    // inside in height.
    EXPECT_EQ(view->targetPosition, Vec3(5, -3, 5)) << "across inside the box, at any height";
    inside("after a written goal");
}

TEST_F(OrbitCamera, WithoutBoundsTheArmIsNeverPulledIn)
{
    Start();
    view->targetPosition = Vec3(1000, 0, -1000);
    scene.Frames(30);
    EXPECT_NEAR(glm::distance(scene.Find("Camera")->Position(), scene.Find("Pivot")->Position()), 8.0f, 1e-2f);
    // With no bounds set, the clamp hands back even huge values exactly.
    EXPECT_EQ(view->ClampToBounds(Vec3(1e30f, -1e30f, 0)), Vec3(1e30f, -1e30f, 0));
}
