#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/spatial/LayerMask.h"
#include "game/ambient/TrafficLight.h"
#include "game/ambient/WaypointSystem.h"

/// A car that drives its closed route, slows to a stop before a red light or a car ahead (seen
/// by forward look-out ray casts from its position; for cars also from its rear and towards the
/// waypoint it drives to, so one close ahead or round a bend is seen too), and sets off again.
///
/// States, once a frame: driving (checks the look-outs, then drives towards the current
/// waypoint); braking (slows down along its road); braking and waiting (slowed
/// below 0.1 before a red light, still braking); waiting (one frame after the light turned
/// green). A car stopped by a car ahead drives again once it has slowed below 0.1.
class CarController : public spy::Component {
    SPY_TYPE(CarController, spy::Component)

    /// The route; without one the car stands still.
    spy::Handle<WaypointSystem> waypointSystem;
    /// Cruising speed, units per second.
    float maxSpeed = 5.0f;
    /// Rate of approach to maxSpeed: each frame speed moves that fraction (acceleration × dt) of the way.
    float acceleration = 2.0f;
    /// Rate of approach to 0 while stopping.
    float deceleration = 2.0f;
    /// Rate of turning towards the next waypoint.
    float rotationSpeed = 5.0f;
    /// Reach of the forward look-out for traffic lights.
    float trafficLightStopDistance = 5.0f;
    /// Reach of the forward look-out for cars.
    float carStopDistance = 10.0f;
    /// Layers on which traffic lights are looked for; empty sees none.
    spy::LayerMask trafficLightLayer;
    /// Layers on which cars are looked for; empty sees none.
    spy::LayerMask carLayer;

protected:
    void OnStart() override;
    void EveryFrame() override;

private:
    void FindClosestWaypoint();
    void MoveToNextWaypoint();
    /// Turns towards the waypoint and moves `step` straight at it, landing on it if that close;
    /// within 0.1 of it the next waypoint is the goal.
    void DriveTowards(const spy::SceneObject& target, float step, std::size_t count);
    void CheckTrafficLights();
    void CheckForObstacles();
    void SmoothStop();
    void WaitForGreenLight();
    /// Whether the forward look-out of `distance` on `layers` hits something, and what.
    bool LookOut(float distance, spy::LayerMask layers, spy::SceneObject*& seen) const;
    /// A ray of `distance` on `layers` from `origin` along `direction`; false for a zero direction.
    bool Cast(spy::Vec3 origin, spy::Vec3 direction, float distance, spy::LayerMask layers,
              spy::SceneObject*& seen) const;
    /// How far behind the car's position its own box collider ends, along its heading; 0 without one.
    float RearReach() const;
    /// The remembered light is red; one that is gone counts as not red.
    bool RememberedLightIsRed() const;

    std::int32_t currentWaypointIndex = 0;
    bool isStopped = false;
    bool isWaitingForGreenLight = false;
    float currentSpeed = 0.0f;
    spy::Handle<TrafficLight> currentTrafficLight;
    // Whether a light was remembered, so that one destroyed since is noticed.
    bool m_hadLight = false;
    bool m_warnedGoneWaypoint = false;
};
