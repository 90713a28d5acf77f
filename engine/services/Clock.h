#pragma once

#include <cstdint>
#include <string>

#include "engine/core/World.h"
#include "engine/services/DateTime.h"

namespace spy {

/// The device's wall clock. In a scenario it starts at a given UTC instant and advances with
/// the unscaled game time, so runs replay exactly; in the app it reads the system clock.
class Clock : public WorldService {
public:
    /// The real system clock, with the system's local time zone offset.
    Clock();
    /// A scripted clock starting at `startUtcMilliseconds` since 1970 (UTC).
    Clock(std::int64_t startUtcMilliseconds, int localOffsetMinutes);

    /// Milliseconds since 1970-01-01 00:00:00 UTC.
    std::int64_t UtcMilliseconds() const;
    /// The device's current UTC time.
    DateTime UtcNow() const { return DateTime{UtcMilliseconds()}; }
    /// Sets the device clock forward (or back, when negative) by `milliseconds`, as a player
    /// changing the device's date would; the monotonic clock does not move.
    void Move(std::int64_t milliseconds) { m_movedMs += milliseconds; }
    /// The sum of every Move so far.
    std::int64_t MovedMilliseconds() const { return m_movedMs; }
    /// Minutes local time is ahead of UTC.
    int LocalOffsetMinutes() const { return m_offsetMinutes; }
    std::int64_t LocalMilliseconds() const { return UtcMilliseconds() + std::int64_t{m_offsetMinutes} * 60000; }
    /// Seconds on a clock that never goes backwards; scripted clocks use unscaled game time.
    double MonotonicSeconds() const;
    bool IsScripted() const { return m_scripted; }

    /// The live world's clock; the system clock is installed on first use.
    static Clock& Current();

    /// Parses an ISO 8601 UTC instant ("2026-12-23T10:00:00Z", fractions and "+00:00" allowed).
    static bool ParseIsoUtc(const std::string& text, std::int64_t& utcMilliseconds);
    /// "yyyy-MM-dd HH:mm:ss" of an instant.
    static std::string FormatDateTime(std::int64_t milliseconds);

private:
    bool m_scripted = false;
    std::int64_t m_startMs = 0;
    std::int64_t m_movedMs = 0;
    int m_offsetMinutes = 0;
};

} // namespace spy
