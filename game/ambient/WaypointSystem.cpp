/*
 * Stores a route and maps an index onto it.
 */
#include "game/ambient/WaypointSystem.h"

#include "engine/core/TypeBuilder.h"

using namespace spy;

SPY_DEFINE_TYPE(WaypointSystem) { t.Field<&WaypointSystem::waypoints>("waypoints"); }

SceneObject* WaypointSystem::GetWaypoint(int index) const
{
    if (waypoints.empty()) return nullptr;
    const auto count = static_cast<long long>(waypoints.size());
    long long at = static_cast<long long>(index) % count;
    // A C++ remainder keeps the dividend's sign: with 4 waypoints, -1 stays -1 and becomes 3 here.
    if (at < 0) at += count;
    return waypoints[static_cast<std::size_t>(at)].Get();
}
