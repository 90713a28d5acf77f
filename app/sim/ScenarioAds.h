#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "engine/core/World.h"

namespace spy::sim {

/// Steers the local house-ad layer from a scenario's "ads" key or step: whether ads fill, how
/// long a load takes and what a presentation does. See docs/scenarios.md.
Result<void> SteerAds(const nlohmann::json& spec, World& world);

/// The report's "ads" section: requests, presents, rewards, failures, banners and the events.
nlohmann::json AdsReport(World& world);

} // namespace spy::sim
