/*
 * Drives a CameraView2D with simulated mouse, wheel and touch input and checks where the camera
 * ends up and how large its view is. The camera looks straight at one picture, so the expected
 * values follow from half-widths, half-heights and pixels per world unit. The fixture builds a
 * world from JSON, and its helpers turn a gesture into a series of input frames, each run before
 * the next is sent. Start has to come first, since it sets the world, view and camera the helpers
 * use. The aspect-ratio test builds its own worlds, because it needs another screen size before
 * the scene starts.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/input/InputState.h"
#include "engine/render/Sprite.h"
#include "engine/spatial/Camera.h"
#include "game/Scripts/Core/Main/System/CameraView2D.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;
using Scripts::Core::Main::System::CameraView2D;
using spy::Touch;
using spy::TouchPhase;
using spy::Vec2;
using spy::Vec3;

namespace {

/// A 20 x 12 picture (2000 x 1200 texels at 100 per unit) centred at `picture`, seen by an
/// orthographic camera of size 3 at (0, 0, -10): 120 pixels per world unit on a 1280 x 720 screen.
json FlatScene(json viewFields = json::object(), Vec3 picture = Vec3(0.0f))
{
    json view = {{"type", "CameraView2D"}, {"backgroundSprite", "Background"}};
    // Fields given by a test win over the defaults above and may add new ones.
    view.update(viewFields);
    return {
        {"objects",
         {{{"name", "Main Camera"},
           {"position", {0, 0, -10}},
           {"components", json::array({{{"type", "Camera"}, {"orthographic", true}, {"orthographicSize", 3}}, view})}},
          {{"name", "Background"},
           {"position", {picture.x, picture.y, picture.z}},
           {"components", json::array({{{"type", "SpriteRenderer"}, {"sprite", "sprites/Picture"}}})}}}}};
}

// The world owns the scene; view and camera are plain pointers into it. Each Start replaces all
// three, so a pointer or reference taken before a restart must not be used after it.
struct FlatCamera : ::testing::Test {
    std::unique_ptr<spytest::SceneWorld> world;
    CameraView2D* view = nullptr;
    spy::Camera* camera = nullptr;

    /// A fresh world for each call, so a table of cases can start over.
    void Start(json fields = json::object(), Vec3 picture = Vec3(0.0f), int pictureTexels = 2000)
    {
        // The old world is destroyed first. With the assignment alone, the new world would be
        // built while the old one still exists.
        world.reset();
        world = std::make_unique<spytest::SceneWorld>(1.0f / 60.0f);
        spytest::SceneWorld& scene = *world;
        // The height is three fifths of the width, so 2000 texels give 1200, which is 20 x 12
        // units at 100 per unit.
        scene.File(
            "sprites/Picture.json",
            {{"type", "Sprite"}, {"rect", {0, 0, pictureTexels, pictureTexels * 3 / 5}}, {"pixelsPerUnit", 100}});
        scene.Start(FlatScene(std::move(fields), picture));
        scene.Frames(1);
        view = scene.Get<CameraView2D>("Main Camera");
        camera = scene.Get<spy::Camera>("Main Camera");
        ASSERT_NE(view, nullptr);
    }
    spytest::SceneWorld& Scene() { return *world; }
    Vec3 Position() { return camera->Owner().Position(); }
    float Size() { return camera->orthographicSize; }
    // Sends one input frame and runs one scene frame. `held` is the button's state, while
    // `pressed` and `released` mark only the frame in which it changes, so a caller must set them
    // on the first and last frame of a drag.
    void Mouse(Vec2 at, bool held, bool pressed = false, bool released = false, float wheelNotches = 0.0f)
    {
        spy::InputFrame f;
        f.mousePresent = true;
        f.mousePosition = at;
        f.held[0] = held;
        f.pressed[0] = pressed;
        f.released[0] = released;
        f.wheelNotches = wheelNotches;
        Scene().Input().Push(f);
        Scene().Frames(1);
    }
    void Wheel(float notches) { Mouse(Vec2(640, 360), false, false, false, notches); }
    /// A mouse drag from `from` to `to` in `steps` moves, then the release.
    void Drag(Vec2 from, Vec2 to, int steps = 4)
    {
        Mouse(from, true, true);
        // The moves are evenly spaced and the last one lands on `to`: from x 640 to 200 in 4 steps
        // gives 530, 420, 310, 200. With one step the whole way is covered in a single frame.
        for (int i = 1; i <= steps; ++i) Mouse(from + (to - from) * (static_cast<float>(i) / steps), true);
        Mouse(to, false, false, true);
    }
    /// Two fingers 200 pixels apart that end `spread` pixels further apart.
    void Pinch(float spread)
    {
        // Each finger takes half the spread. 100 moves them from 540 and 740 to 490 and 790, a gap
        // of 300; -150 moves them to 615 and 665, a gap of 50. Both fingers are lifted at the end,
        // so the next pinch starts anew.
        spytest::SceneWorld& scene = Scene();
        scene.Touches({Touch{0, TouchPhase::Began, Vec2(540, 360), Vec2(0.0f)},
                       Touch{1, TouchPhase::Began, Vec2(740, 360), Vec2(0.0f)}});
        scene.Touches({Touch{0, TouchPhase::Moved, Vec2(540 - spread / 2, 360), Vec2(-spread / 2, 0)},
                       Touch{1, TouchPhase::Moved, Vec2(740 + spread / 2, 360), Vec2(spread / 2, 0)}});
        scene.Touches({Touch{0, TouchPhase::Ended, Vec2(540 - spread / 2, 360), Vec2(0.0f)},
                       Touch{1, TouchPhase::Ended, Vec2(740 + spread / 2, 360), Vec2(0.0f)}});
    }
    // The camera stands at z -10, so a depth of 10 gives the point on the plane z = 0, where the
    // picture lies by default.
    Vec3 WorldUnder(Vec2 screen) { return camera->ScreenToWorldPoint(Vec3(screen, 10.0f)); }
};

// Compares axis by axis; a tolerance of 0 demands exactly equal coordinates.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST_F(FlatCamera, APanKeepsTheGrabbedPointUnderThePointer)
{
    Start();
    const Vec2 press(640, 360);
    const Vec3 grabbed = WorldUnder(press);
    Mouse(press, true, true);
    // The pointer goes back and forth, and each position is held against the same grabbed point,
    // so an error that adds up from move to move would show.
    for (Vec2 at : {Vec2(700, 380), Vec2(760, 420), Vec2(520, 300), Vec2(600, 250)}) {
        SCOPED_TRACE(at.x);
        Mouse(at, true);
        ExpectNear(WorldUnder(at), grabbed);
        EXPECT_FLOAT_EQ(Position().z, -10.0f);
    }
    Mouse(Vec2(600, 250), false, false, true);
    const Vec3 resting = Position();
    Mouse(Vec2(900, 100), false);
    ExpectNear(Position(), resting, 0.0f);
    // The pointer ends 40 pixels left of and 110 below the press, at 120 pixels per unit, so the
    // camera has gone right and up by those amounts.
    EXPECT_NEAR(resting.x, 40.0f / 120.0f, 1e-4f);
    EXPECT_NEAR(resting.y, 110.0f / 120.0f, 1e-4f);
}

TEST_F(FlatCamera, PanningStopsWithTheViewsEdgeOnThePicturesEdge)
{
    // An expected edge is the picture's edge less half the view: 10 - 5.33 = 4.67 to the right and
    // 6 - 3 = 3 to the top. For the picture at (2, -1) the edges lie at 12 and 5, which gives 6.67
    // and 2.
    struct Case {
        const char* what;
        Vec2 to;
        Vec3 picture;
        Vec3 expected;
    } cases[] = {
        // Size 3 on 16:9: the view is 5.33 wide each side and 3 high; the picture 10 and 6.
        {"right edge", Vec2(-2000, 360), Vec3(0.0f), Vec3(10.0f - 3.0f * 16 / 9, 0, -10)},
        {"left edge", Vec2(3000, 360), Vec3(0.0f), Vec3(-10.0f + 3.0f * 16 / 9, 0, -10)},
        {"top edge", Vec2(640, -3000), Vec3(0.0f), Vec3(0, 3, -10)},
        {"a corner of a picture off the origin", Vec2(-3000, -3000), Vec3(2, -1, 0),
         Vec3(12.0f - 3.0f * 16 / 9, 2, -10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(json::object(), c.picture);
        // The drags ask for far more than the picture allows: 2640 pixels to the left would be 22
        // units.
        Drag(Vec2(640, 360), c.to, 1);
        ExpectNear(Position(), c.expected);
    }
}

TEST_F(FlatCamera, WheelAndPinchZoomWithinTheLimits)
{
    // One notch changes the size by 0.1, starting from 3. 20 notches forward would give 1 and stop
    // at 2; 40 backwards would give 7 and stop at 5.4.
    struct Case {
        const char* what;
        json fields;
        float notches;
        float size;
    } cases[] = {
        {"one notch forward zooms in by the wheel axis", json::object(), 1.0f, 2.9f},
        {"never past zoomMin", json::object(), 20.0f, 2.0f},
        {"never past zoomMax", json::object(), -40.0f, 5.4f},
        {"backwards zooms out", json::object(), -5.0f, 3.5f},
        {"a range given the wrong way round", {{"zoomMin", 5.4}, {"zoomMax", 2}}, 20.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.fields);
        Wheel(c.notches);
        EXPECT_NEAR(Size(), c.size, 1e-5f);
    }

    Start();
    Pinch(100.0f);
    EXPECT_NEAR(Size(), 2.0f, 1e-5f) << "fingers 100 pixels further apart shrink the size by 1";
    // This pinch counts from the size the last one left: 2 + 1.5 = 3.5.
    Pinch(-150.0f);
    EXPECT_NEAR(Size(), 3.5f, 1e-5f);

    camera->orthographicSize = 9.0f;
    Scene().Frames(1);
    EXPECT_FLOAT_EQ(Size(), 5.4f) << "a size outside the range is brought into it on the next frame";
}

TEST_F(FlatCamera, ZoomingOutNearAnEdgePushesTheViewBackAndFullZoomOutIsPinned)
{
    Start();
    Drag(Vec2(640, 360), Vec2(-3000, -3000), 1);
    ExpectNear(Position(), Vec3(10.0f - 3.0f * 16 / 9, 3, -10));
    // Ten notches back make the size 4, so half the view is 7.11 x 4. The old corner position
    // would now show space beyond the picture, and the camera is moved in to 10 - 7.11 = 2.89 and
    // 6 - 4 = 2.
    Wheel(-10.0f);
    ASSERT_NEAR(Size(), 4.0f, 1e-5f);
    ExpectNear(Position(), Vec3(10.0f - 4.0f * 16 / 9, 2, -10));
    Wheel(-20.0f);
    ASSERT_FLOAT_EQ(Size(), 5.4f);
    // Half the view is 9.6 x 5.4 here, so the picture's edges alone would still allow 0.4 across
    // and 0.6 up or down. The fixed position at zoomMax takes the place of that bounding.
    ExpectNear(Position(), Vec3(0, -0.5f, -10));
    Drag(Vec2(640, 360), Vec2(100, 100), 2);
    SCOPED_TRACE("at full zoom-out the camera stays pinned");
    ExpectNear(Position(), Vec3(0, -0.5f, -10));

    // With a margin the bounding holds at zoomMax too.
    Start({{"zoomPan", 0.5}});
    Wheel(-30.0f);
    ExpectNear(Position(), Vec3(0, 0, -10));
}

TEST_F(FlatCamera, AViewLargerThanThePictureCentresOnIt)
{
    Start({{"zoomMax", 8}}, Vec3(1, 2, 0));
    // The size becomes 3 + 4 = 7, below the zoomMax of 8, so the pinning at full zoom-out plays no
    // part. Half the view, 12.4 x 7, exceeds the picture's 10 x 6 on both axes.
    Wheel(-40.0f);
    ASSERT_FLOAT_EQ(Size(), 7.0f);
    ExpectNear(Position(), Vec3(1, 2, -10));
}

TEST_F(FlatCamera, InfinitePanBoundsNeitherPanNorZoom)
{
    Start({{"_infinitePan", true}});
    // 3000 pixels at 120 per unit are 25 units, well past the picture's edge at 10.
    Drag(Vec2(640, 360), Vec2(-2360, 360), 3);
    ExpectNear(Position(), Vec3(25, 0, -10));
    Wheel(-40.0f);
    EXPECT_FLOAT_EQ(Size(), 5.4f);
    ExpectNear(Position(), Vec3(25, 0, -10));
}

TEST(FlatCameraOverflow, ANarrowPictureAdjustsTheFurthestZoomToTheAspect)
{
    // The expected values move away from 5.4 by the aspect's distance from 1.7, divided by 0.4375.
    // Aspect 2.1 gives 5.4 - 0.91 = 4.49 and aspect 1.5 gives 5.86. Aspect 3.5 would give 1.29, so
    // zoomMin holds it at 2.
    struct Case {
        const char* what;
        int width, height, texels;
        float zoomMin, zoomMax;
    } cases[] = {
        {"aspect 2.1 lowers 5.4 to about 4.49", 1512, 720, 1000, 2.0f, 5.4f - 0.4f / 0.4375f},
        {"a picture as wide as the screen keeps it", 1512, 720, 1512, 2.0f, 5.4f},
        {"a narrower screen raises it", 1080, 720, 1000, 2.0f, 5.4f + 0.2f / 0.4375f},
        {"never below zoomMin", 2520, 720, 1000, 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spytest::SceneWorld scene;
        // Set before Start, since zoomMax is read right after it with no frame run in between.
        scene.SetScreen(c.width, c.height);
        scene.File("sprites/Picture.json",
                   {{"type", "Sprite"}, {"rect", {0, 0, c.texels, c.texels}}, {"pixelsPerUnit", 100}});
        scene.Start(FlatScene({{"zoomMin", c.zoomMin}}));
        EXPECT_NEAR(scene.Get<CameraView2D>("Main Camera")->zoomMax, c.zoomMax, 1e-5f);
    }
}

TEST_F(FlatCamera, SwitchedOffPanAndZoomHoldTheCameraStill)
{
    Start();
    CameraView2D::SetEnablePanAndZoom(false);
    const Vec3 before = Position();
    Drag(Vec2(640, 360), Vec2(300, 200), 3);
    Wheel(5.0f);
    Pinch(100.0f);
    ExpectNear(Position(), before, 0.0f);
    EXPECT_FLOAT_EQ(Size(), 3.0f);

    CameraView2D::SetEnablePanAndZoom(true);
    Wheel(5.0f);
    EXPECT_NEAR(Size(), 2.5f, 1e-5f);
    Drag(Vec2(640, 360), Vec2(520, 360), 1);
    EXPECT_NEAR(Position().x, 120.0f / 144.0f, 1e-4f) << "at size 2.5 the screen shows 144 pixels per unit";

    // Switched off while the pointer is held, the pan stops where it is.
    Mouse(Vec2(640, 360), true, true);
    Mouse(Vec2(580, 360), true);
    const Vec3 held = Position();
    CameraView2D::SetEnablePanAndZoom(false);
    // The button is still held and the pointer goes 180 pixels further, which would move the
    // camera if the pan were still running.
    Mouse(Vec2(400, 360), true);
    ExpectNear(Position(), held, 0.0f);
}

TEST_F(FlatCamera, AHoldWhosePressRecordedNoOriginDoesNotPanAndNothingChangesTheDepth)
{
    Start();
    // A drag target takes the press (panning off), then switches itself off in its first drag
    // frame, which turns panning back on while the pointer is still held.
    CameraView2D::SetEnablePanAndZoom(false);
    // The press arrives while panning is off, so the later moves are a hold with no recorded start
    // point to measure from.
    Mouse(Vec2(640, 360), true, true);
    CameraView2D::SetEnablePanAndZoom(true);
    const Vec3 before = Position();
    Mouse(Vec2(500, 300), true);
    Mouse(Vec2(400, 200), true);
    Mouse(Vec2(400, 200), false, false, true);
    ExpectNear(Position(), before, 0.0f);

    // Pans and zooms of every kind, unbounded too, keep the camera at its depth.
    for (bool infinite : {false, true}) {
        SCOPED_TRACE(infinite ? "infinite pan" : "bounded");
        Start({{"_infinitePan", infinite}});
        Drag(Vec2(640, 360), Vec2(200, 500), 3);
        Wheel(2.0f);
        Pinch(-150.0f);
        Drag(Vec2(100, 100), Vec2(1200, 700), 2);
        Wheel(-10.0f);
        EXPECT_FLOAT_EQ(Position().z, -10.0f);
    }
}

TEST_F(FlatCamera, ASecondFlatCameraRemovesItsOwnObject)
{
    Start();
    spy::SceneObject* second = spy::SceneObject::Create("Second");
    second->AddComponent<CameraView2D>();
    // The second object is gone only once a frame has run; the first camera stays the instance.
    Scene().Frames(1);
    EXPECT_EQ(Scene().Find("Second"), nullptr);
    EXPECT_EQ(CameraView2D::instance.Get(), view);

    // `view` must not be used after this frame, as its object goes with it.
    spy::Destroy(&view->Owner());
    Scene().Frames(1);
    EXPECT_EQ(CameraView2D::instance.Get(), nullptr);
    CameraView2D::SetEnablePanAndZoom(false); // no live instance: nothing happens
}
