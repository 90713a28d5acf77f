/*
 * Writes log lines to stderr and, side by side, into every live capture, so that code can inspect
 * what was logged. Each level's shorthand goes through Write, which echoes the line if echo is on
 * and then appends a copy to each registered sink. A LogCapture registers its sink on construction
 * and removes it on destruction, so it holds just the lines written in between.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace spy {

struct LogCapture::Sink {
    std::vector<LogLine> lines;
};

namespace {

// One lock for the echo, the captures and their lines: lines from every thread arrive whole and
// in one order.
struct LogState {
    std::mutex mutex;
    bool echo = true;
    std::vector<LogCapture::Sink*> captures;
};

LogState& State()
{
    // Built on first use, so logging also works from another file's static initialisers.
    static LogState state;
    return state;
}

} // namespace

std::string_view LogLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enumerators.
    return "info";
}

namespace Log {

void Write(LogLevel level, std::string_view text)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.echo) {
        // "[level] text", one write: the text goes out exactly as given, braces and all.
        std::string line;
        // The longest name, "warning", adds 7 + 4 characters of frame and newline = 11, so the
        // appends never reallocate.
        line.reserve(text.size() + 12);
        line += '[';
        line += LogLevelName(level);
        line += "] ";
        line += text;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    // Runs with echo off too.
    for (LogCapture::Sink* capture : state.captures) capture->lines.push_back({level, std::string(text)});
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

void SetEcho(bool echo)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.echo = echo;
}

} // namespace Log

LogCapture::LogCapture() : m_sink(new Sink)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.captures.push_back(m_sink);
}

LogCapture::~LogCapture()
{
    {
        LogState& state = State();
        std::lock_guard lock(state.mutex);
        // Once unregistered under the lock, no Write can reach the sink, so deleting it needs no
        // lock.
        std::erase(state.captures, m_sink);
    }
    delete m_sink;
}

std::vector<LogLine> LogCapture::Lines() const
{
    std::lock_guard lock(State().mutex);
    // The copy is made before the lock is released.
    return m_sink->lines;
}

std::size_t LogCapture::Count(LogLevel level, std::string_view text) const
{
    // Lines() takes the non-recursive mutex itself; holding it here would deadlock.
    auto lines = Lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const LogLine& l) { return l.level == level && l.text == text; }));
}

std::size_t LogCapture::CountContaining(LogLevel level, std::string_view fragment) const
{
    auto lines = Lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) {
        // An empty fragment matches every line of the level.
        return l.level == level && l.text.find(fragment) != std::string::npos;
    }));
}

void LogCapture::Clear()
{
    std::lock_guard lock(State().mutex);
    m_sink->lines.clear();
}

} // namespace spy
