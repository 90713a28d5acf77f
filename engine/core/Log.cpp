/*
 * Sends log lines through one process-wide spdlog logger to stderr and to the sink of each live
 * LogCapture. Write maps the level and the logger passes the message to its sinks in turn; a
 * capture adds its own sink when built, copies lines out when asked and takes the sink away when
 * destroyed.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace spy {

// base_sink locks mutex_ before it calls sink_it_ or flush_, so those must not lock it again,
// while Snapshot and Reset are called from outside and must.
struct LogCapture::Sink final : spdlog::sinks::base_sink<std::mutex> {
    std::vector<LogLine> lines;

    std::vector<LogLine> Snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines;
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines.clear();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        LogLevel level = msg.level == spdlog::level::err    ? LogLevel::Error
                         : msg.level == spdlog::level::warn ? LogLevel::Warning
                                                            : LogLevel::Info;
        // The payload is a view good only for this call, so its text is copied, without the
        // pattern the echo adds.
        lines.push_back({level, std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}
};

namespace {

struct LogState {
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::stderr_sink_mt> echo;

    LogState()
    {
        echo = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        echo->set_pattern("[%l] %v");
        logger = std::make_shared<spdlog::logger>("spyglass", echo);
        logger->set_level(spdlog::level::info);
        logger->flush_on(spdlog::level::warn);
    }
};

LogState& State()
{
    // Built on first use, so logging from another static's initialiser finds it ready.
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
    return "info";
}

namespace Log {

void Write(LogLevel level, std::string_view text)
{
    spdlog::level::level_enum spd = level == LogLevel::Error     ? spdlog::level::err
                                    : level == LogLevel::Warning ? spdlog::level::warn
                                                                 : spdlog::level::info;
    // The payload goes through as a plain string so that braces in game texts are never
    // read as format fields.
    State().logger->log(spd, spdlog::string_view_t(text.data(), text.size()));
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

// Only the stderr sink's level changes, so captures go on recording with the echo off.
void SetEcho(bool echo) { State().echo->set_level(echo ? spdlog::level::trace : spdlog::level::off); }

} // namespace Log

LogCapture::LogCapture() : m_sink(nullptr)
{
    auto sink = std::make_shared<Sink>();
    m_sink = sink.get();
    // spdlog's logger guards its sink list only for logging, not for changes, so capture
    // installation is expected on the main thread while no worker logs.
    State().logger->sinks().push_back(std::move(sink));
}

LogCapture::~LogCapture()
{
    auto& sinks = State().logger->sinks();
    // Matching by address lets captures end in any order. Erasing drops the logger's hold on the
    // sink, after which m_sink must not be used.
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [this](const auto& s) { return s.get() == m_sink; }),
                sinks.end());
}

std::vector<LogLine> LogCapture::Lines() const { return m_sink->Snapshot(); }

std::size_t LogCapture::Count(LogLevel level, std::string_view text) const
{
    auto lines = Lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const LogLine& l) { return l.level == level && l.text == text; }));
}

std::size_t LogCapture::CountContaining(LogLevel level, std::string_view fragment) const
{
    auto lines = Lines();
    // An empty fragment is found in every text, so it counts all lines of the level.
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    }));
}

void LogCapture::Clear() { m_sink->Reset(); }

} // namespace spy
