#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Result.h"
#include "engine/core/World.h"

namespace spy {
class PreferencesStore;
}

namespace spy::heatmap {
class TapHeatmap;
}

namespace spy::sim {

/// What one headless run produced.
struct Outcome {
    /// 0 after a complete run; 2 for a bad scenario or bad content (no report then); 1 when the
    /// run differs from the scenario's `expect` (the report is there).
    int exitCode = 0;
    /// What was wrong, for stderr, when exitCode is not 0.
    std::string error;
    nlohmann::json report;
};

/// Draws the current frame of a world into a PNG file, for screenshot steps.
class FrameCapture {
public:
    virtual ~FrameCapture() = default;
    /// Renders what the world shows now and writes it; the error names the file.
    virtual Result<void> Capture(World& world, const std::filesystem::path& png) = 0;
};

struct Options {
    /// Where screenshots go, for scenarios with screenshot steps; none renders nothing.
    std::optional<std::filesystem::path> screenshots;
    /// Makes the renderer for screenshots, once, the first time a screenshot step runs with
    /// `screenshots` set. The command line installs the offscreen OpenGL one.
    std::function<Result<std::unique_ptr<FrameCapture>>(World&)> makeCapture;
    /// Collects the run's taps and each level's last picture for heat maps (see docs/tools.md);
    /// the report then lists the taps. The renderer is made at the first tap.
    heatmap::TapHeatmap* heatmap = nullptr;
};

/// Bounds of the scenario's settings (see docs/scenarios.md).
inline constexpr double kMinStep = 1e-6;
inline constexpr double kMaxStep = 1.0;
inline constexpr std::int64_t kMaxScreen = 16384;

/// The store's contents as the report shows them: ints as JSON integers, floats as numbers with
/// a fraction, strings as strings.
nlohmann::json PreferencesJson(PreferencesStore& store);
/// Log lines as the report shows them: `{"level": "info", "text": ...}` each.
nlohmann::json LogJson(const std::vector<LogLine>& lines);

/// The content folder a scenario uses when it names none.
std::filesystem::path DefaultContentFolder();

/// Runs a scenario file headless and deterministically. See docs/scenarios.md.
Outcome RunScenarioFile(const std::filesystem::path& file, const Options& options = {});
/// Runs a scenario given as JSON; relative paths in it are taken from `baseFolder`.
Outcome RunScenario(const nlohmann::json& scenario, const std::filesystem::path& baseFolder,
                    const Options& options = {});

} // namespace spy::sim
