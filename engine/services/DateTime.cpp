#include "engine/services/DateTime.h"

#include <chrono>
#include <sstream>

// date's parser trips GCC's maybe-uninitialized analysis inside <chrono>.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <date/date.h>

namespace spy {

namespace {

using Millis = date::sys_time<std::chrono::milliseconds>;

bool InRange(std::int64_t ms)
{
    return ms >= DateTime::MinValue().milliseconds && ms <= DateTime::MaxValue().milliseconds;
}

/// Parses the whole of `text` with one format of date's parser; false on any text left over.
template <class Duration>
bool ParseWhole(std::string_view text, const char* format, date::sys_time<Duration>& out)
{
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    in >> date::parse(format, out);
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

} // namespace

std::int64_t DateTime::Date() const
{
    return date::floor<date::days>(Millis(std::chrono::milliseconds(milliseconds))).time_since_epoch().count();
}

std::optional<DateTime> ParseDateTime(std::string_view text)
{
    // Only the fixed pattern: the stored claim date is written this way and nothing else.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    Millis tp;
    if (!ParseWhole(text, "%Y-%m-%d %H:%M:%S", tp)) return std::nullopt;
    std::int64_t ms = tp.time_since_epoch().count();
    if (!InRange(ms)) return std::nullopt;
    return DateTime{ms};
}

std::string FormatDateTime(DateTime time)
{
    auto seconds = date::floor<std::chrono::seconds>(Millis(std::chrono::milliseconds(time.milliseconds)));
    return date::format("%Y-%m-%d %H:%M:%S", seconds);
}

std::optional<DateTime> ParseIsoDateTime(std::string_view text)
{
    // Microseconds, so that a six-digit fraction as web services write it still reads.
    date::sys_time<std::chrono::microseconds> tp;
    for (const char* format : {"%Y-%m-%dT%H:%M:%S%Ez", "%Y-%m-%dT%H:%M:%SZ", "%Y-%m-%dT%H:%M:%S"}) {
        if (!ParseWhole(text, format, tp)) continue;
        std::int64_t ms = date::floor<std::chrono::milliseconds>(tp).time_since_epoch().count();
        if (!InRange(ms)) return std::nullopt;
        return DateTime{ms};
    }
    return std::nullopt;
}

std::string FormatIsoDateTime(DateTime time)
{
    return date::format("%Y-%m-%dT%H:%M:%SZ", Millis(std::chrono::milliseconds(time.milliseconds)));
}

} // namespace spy
