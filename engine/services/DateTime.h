#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace spy {

/// A length of time in milliseconds; negative spans are allowed.
struct TimeSpan {
    std::int64_t milliseconds = 0;

    static constexpr TimeSpan FromDays(std::int64_t days) { return {days * 86'400'000}; }
    static constexpr TimeSpan FromHours(std::int64_t hours) { return {hours * 3'600'000}; }
    static constexpr TimeSpan FromMinutes(std::int64_t minutes) { return {minutes * 60'000}; }
    static constexpr TimeSpan FromSeconds(double seconds) { return {static_cast<std::int64_t>(seconds * 1000.0)}; }

    /// Whole days; truncated toward zero.
    std::int64_t Days() const { return milliseconds / 86'400'000; }
    /// The hours part after whole days, -23..23 with the sign of the span.
    int Hours() const { return static_cast<int>(milliseconds / 3'600'000 % 24); }
    /// The minutes part after whole hours, -59..59 with the sign of the span.
    int Minutes() const { return static_cast<int>(milliseconds / 60'000 % 60); }
    /// The seconds part after whole minutes, -59..59 with the sign of the span.
    int Seconds() const { return static_cast<int>(milliseconds / 1000 % 60); }
    double TotalSeconds() const { return static_cast<double>(milliseconds) / 1000.0; }

    auto operator<=>(const TimeSpan&) const = default;
};

/// An instant on the UTC time line with millisecond resolution, from 0001-01-01 on. Dates are
/// always on the UTC calendar: nothing here reads the local zone or the locale.
struct DateTime {
    /// Milliseconds since 1970-01-01 00:00:00 UTC.
    std::int64_t milliseconds = 0;

    static constexpr DateTime FromUnixMilliseconds(std::int64_t ms) { return {ms}; }
    /// 0001-01-01 00:00:00, the smallest value; stands for "never".
    static constexpr DateTime MinValue() { return {-62'135'596'800'000}; }
    /// 9999-12-31 23:59:59.999, the largest value.
    static constexpr DateTime MaxValue() { return {253'402'300'799'999}; }

    /// The UTC calendar date as days since 1970-01-01 (negative before it).
    std::int64_t Date() const;
    /// The same time of day, `days` calendar days later (earlier when negative).
    DateTime AddDays(std::int64_t days) const { return {milliseconds + days * 86'400'000}; }
    DateTime operator+(TimeSpan span) const { return {milliseconds + span.milliseconds}; }
    DateTime operator-(TimeSpan span) const { return {milliseconds - span.milliseconds}; }
    TimeSpan operator-(DateTime other) const { return {milliseconds - other.milliseconds}; }

    auto operator<=>(const DateTime&) const = default;
};

/// Reads "yyyy-MM-dd HH:mm:ss" (24-hour clock, optional fraction of a second) as UTC; the whole
/// text must match and the date must exist. Years 1 to 9999.
std::optional<DateTime> ParseDateTime(std::string_view text);
/// "yyyy-MM-dd HH:mm:ss" of the instant, UTC, fractions of a second dropped.
std::string FormatDateTime(DateTime time);

/// Reads an ISO 8601 instant: "2026-12-23T10:00:00Z", with a fraction of a second and a zone
/// offset ("+03:00") if given; without a zone it is taken as UTC.
std::optional<DateTime> ParseIsoDateTime(std::string_view text);
/// "yyyy-MM-ddTHH:mm:ss.fffZ" of the instant.
std::string FormatIsoDateTime(DateTime time);

} // namespace spy
