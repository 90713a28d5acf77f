/*
 * Checks that the camera's conversions between world, viewport and screen space agree with
 * hand-worked answers, with each other, with its matrices and with its pointer rays. MakeCamera
 * places a camera and copies a Lens onto it; the table-driven tests then project points and undo
 * the projection. Viewport x and y run from 0 to 1 across the view, and z carries the depth along
 * the forward axis in world units. The last tests cover the aspect source, the choice of main
 * camera and an unusable field of view.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/spatial/Camera.h"

using namespace spy;

namespace {

constexpr float kEps = 1e-3f;

// Compares by component with an absolute tolerance. Callers widen it for pixel values and for
// distant points, where float error grows with size.
void ExpectNear(Vec3 actual, Vec3 expected, float eps = kEps)
{
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Field order matters: the tables below use positional initialisers and leave trailing fields at
// these defaults, so {false, 45.0f} keeps size 5 and no aspect override.
struct Lens {
    bool orthographic = false;
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
    // Zero means no override: the aspect then comes from the screen size.
    float aspectOverride = 0.0f;
};

class CameraTest : public ::testing::Test {
protected:
    // Fixes the aspect at 4:3 and the screen centre at (400, 300), which the expected pixel values
    // below depend on.
    CameraTest() { Screen::Current().SetSize(800, 600); }

    Camera* MakeCamera(Vec3 position, Vec3 euler, const Lens& lens, const char* name = "Camera")
    {
        SceneObject* o = SceneObject::Create(name);
        o->SetPosition(position);
        o->SetLocalEulerAngles(euler);
        auto* camera = o->AddComponent<Camera>();
        camera->orthographic = lens.orthographic;
        camera->fieldOfView = lens.fieldOfView;
        camera->orthographicSize = lens.orthographicSize;
        camera->aspectOverride = lens.aspectOverride;
        return camera;
    }

    World world;
};

struct KnownCase {
    const char* name;
    Vec3 position;
    Vec3 euler;
    Lens lens;
    Vec3 world;
    Vec3 viewport;
};

// Fixed answers worked out by hand: they catch handedness and axis mistakes that round trips
// alone would not.
TEST_F(CameraTest, ProjectsKnownPoints)
{
    // With a 90 degree view and aspect 1, the half-width at depth d is d, so (1, 0, 1) sits
    // exactly on the right edge.
    const Lens square90{false, 90.0f, 5.0f, 1.0f};
    // Half-height 5 and aspect 2 give half-width 10. From a camera at y 1, a point at y 3.5 is 2.5
    // up, so viewport y is 0.5 + 2.5 / 10 = 0.75.
    const Lens ortho{true, 60.0f, 5.0f, 2.0f};
    const KnownCase cases[] = {
        {"right edge", {0, 0, 0}, {0, 0, 0}, square90, {1, 0, 1}, {1, 0.5f, 1}},
        {"top edge", {0, 0, 0}, {0, 0, 0}, square90, {0, 2, 2}, {0.5f, 1, 2}},
        {"left edge far", {0, 0, 0}, {0, 0, 0}, square90, {-7, 0, 7}, {0, 0.5f, 7}},
        {"turned to +X, -Z is right", {0, 0, 0}, {0, 90, 0}, square90, {5, 0, -5}, {1, 0.5f, 5}},
        {"looking down, +Z is up", {0, 10, 0}, {90, 0, 0}, square90, {0, 7, 3}, {0.5f, 1, 3}},
        {"moved", {2, 3, 4}, {0, 0, 0}, square90, {3, 3, 5}, {1, 0.5f, 1}},
        {"rolled 90, +Y is right", {0, 0, 0}, {0, 0, 90}, square90, {0, 2, 2}, {1, 0.5f, 2}},
        {"orthographic corner", {0, 0, 0}, {0, 0, 0}, ortho, {10, -5, 3}, {1, 0, 3}},
        {"orthographic moved", {1, 1, -10}, {0, 0, 0}, ortho, {1, 3.5f, 0}, {0.5f, 0.75f, 10}},
    };
    for (const KnownCase& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* camera = MakeCamera(c.position, c.euler, c.lens);
        ExpectNear(camera->WorldToViewportPoint(c.world), c.viewport);
        // Running the same case backwards works because viewport z holds the depth, without which
        // a perspective point could not be recovered.
        ExpectNear(camera->ViewportToWorldPoint(c.viewport), c.world);
        Destroy(&camera->Owner());
        world.Step();
    }
}

struct CameraCase {
    const char* name;
    Vec3 position;
    Vec3 euler;
    Lens lens;
};

const CameraCase kCameras[] = {
    {"perspective at the origin", {0, 0, 0}, {0, 0, 0}, {}},
    {"perspective moved and turned", {3, -2, 7}, {20, 135, 10}, {false, 45.0f}},
    {"narrow perspective, wide aspect", {-5, 1, 0}, {0, -90, 0}, {false, 30.0f, 5.0f, 2.0f}},
    {"orthographic", {0, 0, -10}, {0, 0, 0}, {true}},
    {"orthographic moved and turned", {1, 2, 3}, {-30, 60, 45}, {true, 60.0f, 2.5f}},
};

// Viewport points (x, y, depth) spread over the view, near to far.
const Vec3 kViewportPoints[] = {
    {0.5f, 0.5f, 1.0f}, {0.1f, 0.2f, 5.0f}, {0.9f, 0.75f, 40.0f}, {0.0f, 1.0f, 0.5f}, {0.3f, 0.95f, 300.0f}};

TEST_F(CameraTest, ProjectionsAgreeForAnyPlacement)
{
    for (const CameraCase& c : kCameras) {
        SCOPED_TRACE(c.name);
        Camera* camera = MakeCamera(c.position, c.euler, c.lens);
        const SceneObject& o = camera->Owner();
        // Matrices act on column vectors, so the view transform is applied first and the
        // projection second.
        Mat4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();

        // Straight ahead lands in the middle at its distance; behind has negative depth.
        ExpectNear(camera->WorldToViewportPoint(o.Position() + o.Forward() * 12.0f), {0.5f, 0.5f, 12.0f});
        EXPECT_NEAR(camera->WorldToViewportPoint(o.Position() - o.Forward() * 4.0f).z, -4.0f, kEps);
        ExpectNear(camera->WorldToScreenPoint(o.Position() + o.Forward() * 3.0f), {400.0f, 300.0f, 3.0f}, 0.05f);

        for (Vec3 v : kViewportPoints) {
            SCOPED_TRACE(::testing::Message() << "viewport " << v.x << "," << v.y << "," << v.z);
            Vec3 w = camera->ViewportToWorldPoint(v);
            ExpectNear(camera->WorldToViewportPoint(w), v);

            Vec3 screen = camera->WorldToScreenPoint(w);
            ExpectNear(screen, {v.x * 800.0f, v.y * 600.0f, v.z}, 0.05f);
            // The allowed error grows with depth: 0.002 at depth 1, but about 0.3 at depth 300.
            ExpectNear(camera->ScreenToWorldPoint(screen), w, 1e-3f * (1.0f + v.z));
            ExpectNear(camera->ScreenToViewportPoint(screen), v);
            ExpectNear(camera->ViewportToScreenPoint(v), screen, 0.05f);

            // The matrices tell the same story as the direct projections.
            EXPECT_NEAR((camera->ViewMatrix() * Vec4(w, 1.0f)).z, v.z, kEps * (1.0f + v.z));
            Vec4 clip = viewProjection * Vec4(w, 1.0f);
            // Dividing by w gives coordinates from -1 to 1; halving and adding 0.5 maps them to
            // the viewport range, so 0 becomes 0.5.
            Vec2 ndc = Vec2(clip) / clip.w;
            EXPECT_NEAR(ndc.x * 0.5f + 0.5f, v.x, kEps);
            EXPECT_NEAR(ndc.y * 0.5f + 0.5f, v.y, kEps);

            // The tap ray through that pixel passes through the point, ahead of its origin.
            Ray ray = camera->ScreenPointToRay(Vec2(screen));
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            // The dot product is a distance along the ray only because the direction was just
            // checked to have unit length. A positive value puts the point ahead of the origin.
            float along = glm::dot(w - ray.origin, ray.direction);
            EXPECT_GT(along, 0.0f);
            ExpectNear(ray.GetPoint(along), w, 1e-3f * (1.0f + v.z));
        }

        // Clip depth runs from -1 at the near plane to 1 at the far plane.
        for (auto [depth, expected] :
             {std::pair{camera->nearClipPlane, -1.0f}, std::pair{camera->farClipPlane, 1.0f}}) {
            // The x and y values are arbitrary points inside the view, since clip depth must
            // depend on depth alone.
            Vec4 clip = viewProjection * Vec4(camera->ViewportToWorldPoint({0.3f, 0.6f, depth}), 1.0f);
            EXPECT_NEAR(clip.z / clip.w, expected, 1e-3f);
        }
        // Tap rays start on the near plane, at the pixel they go through: nothing nearer is drawn.
        for (Vec2 v : {Vec2(0.2f, 0.7f), Vec2(0.5f), Vec2(0.0f, 1.0f)}) {
            Ray ray = camera->ViewportPointToRay(v);
            ExpectNear(camera->WorldToViewportPoint(ray.origin), Vec3(v, camera->nearClipPlane));
            // Orthographic rays are parallel, so the direction is the camera's forward at
            // whichever pixel is used; perspective rays spread out and skip this check.
            if (c.lens.orthographic) ExpectNear(ray.direction, o.Forward(), 1e-5f);
        }
        Destroy(&camera->Owner());
        world.Step();
    }
}

TEST_F(CameraTest, AspectComesFromTheScreenUnlessOverridden)
{
    Camera* camera = MakeCamera({}, {}, {});
    EXPECT_FLOAT_EQ(camera->Aspect(), 800.0f / 600.0f);
    EXPECT_EQ(camera->PixelWidth(), 800);
    EXPECT_EQ(camera->PixelHeight(), 600);
    // The camera is not touched after the resize, so the aspect has to be read from the screen
    // when asked for.
    Screen::Current().SetSize(1000, 500);
    EXPECT_FLOAT_EQ(camera->Aspect(), 2.0f);
    camera->aspectOverride = 0.5f;
    EXPECT_FLOAT_EQ(camera->Aspect(), 0.5f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledMainCameraOnAnActiveObject)
{
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* a = MakeCamera({}, {}, {}, "A");
    Camera* b = MakeCamera({}, {}, {}, "B");
    Camera* c = MakeCamera({}, {}, {}, "C");
    EXPECT_EQ(Camera::Main(), a);
    // Clearing the flag drops A from the choice although it stays enabled and active.
    a->isMain = false;
    EXPECT_EQ(Camera::Main(), b);
    // Enabling again puts a camera after the ones enabled meanwhile.
    b->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), c);
    b->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), c);
    c->Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(), b);
    Destroy(&b->Owner());
    // A is not flagged as main, C's object is inactive and B was just destroyed, so nothing
    // qualifies even before the next step runs.
    EXPECT_EQ(Camera::Main(), nullptr);
    world.Step();
    c->Owner().SetActive(true);
    EXPECT_EQ(Camera::Main(), c);
}

TEST_F(CameraTest, BadLensWarnsOnceAndStaysUsable)
{
    // Capturing starts before the camera exists, so a warning raised while it is set up would
    // count too.
    LogCapture log;
    Camera* camera = MakeCamera({}, {}, {false, 0.0f});
    Vec3 v = camera->WorldToViewportPoint({0, 0, 5});
    camera->ProjectionMatrix();
    // A point straight ahead lands in the middle whatever usable angle stands in for 0, so the
    // check does not depend on that angle.
    ExpectNear(v, {0.5f, 0.5f, 5.0f});
    // Both the projection and the matrix call meet the bad angle, yet one warning is expected, and
    // the line count below rules out other messages.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "fieldOfView 0"), 1u);
    EXPECT_EQ(log.Lines().size(), 1u);
}

} // namespace
