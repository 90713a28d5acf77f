#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/backends/headless/ScriptedCloudBackend.h"
#include "engine/core/Log.h"
#include "engine/services/DateTime.h"
#include "engine/services/PreferencesStore.h"
#include "tests/support/SceneWorld.h"

namespace spytest {

/// The persistent services and a menu with the reward panel, its six tiles, the badges and the
/// stock labels, as the shipped menu has them, small enough to read.
nlohmann::json RewardScene(bool withStocks = true);

/// A headless world running RewardScene, with the trusted clock and the device clock where a
/// test wants them. Log lines are captured from before the scene loads.
class RewardWorld {
public:
    using PrefValue = std::variant<std::int32_t, std::string>;
    struct Setup {
        /// The trusted (server) time at the start.
        std::string trusted = "2026-12-23 10:00:00";
        /// The device clock's lead over the server at the start, milliseconds.
        std::int64_t deviceAheadMs = 0;
        std::map<std::string, PrefValue> prefs;
        /// Steers the scripted backend before the scene loads.
        std::function<void(spy::ScriptedCloudBackend&)> steer;
        bool withStocks = true;
    };

    explicit RewardWorld(Setup setup);

    SceneWorld scene{0.1f};
    spy::LogCapture log;

    spy::ScriptedCloudBackend& Cloud();
    spy::PreferencesStore& Prefs();
    std::int32_t Clicks();
    std::int32_t Magnifiers();
    /// Shows the panel; the watcher starts the claim processing in the next frame.
    void OpenPanel(int frames = 3);
    void ClosePanel(int frames = 1);
    /// Which of "Idle", "Claim", "Claimed" tile `day` (1..6) plays, or "".
    std::string TileClip(int day);
    bool Active(const std::string& path);
    std::string Text(const std::string& path);
    std::size_t Count(spy::LogLevel level, const std::string& text) { return log.Count(level, text); }
    /// Moves both clocks, as a real day passing would.
    void PassTime(std::int64_t milliseconds);
};

} // namespace spytest
