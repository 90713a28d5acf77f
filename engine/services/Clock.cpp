/*
 * Tells UTC and monotonic time in two modes and converts times from and to text. A real clock
 * reads the system clocks; a scripted one starts at a given instant and advances with the world's
 * unscaled time, so its readings follow the frames and not the machine. m_movedMs shifts the UTC
 * reading in both modes but leaves the monotonic one alone.
 */
#include "engine/services/Clock.h"

#include <chrono>
#include <ctime>
#include <sstream>

// date's parser trips GCC's maybe-uninitialized analysis inside <chrono>.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <date/date.h>

namespace spy {

Clock::Clock()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC: 7200 becomes 120 minutes.
    m_offsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
}

Clock::Clock(std::int64_t startUtcMilliseconds, int localOffsetMinutes)
    : m_scripted(true), m_startMs(startUtcMilliseconds), m_offsetMinutes(localOffsetMinutes)
{}

std::int64_t Clock::UtcMilliseconds() const
{
    if (!m_scripted) {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + m_movedMs;
    }
    // Without a live world no time has elapsed. With a start of 1000 ms, nothing moved and 2.5 s
    // elapsed, the result is 3500 ms.
    double elapsed = World::CurrentOrNull() ? World::Current().Time().UnscaledTime() : 0.0;
    return m_startMs + m_movedMs + static_cast<std::int64_t>(elapsed * 1000.0);
}

double Clock::MonotonicSeconds() const
{
    if (!m_scripted) {
        using namespace std::chrono;
        // steady_clock does not jump when the system time is set, but its origin is arbitrary, so
        // only differences between readings mean anything.
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    return World::CurrentOrNull() ? World::Current().Time().UnscaledTime() : 0.0;
}

Clock& Clock::Current()
{
    World& world = World::Current();
    if (Clock* c = world.Find<Clock>()) return *c;
    return world.Install(std::make_unique<Clock>());
}

namespace {

bool Digits(const std::string& text, std::size_t at, std::size_t count)
{
    // Checked first so that the loop stays inside the text.
    if (at + count > text.size()) return false;
    for (std::size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

/// "YYYY-MM-DDTHH:MM:SS", an optional fraction of up to nine digits, then "Z", "+HH:MM",
/// "-HH:MM" or nothing, with every field in its range. Checked before the date library sees
/// the text: its parser is not safe on every malformed input.
bool IsIsoUtcForm(const std::string& text)
{
    // The length test must come first: it makes the fixed positions up to 18 readable.
    if (text.size() < 19 || !Digits(text, 0, 4) || text[4] != '-' || !Digits(text, 5, 2) || text[7] != '-' ||
        !Digits(text, 8, 2) || text[10] != 'T' || !Digits(text, 11, 2) || text[13] != ':' || !Digits(text, 14, 2) ||
        text[16] != ':' || !Digits(text, 17, 2))
        return false;
    // Reads two characters as a number without checking them, so Digits must have accepted them
    // before.
    auto number = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    // The day is checked against 31 only, not against the length of its month.
    if (number(5) < 1 || number(5) > 12 || number(8) < 1 || number(8) > 31 || number(11) > 23 || number(14) > 59 ||
        number(17) > 59)
        return false;
    std::size_t at = 19;
    if (at < text.size() && text[at] == '.') {
        std::size_t digits = 0;
        while (at + 1 + digits < text.size() && Digits(text, at + 1 + digits, 1)) ++digits;
        // A dot needs at least one digit after it.
        if (digits < 1 || digits > 9) return false;
        at += 1 + digits;
    }
    if (at == text.size()) return true;
    if (text[at] == 'Z') return at + 1 == text.size();
    if (text[at] != '+' && text[at] != '-') return false;
    // An offset must fill exactly the last six characters, as in +02:00; testing that first keeps
    // the reads after it in bounds.
    return at + 6 == text.size() && Digits(text, at + 1, 2) && text[at + 3] == ':' && Digits(text, at + 4, 2) &&
           number(at + 1) <= 23 && number(at + 4) <= 59;
}

} // namespace

bool Clock::ParseIsoUtc(const std::string& text, std::int64_t& utcMilliseconds)
{
    using namespace std::chrono;
    if (!IsIsoUtcForm(text)) return false;
    // The offset form is tried first, then Z, then no zone, which is read as UTC. An offset is
    // taken off: 12:00:00+02:00 gives 10:00:00 UTC.
    for (const char* format : {"%Y-%m-%dT%H:%M:%S%Ez", "%Y-%m-%dT%H:%M:%SZ", "%Y-%m-%dT%H:%M:%S"}) {
        // Each format gets a new stream, because a failed parse leaves the old one in a failed
        // state and partly read.
        std::istringstream in(text);
        date::sys_time<milliseconds> tp;
        in >> date::parse(format, tp);
        // Requiring the end of the text rejects a format that matched only its beginning.
        if (!in.fail() && (in.peek() == std::char_traits<char>::eof())) {
            utcMilliseconds = tp.time_since_epoch().count();
            return true;
        }
    }
    return false;
}

std::string Clock::FormatDateTime(std::int64_t milliseconds)
{
    using namespace std::chrono;
    // Whole seconds make %S print without a fraction: 1999 ms gives 1970-01-01 00:00:01.
    date::sys_time<seconds> tp{duration_cast<seconds>(std::chrono::milliseconds(milliseconds))};
    return date::format("%Y-%m-%d %H:%M:%S", tp);
}

} // namespace spy
