/*
 * Drives cars, traffic lights and a trailer through small scenes built in code and checks where
 * they end up and what state they report. Builder functions return JSON for a route, a car or a
 * light; a test hands a list of them to a `Traffic` fixture, which loads them into a simulated
 * world and steps it by frames or seconds. Results are read from object positions, from each
 * component's encoded field table and, in some tests, from captured log lines. Objects refer to
 * each other by name or path, so the scene must be started before anything is looked up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/FieldJson.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "game/ambient/CarController.h"
#include "game/ambient/TrafficLight.h"
#include "game/ambient/TrailerController.h"
#include "game/ambient/WaypointSystem.h"
#include "tests/support/SceneWorld.h"

using namespace spy;
using nlohmann::json;

namespace {

// The layers link the builders: a car's look-out masks name the light and car layers, and the
// colliders made by `Light` and `Car` sit on them. An object on another layer is outside those
// masks.
constexpr int kLightLayer = 8;
constexpr int kCarLayer = 9;
constexpr int kGroundLayer = 10;

/// A route object "Route" with waypoints "Route/W0".. at the given points.
json Route(const std::vector<Vec3>& points)
{
    // Children and references are filled in the same loop, so point i becomes "Route/Wi" and also
    // waypoint index i, which is what tests compare with `currentWaypointIndex`.
    json children = json::array(), refs = json::array();
    for (std::size_t i = 0; i < points.size(); ++i) {
        children.push_back({{"name", "W" + std::to_string(i)}, {"position", {points[i].x, points[i].y, points[i].z}}});
        refs.push_back("Route/W" + std::to_string(i));
    }
    return {
        {"name", "Route"}, {"components", {{{"type", "WaypointSystem"}, {"waypoints", refs}}}}, {"children", children}};
}

// A car heading along +z at `at`, with a box 4 long, so its nose is 2 ahead of its position.
// `extra` overrides or adds controller fields. The controller must stay the first component,
// because tests edit it through `["components"][0]`.
json Car(const std::string& name, Vec3 at, json extra = json::object())
{
    json car = {{"type", "CarController"},
                {"waypointSystem", "Route"},
                {"trafficLightLayer", {kLightLayer}},
                {"carLayer", {kCarLayer}}};
    // A key in `extra` replaces the default whole: `{"waypointSystem", nullptr}` takes the place
    // of "Route" and leaves the car without a route.
    car.update(extra);
    return {{"name", name},
            {"layer", kCarLayer},
            {"position", {at.x, at.y, at.z}},
            {"components", {car, {{"type", "BoxCollider"}, {"size", {2, 1.5, 4}}}}}};
}

/// A light whose collider's near face is at z = `face`, across the lane at x = 0.
json Light(const std::string& name, float face, json extra = json::object())
{
    json light = {{"type", "TrafficLight"}, {"redLight", name + "/Red"}, {"greenLight", name + "/Green"}};
    light.update(extra);
    auto lamp = [](const char* lampName) {
        return json{{"name", lampName}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "builtin/Sphere"}}}}};
    };
    // The collider is 0.2 thick and centred 0.1 past `face`: for face 24 the centre is at 24.1 and
    // the box runs from 24.0 to 24.2. The lamps' names must match the `/Red` and `/Green` paths
    // given to the light above.
    return {{"name", name},
            {"layer", kLightLayer},
            {"position", {0, 0, face + 0.1f}},
            {"components", {light, {{"type", "BoxCollider"}, {"size", {4, 3, 0.2}}}}},
            {"children", {lamp("Red"), lamp("Green")}}};
}

// One world per test with a fixed frame length `dt`. `Object` and `State` dereference what they
// find unchecked, so the name must exist and, for `State`, the object must carry the component.
struct Traffic {
    explicit Traffic(float dt = 1.0f / 60.0f) : world(dt) {}
    spytest::SceneWorld world;
    void Start(json objects) { world.Start(json::object({{"objects", std::move(objects)}})); }
    SceneObject& Object(const std::string& name) { return *world.Find(name); }
    /// The component's field table as the report shows it.
    json State(const std::string& object, const char* component)
    {
        return EncodeObjectFields(*world.Find(object)->GetComponent(*TypeRegistry::Find(component)));
    }
};

} // namespace

TEST(Traffic, ACarDrivesToItsNearestWaypointFirstAndWrapsAfterTheLast)
{
    Traffic t;
    // Waypoints 0..4 along a square's sides; the car stands between 3 and 4, nearer to 4.
    std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {5, 0, -5}};
    // From (6.5, -3.5) waypoint 4 is about 2.1 away and waypoint 3 about 4.9, so the nearest one
    // is also the last, and the next step has to wrap to 0.
    t.Start({Route(points), Car("Car", {6.5f, 0, -3.5f})});
    t.world.Frames(1);
    EXPECT_EQ(t.State("Car", "CarController")["currentWaypointIndex"], 4);
    t.world.Seconds(2.0f);
    EXPECT_EQ(t.State("Car", "CarController")["currentWaypointIndex"], 0) << "after the last comes the first";
    EXPECT_LT(glm::distance(t.Object("Car").Position(), Vec3(0, 0, 0)), glm::distance(Vec3(5, 0, -5), Vec3(0)))
        << "on its way from the last to the first";
    t.world.Seconds(30.0f);
    // Once round the square and more: the index stays within the route.
    const int index = t.State("Car", "CarController")["currentWaypointIndex"];
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 5);
}

TEST(Traffic, EqualDistancesPickTheLowestIndexAndOneWaypointIsAPlaceToStay)
{
    {
        Traffic t;
        // Both waypoints are exactly 3 away, a true tie.
        t.Start({Route({{-3, 0, 0}, {3, 0, 0}}), Car("Car", {0, 0, 0})});
        t.world.Frames(1);
        EXPECT_EQ(t.State("Car", "CarController")["currentWaypointIndex"], 0);
    }
    Traffic one;
    one.Start({Route({{0, 0, 8}}), Car("Car", {0, 0, 0})});
    one.world.Seconds(6.0f);
    // Compared exactly, without a tolerance: a car that overshot the point and hunted round it
    // would fail here.
    EXPECT_EQ(one.Object("Car").Position(), Vec3(0, 0, 8)) << "it lands exactly on the waypoint";
    one.world.Seconds(2.0f);
    EXPECT_EQ(one.Object("Car").Position(), Vec3(0, 0, 8)) << "and stays there";
}

// The two waypoints are equally far from the car's start, so the tie goes to index 0 and the car
// sets off towards +z, where the light stands.
TEST(Traffic, ACarBrakesForARedLightRollingOnAndDrivesOffWhenItTurnsGreen)
{
    Traffic t;
    // The light turns green after 8 s; the car meets it at full speed.
    t.Start(
        {Route({{0, 0, 200}, {0, 0, -200}}), Car("Car", {0, 0, 0}), Light("Light", 24.0f, {{"redLightDuration", 8}})});
    // Negative means not seen yet; the loop keeps the position of the first frame that reports
    // `isStopped`. It runs 7 s, ending one second before the light turns green.
    float detected = -1.0f;
    for (int frame = 0; frame < 60 * 7; ++frame) {
        t.world.Frames(1);
        if (detected < 0.0f && t.State("Car", "CarController")["isStopped"] == true)
            detected = t.Object("Car").Position().z;
    }
    // The light's near face is at 24, and 24 - 5 = 19.
    ASSERT_GT(detected, 19.0f) << "seen within the look-out's 5 units";
    const json car = t.State("Car", "CarController");
    EXPECT_EQ(car["isStopped"], true);
    EXPECT_EQ(car["isWaitingForGreenLight"], true);
    EXPECT_EQ(car["currentTrafficLight"], "Light");
    const float stood = t.Object("Car").Position().z;
    EXPECT_GT(stood, detected + 1.0f) << "it rolls on along its heading while it slows";
    EXPECT_LT(stood, 24.0f) << "and stands before the light";
    EXPECT_EQ(t.State("Light", "TrafficLight")["isRedLight"], true);
    EXPECT_TRUE(t.Object("Light/Red").GetComponent<MeshRenderer>()->IsEnabled());
    EXPECT_FALSE(t.Object("Light/Green").GetComponent<MeshRenderer>()->IsEnabled());

    // Green comes at 8 s; the car drives within three frames of it.
    t.world.Seconds(8.0f - 7.0f);
    ASSERT_EQ(t.State("Light", "TrafficLight")["isRedLight"], false);
    t.world.Frames(3);
    const json off = t.State("Car", "CarController");
    EXPECT_EQ(off["isStopped"], false);
    EXPECT_EQ(off["isWaitingForGreenLight"], false);
    EXPECT_EQ(off["currentTrafficLight"], nullptr);
    EXPECT_GT(off["currentSpeed"].get<double>(), 0.0);
    t.world.Seconds(2.0f);
    EXPECT_GT(t.Object("Car").Position().z, 25.0f) << "through the light";
}

TEST(Traffic, ACarStopsBehindACarAheadAndGoesOnWhenItIsGone)
{
    Log::SetEcho(false);
    LogCapture log;
    Traffic t;
    // Gaps below are measured between the cars' centres, so the look-out of 12 gains 2 for the
    // half length of the car ahead.
    json ahead = Car("Ahead", {0, 0, 30});
    ahead["components"][0]["waypointSystem"] = nullptr; // stands still
    t.Start({Route({{0, 0, 200}, {0, 0, -200}}), Car("Car", {0, 0, 0}), ahead});
    t.world.Seconds(10.0f);
    const float gap = 30.0f - t.Object("Car").Position().z;
    EXPECT_GT(gap, 2.0f) << "no collision";
    EXPECT_LT(gap, 12.0f + 2.0f) << "it closed up to within its look-out";
    t.world.Seconds(5.0f);
    EXPECT_LT(std::abs(30.0f - t.Object("Car").Position().z - gap), 1.0f) << "and creeps at most";
    Destroy(&t.Object("Ahead"));
    t.world.Seconds(4.0f);
    EXPECT_GT(t.Object("Car").Position().z, 35.0f) << "with the way clear it drives on";
    // Losing the car ahead is an ordinary event and logs nothing, unlike losing a light or a
    // waypoint.
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST(Traffic, ACarRoundABendStopsBeforeACarStandingJustBeyondItAndBrakesAlongItsRoad)
{
    // The road turns from +z to +x at (0, 0, 10); a car stands 4 beyond the bend, where a car
    // coming round it only faces it once it has turned.
    Traffic t;
    json ahead = Car("Ahead", {4, 0, 10}, {{"waypointSystem", nullptr}});
    // Turned to face +x, the standing car fills x from 2 to 6 on the second leg.
    ahead["rotation"] = {0, 90, 0};
    t.Start({Route({{0, 0, 0}, {0, 0, 10}, {40, 0, 10}}), Car("Car", {0, 0, 0}), ahead});
    float nearest = 1e9f, offRoad = 0.0f;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        t.world.Frames(1);
        const Vec3 p = t.Object("Car").Position();
        nearest = std::min(nearest, glm::distance(p, t.Object("Ahead").Position()));
        // Off the road's two straight legs: x on the first, z on the second.
        offRoad = std::max(offRoad, std::min(std::abs(p.x), std::abs(p.z - 10.0f)));
    }
    EXPECT_GT(nearest, 4.0f) << "the two cars, 4 long, never meet";
    EXPECT_LT(offRoad, 0.05f) << "braking in the bend, it stays on its road";
}

TEST(Traffic, ALightAlternatesAndSwitchesItsLinkedLightTheOtherWay)
{
    // Quarter-second frames add up exactly in binary, so a phase of 5 s ends on frame 20 and the
    // checks can sit one frame either side of a switch.
    Traffic t(0.25f);
    t.Start({Light("A", 10.0f), Light("B", 20.0f, {{"startWithRedLight", false}, {"redLightDuration", 3}})});
    auto red = [&](const char* light) { return t.State(light, "TrafficLight")["isRedLight"].get<bool>(); };
    t.world.Frames(1);
    EXPECT_TRUE(red("A"));
    EXPECT_FALSE(red("B"));
    EXPECT_TRUE(t.Object("B/Green").GetComponent<MeshRenderer>()->IsEnabled());
    t.world.Frames(18); // 4.75 s
    EXPECT_TRUE(red("A"));
    t.world.Frames(1); // 5 s
    EXPECT_FALSE(red("A")) << "green after 5 s";
    t.world.Frames(20); // 10 s
    EXPECT_TRUE(red("A")) << "red again 5 s later";

    TrafficLight* a = t.world.Get<TrafficLight>("A");
    TrafficLight* b = t.world.Get<TrafficLight>("B");
    // Until here the two lights ran on their own timers; from now on each switch of A also sets
    // B's colour and timer.
    a->LinkTrafficLight(b);
    t.world.Frames(20); // A turns green: B turns red, timed by B's green duration (chosen by A's new phase)
    EXPECT_FALSE(red("A"));
    EXPECT_TRUE(red("B"));
    // The tolerance is one frame: B reads 5.0 or 4.75 depending on whether it is stepped before or
    // after A.
    EXPECT_NEAR(t.State("B", "TrafficLight")["timer"].get<double>(), 5.0, 0.25 + 1e-6)
        << "the frame's own step may already have come off it";
    t.world.Frames(20); // A turns red: B turns green, for its red duration of 3 s
    EXPECT_TRUE(red("A"));
    EXPECT_FALSE(red("B"));
    EXPECT_NEAR(t.State("B", "TrafficLight")["timer"].get<double>(), 3.0, 0.25 + 1e-6);
    Destroy(&b->Owner());
    t.world.Frames(20);
    EXPECT_FALSE(red("A")) << "it switches on; a link to a destroyed light is none";
}

TEST(Traffic, ATrailerFollowsItsCarWithinItsTiltLimit)
{
    Traffic t;
    // A ramp up 30 degrees: the car climbs it, the trailer behind may pitch at most 10.
    std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 20}, {0, 20 * std::tan(0.5236f), 40}};
    // The ramp exists only in the waypoints, 20 * tan(30°) = about 11.5 high; the ground's top
    // stays flat at y = 0.
    json car = Car("Car", {0, 0, 0});
    car["children"] = {{{"name", "Hitch"}, {"position", {0, 0, -2.2}}}};
    json trailer = {{"name", "Trailer"},
                    {"position", {0, 0, -4}},
                    {"components",
                     {{{"type", "TrailerController"},
                       {"car", "Car"},
                       {"hitchPoint", "Car/Hitch"},
                       {"followDistance", 4},
                       {"groundLayer", {kGroundLayer}}}}}};
    json ground = {{"name", "Ground"},
                   {"layer", kGroundLayer},
                   {"position", {0, -0.5, 0}},
                   {"components", {{{"type", "BoxCollider"}, {"size", {20, 1, 100}}}}}};
    t.Start({Route(points), car, trailer, ground});
    float steepest = 0.0f;
    for (int frame = 0; frame < 60 * 9; ++frame) {
        t.world.Frames(1);
        Vec3 e = t.Object("Trailer").Rotation() * kForward;
        // The y of the unit forward vector is the sine of the pitch, so 0.1736 gives 10 degrees.
        // The clamp keeps rounding just past 1 from turning `asin` into NaN.
        steepest = std::max(steepest, std::asin(std::clamp(e.y, -1.0f, 1.0f)) * 57.29578f);
        if (frame == 60 * 3) {
            // On the flat: behind the car, a little over the follow distance, facing it.
            Vec3 carAt = t.Object("Car").Position(), at = t.Object("Trailer").Position();
            EXPECT_NEAR(at.x, 0.0f, 1e-3f);
            EXPECT_LT(at.z, carAt.z - 4.0f);
            EXPECT_GT(at.z, carAt.z - 6.0f);
            EXPECT_NEAR(at.y, t.Object("Car/Hitch").Position().y, 1e-4f) << "at the hitch's height";
        }
    }
    EXPECT_GT(t.Object("Car").Position().y, 5.0f) << "the car climbed";
    EXPECT_LE(steepest, 10.0f + 1e-3f);
    // A lower bound as well, since a trailer that stayed level would pass the upper one.
    EXPECT_GT(steepest, 9.0f) << "the limit was reached";
}

TEST(Traffic, BadRoutesAndGoneReferencesNeverStopTheFrame)
{
    Log::SetEcho(false);
    // Declared outside the inner block, so it collects the lines of both worlds.
    LogCapture log;
    {
        Traffic t;
        json bare = Car("Bare", {50, 0, 0});
        bare["components"][0]["waypointSystem"] = nullptr;
        json empty = {{"name", "Empty"}, {"components", {{{"type", "WaypointSystem"}}}}};
        json onEmpty = Car("OnEmpty", {-50, 0, 0});
        onEmpty["components"][0]["waypointSystem"] = "Empty";
        json hitched = {
            {"name", "Trailer"},
            {"components", {{{"type", "TrailerController"}, {"car", "Bare"}, {"hitchPoint", "Trailer/Hitch"}}}},
            {"children", {{{"name", "Hitch"}, {"position", {0, 1, 0}}}}}};
        t.Start({Route({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}), Car("Car", {0, 0, 0}), bare, empty, onEmpty, hitched,
                 Light("Light", 300.0f)});
        t.world.Frames(2);
        EXPECT_EQ(t.Object("Bare").Position(), Vec3(50, 0, 0));
        EXPECT_EQ(t.Object("OnEmpty").Position(), Vec3(-50, 0, 0));
        // Exactly one after two frames: the warning is not repeated each frame.
        EXPECT_EQ(log.CountContaining(LogLevel::Warning, "hitchPoint \"Trailer/Hitch\" belongs to the trailer"), 1u);

        // A waypoint destroyed at run time drops out of the route, with one warning.
        Destroy(&t.Object("Route/W1"));
        t.world.Seconds(4.0f);
        EXPECT_EQ(log.CountContaining(LogLevel::Warning, "waypoint 1 of its route is gone"), 1u);
        EXPECT_GT(t.Object("Car").Position().z, 15.0f) << "on to the waypoint after it";
    }

    // A light destroyed while a car waits for it counts as not red.
    Traffic w;
    // The car starts 4 from the light's face, inside the look-out of 5. With 60 s of red, the
    // light cannot turn green during the test, so the release must come from its destruction.
    w.Start({Route({{0, 0, 200}, {0, 0, -200}}), Car("Car", {0, 0, 36}),
             Light("Light", 40.0f, {{"redLightDuration", 60}})});
    w.world.Seconds(3.0f);
    ASSERT_EQ(w.State("Car", "CarController")["isWaitingForGreenLight"], true);
    Destroy(&w.Object("Light"));
    w.world.Seconds(3.0f);
    EXPECT_EQ(w.State("Car", "CarController")["isWaitingForGreenLight"], false);
    EXPECT_GT(w.Object("Car").Position().z, 41.0f);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "the traffic light it waited for is gone"), 1u);
}
