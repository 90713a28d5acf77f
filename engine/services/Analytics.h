#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/World.h"

namespace spy {

/// One named parameter of an analytics event: text or a 64-bit integer.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t> value;
    bool operator==(const AnalyticsParameter&) const = default;
};

/// An event as logged.
struct AnalyticsEvent {
    std::uint64_t frame = 0;
    std::string name;
    std::vector<AnalyticsParameter> parameters;
};

/// The analytics service: fire-and-forget events. Logging never blocks the frame on I/O.
class AnalyticsService : public WorldService {
public:
    /// Logs an event with its parameters (none for a bare event name). Main thread.
    virtual void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters = {}) = 0;

    /// The live world's service; one that keeps events in memory is installed on first use.
    static AnalyticsService& Current();
};

/// Keeps every event in memory, in order, with its frame: the headless worlds' service and
/// the scenario report's source.
class RecordingAnalytics : public AnalyticsService {
public:
    void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters = {}) override;
    const std::vector<AnalyticsEvent>& Events() const { return m_events; }

private:
    std::vector<AnalyticsEvent> m_events;
};

} // namespace spy
