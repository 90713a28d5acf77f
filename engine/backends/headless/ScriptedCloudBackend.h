#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/CloudBackend.h"

namespace spy {

/// A cloud backend for tests and scenarios: no network, every outcome steered, every run the
/// same. It keeps a server clock of its own, which runs with the game's unscaled time like the
/// device clock but is not moved when the device clock is; ".info/serverTimeOffset" reads as the
/// server clock minus the device clock, in milliseconds, at the frame the read completes.
class ScriptedCloudBackend : public CloudBackend {
public:
    /// How the backend behaves; may be changed between frames.
    struct Script {
        /// The dependency check's outcome, and the frames from its start to its completion.
        DependencyStatus dependencyStatus = DependencyStatus::Available;
        std::int64_t dependencyFrames = 1;
        /// The check never completes.
        bool dependencyNever = false;
        /// Frames from a read's start to its completion (at least 1).
        std::int64_t readFrames = 1;
        /// Reads fault with this error (empty: they succeed).
        std::string fault;
        /// Reads end as cancelled.
        bool cancel = false;
        /// Reads never complete; they fault once the read time-out has passed.
        bool neverComplete = false;
        /// The value every read delivers in place of the computed one (the offset or the stored data).
        std::optional<nlohmann::json> value;
        /// The stored data, read by paths outside ".info".
        nlohmann::json data = nlohmann::json::object();
    };

    Script& Steer() { return m_script; }
    /// The server clock, milliseconds since 1970 UTC.
    std::int64_t ServerUtcMilliseconds() const;
    /// Moves the server clock by `milliseconds` (the device clock stays).
    void MoveServerClock(std::int64_t milliseconds) { m_serverShiftMs += milliseconds; }
    /// Sets the server clock to `utcMilliseconds` now.
    void SetServerClock(std::int64_t utcMilliseconds);

    std::shared_ptr<DependencyCheck> CheckAndFixDependencies() override;
    void BeginFrame() override;

protected:
    void StartRead(const CloudApp& app, const std::string& path, std::shared_ptr<ReadTask> task) override;

private:
    struct PendingRead {
        std::string path;
        std::shared_ptr<ReadTask> task;
        std::uint64_t dueFrame = 0;
        double startedAt = 0.0;
        bool never = false;
        std::string fault;
        bool cancel = false;
    };
    struct PendingCheck {
        std::shared_ptr<DependencyCheck> check;
        std::uint64_t dueFrame = 0;
        DependencyStatus status = DependencyStatus::Available;
    };
    nlohmann::json ValueAt(const std::string& path) const;

    Script m_script;
    std::int64_t m_serverShiftMs = 0;
    std::vector<PendingRead> m_reads;
    std::vector<PendingCheck> m_checks;
};

} // namespace spy
