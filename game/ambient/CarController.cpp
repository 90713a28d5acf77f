#include "game/ambient/CarController.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/spatial/BoxCollider.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/Physics.h"

using namespace spy;

SPY_DEFINE_TYPE(CarController)
{
    t.Required<&CarController::waypointSystem>("waypointSystem");
    t.Field<&CarController::maxSpeed>("maxSpeed");
    t.Field<&CarController::acceleration>("acceleration");
    t.Field<&CarController::deceleration>("deceleration");
    t.Field<&CarController::rotationSpeed>("rotationSpeed");
    t.Field<&CarController::trafficLightStopDistance>("trafficLightStopDistance");
    t.Field<&CarController::carStopDistance>("carStopDistance");
    t.Field<&CarController::trafficLightLayer>("trafficLightLayer");
    t.Field<&CarController::carLayer>("carLayer");
    t.State<&CarController::currentWaypointIndex>("currentWaypointIndex");
    t.State<&CarController::isStopped>("isStopped");
    t.State<&CarController::isWaitingForGreenLight>("isWaitingForGreenLight");
    t.State<&CarController::currentSpeed>("currentSpeed");
    t.State<&CarController::currentTrafficLight>("currentTrafficLight");
}

namespace {

// Keeps a blend fraction within 0 to 1, so a long frame lands on the target speed instead of
// passing it: 2 × 0.8 s gives 1, not 1.6.
float Limited(float k) { return std::clamp(k, 0.0f, 1.0f); }

/// The index after `index`, wrapping at the route's length so it never overflows.
std::int32_t NextIndex(std::int32_t index, std::size_t count)
{
    if (count == 0) return 0;
    const auto n = static_cast<std::int64_t>(count);
    // Adding n makes a negative index valid: with n = 4, -1 becomes 3 and then steps to 0. The
    // 64-bit sum keeps the + 1 from overflowing.
    return static_cast<std::int32_t>(((static_cast<std::int64_t>(index) % n + n) % n + 1) % n);
}

} // namespace

void CarController::OnStart() { FindClosestWaypoint(); }

void CarController::EveryFrame()
{
    // Tested before the waiting flag because both are set during a wait at red; WaitForGreenLight
    // gets its turn once SmoothStop has cleared isStopped.
    if (isStopped) {
        SmoothStop();
    } else if (isWaitingForGreenLight) {
        WaitForGreenLight();
    } else {
        // The checks raise isStopped, but the move below still runs this frame; braking begins in
        // the next.
        CheckTrafficLights();
        CheckForObstacles();
        MoveToNextWaypoint();
    }
}

void CarController::FindClosestWaypoint()
{
    // Index 0 stands when there is no route or no waypoint is left alive.
    currentWaypointIndex = 0;
    const WaypointSystem* route = waypointSystem.Get();
    if (!route) return;
    const Vec3 position = Owner().Position();
    float nearest = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < route->waypoints.size(); ++i) {
        const SceneObject* waypoint = route->waypoints[i].Get();
        if (!waypoint) continue;
        // Strictly nearer only, so the lowest index wins a tie.
        const float d = glm::distance(position, waypoint->Position());
        if (d < nearest) {
            nearest = d;
            currentWaypointIndex = static_cast<std::int32_t>(i);
        }
    }
}

bool CarController::LookOut(float distance, LayerMask layers, SceneObject*& seen) const
{
    return Cast(Owner().Position(), Owner().Forward(), distance, layers, seen);
}

bool CarController::Cast(Vec3 origin, Vec3 direction, float distance, LayerMask layers, SceneObject*& seen) const
{
    seen = nullptr;
    if (layers.IsEmpty() || !(distance > 0.0f) || glm::length(direction) < 1e-5f) return false;
    Ray ray{origin, glm::normalize(direction)};
    RaycastHit hit;
    if (!PhysicsWorld::Current().Raycast(ray, hit, distance, layers.bits)) return false;
    seen = &hit.collider->Owner();
    return true;
}

float CarController::RearReach() const
{
    const BoxCollider* box = GetComponent<BoxCollider>();
    if (!box || !box->IsEnabled()) return 0.0f;
    // Just inside the box's back face: a ray from there does not see the car's own box.
    const float scale = std::abs(Owner().LossyScale().z);
    return std::max(0.0f, (box->size.z * 0.5f - box->center.z) * scale - 0.05f);
}

bool CarController::RememberedLightIsRed() const
{
    const TrafficLight* light = currentTrafficLight.Get();
    return light && light->IsRedLight();
}

void CarController::CheckTrafficLights()
{
    SceneObject* seen = nullptr;
    if (!LookOut(trafficLightStopDistance, trafficLightLayer, seen)) return;
    TrafficLight* light = seen->GetComponent<TrafficLight>();
    // A green light is not remembered, so the car drives on and looks again next frame.
    if (!light || !light->IsRedLight()) return;
    currentTrafficLight = light;
    m_hadLight = true;
    isStopped = true;
}

void CarController::CheckForObstacles()
{
    SceneObject* seen = nullptr;
    if (LookOut(carStopDistance, carLayer, seen)) {
        isStopped = true;
        return;
    }
    // A ray from the car's middle misses a car whose box already holds that point (one that
    // braked late, just ahead), and the car drove on through it; from just inside its own rear
    // it meets that car's back. Round a bend the heading lags the road: the lane ahead is the way
    // to the waypoint.
    const float rear = RearReach();
    const Vec3 back = Owner().Position() - Owner().Forward() * rear;
    if (rear > 0.0f && Cast(back, Owner().Forward(), carStopDistance + rear, carLayer, seen)) {
        isStopped = true;
        return;
    }
    // Along the road itself, as far as the look-out reaches: to the waypoint, then on from it.
    const WaypointSystem* route = waypointSystem.Get();
    if (!route || route->waypoints.empty()) return;
    Vec3 from = Owner().Position();
    float left = carStopDistance;
    std::int32_t index = currentWaypointIndex;
    for (std::size_t leg = 0; leg < route->waypoints.size() && left > 0.0f; ++leg) {
        const SceneObject* waypoint = route->GetWaypoint(index);
        if (!waypoint) break;
        Vec3 to = waypoint->Position();
        to.y = from.y;
        const float length = glm::distance(from, to);
        if (Cast(from, to - from, std::min(left, length), carLayer, seen) && seen != &Owner()) {
            isStopped = true;
            return;
        }
        left -= length;
        from = to;
        index = NextIndex(index, route->waypoints.size());
    }
}

void CarController::MoveToNextWaypoint()
{
    WaypointSystem* route = waypointSystem.Get();
    if (!route || route->waypoints.empty()) return;
    const SceneObject* target = route->GetWaypoint(currentWaypointIndex);
    if (!target) {
        // A destroyed waypoint drops out of the route: the car makes for the next one.
        if (!m_warnedGoneWaypoint) {
            m_warnedGoneWaypoint = true;
            Log::Warning(fmt::format("CarController on \"{}\": waypoint {} of its route is gone; skipping it",
                                     Owner().Path(), currentWaypointIndex));
        }
        currentWaypointIndex = NextIndex(currentWaypointIndex, route->waypoints.size());
        return;
    }
    const float dt = Time().DeltaTime();
    currentSpeed += (maxSpeed - currentSpeed) * Limited(acceleration * dt);
    DriveTowards(*target, currentSpeed * dt, route->waypoints.size());
}

void CarController::DriveTowards(const SceneObject& target, float step, std::size_t count)
{
    const float dt = Time().DeltaTime();
    const Vec3 w = target.Position();
    const Vec3 p = Owner().Position();
    const Vec3 toward = w - p;
    const float length = glm::length(toward);
    const Vec3 d = length > 1e-5f ? toward / length : Vec3(0.0f);
    Owner().SetRotation(Slerp(Owner().Rotation(), LookRotation(d), rotationSpeed * dt));
    Owner().SetPosition(step >= length ? w : p + d * step);
    if (glm::distance(Owner().Position(), w) < 0.1f) currentWaypointIndex = NextIndex(currentWaypointIndex, count);
}

void CarController::SmoothStop()
{
    const float dt = Time().DeltaTime();
    currentSpeed += (0.0f - currentSpeed) * Limited(deceleration * dt);
    // It slows along its road. Rolling on along its heading took a car braking in a bend (its
    // heading lagging the road) out of its lane and into the cars of the next one.
    const WaypointSystem* route = waypointSystem.Get();
    const SceneObject* target = route ? route->GetWaypoint(currentWaypointIndex) : nullptr;
    if (target)
        DriveTowards(*target, currentSpeed * dt, route->waypoints.size());
    else
        Owner().SetPosition(Owner().Position() + Owner().Forward() * (currentSpeed * dt));
    if (currentSpeed >= 0.1f) return;
    if (RememberedLightIsRed()) {
        isWaitingForGreenLight = true;
        return;
    }
    isStopped = false;
    currentSpeed = 0.0f;
    // Leaving without waiting forgets the light; a car that waits keeps it for WaitForGreenLight.
    if (!isWaitingForGreenLight) {
        currentTrafficLight = nullptr;
        m_hadLight = false;
    }
}

void CarController::WaitForGreenLight()
{
    if (RememberedLightIsRed()) return;
    // An empty handle alone could also mean that no light was ever remembered; m_hadLight tells
    // the two apart.
    if (!currentTrafficLight && m_hadLight)
        Log::Warning(fmt::format("CarController on \"{}\": the traffic light it waited for is gone; driving on",
                                 Owner().Path()));
    isStopped = false;
    isWaitingForGreenLight = false;
    currentTrafficLight = nullptr;
    m_hadLight = false;
}
