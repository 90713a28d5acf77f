#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "engine/core/World.h"

namespace spy::sim {

/// Applies a scenario's "cloud" and "http" keys to a fresh headless world. See docs/scenarios.md.
Result<void> ConfigureScenarioServices(const nlohmann::json& scenario, World& world,
                                       const std::filesystem::path& baseFolder);

/// Runs a step that steers the services ("cloud", "http", "deviceClock", "serverClock");
/// none when `kind` is not one of them.
std::optional<Result<void>> RunServiceStep(const std::string& kind, const nlohmann::json& value, World& world);

/// Adds the report's "analytics", "http" and "cloud" sections.
void AddServicesToReport(World& world, nlohmann::json& report);

} // namespace spy::sim
