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
    double elapsed = World::CurrentOrNull() ? World::Current().Time().UnscaledTime() : 0.0;
    return m_startMs + m_movedMs + static_cast<std::int64_t>(elapsed * 1000.0);
}

double Clock::MonotonicSeconds() const
{
    if (!m_scripted) {
        using namespace std::chrono;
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

bool Clock::ParseIsoUtc(const std::string& text, std::int64_t& utcMilliseconds)
{
    using namespace std::chrono;
    for (const char* format : {"%Y-%m-%dT%H:%M:%S%Ez", "%Y-%m-%dT%H:%M:%SZ", "%Y-%m-%dT%H:%M:%S"}) {
        std::istringstream in(text);
        date::sys_time<milliseconds> tp;
        in >> date::parse(format, tp);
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
    date::sys_time<seconds> tp{duration_cast<seconds>(std::chrono::milliseconds(milliseconds))};
    return date::format("%Y-%m-%d %H:%M:%S", tp);
}

} // namespace spy
