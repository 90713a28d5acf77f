#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

/// A closed route: the world positions of its waypoints in array order, the first following
/// the last. Cars (CarController) drive it.
class WaypointSystem : public spy::Component {
    SPY_TYPE(WaypointSystem, spy::Component)

    std::vector<spy::Handle<spy::SceneObject>> waypoints;

    /// The waypoint at `index` modulo the number of waypoints (negative indices wrap too), or
    /// none for an empty route or a waypoint that has been destroyed.
    spy::SceneObject* GetWaypoint(int index) const;
};
