#include "engine/services/FileAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/DateTime.h"
#include "engine/services/OutputFile.h"

namespace spy {

Result<std::unique_ptr<FileAnalytics>> FileAnalytics::Open(const std::filesystem::path& file)
{
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return MakeError(fmt::format("{}: cannot open the analytics file: {}", file.string(), std::strerror(errno)));
    auto analytics = std::unique_ptr<FileAnalytics>(new FileAnalytics(file, fd));
    // A run that ended in the middle of a line (a crash, a full disk) left it unfinished: the
    // next event starts on a line of its own.
    struct stat info {};
    char last = '\n';
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        const int reader = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (reader >= 0) {
            if (::pread(reader, &last, 1, info.st_size - 1) != 1) last = '\n';
            ::close(reader);
        }
    }
    analytics->m_midLine = last != '\n';
    analytics->Start();
    return analytics;
}

FileAnalytics::FileAnalytics(std::filesystem::path file, int fd) : m_file(std::move(file)), m_fd(fd) {}

void FileAnalytics::Start()
{
    m_writer = std::thread([this] { WriterLoop(); });
}

FileAnalytics::~FileAnalytics()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_writer.joinable()) m_writer.join();
    ::close(m_fd);
}

void FileAnalytics::LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters)
{
    using namespace std::chrono;
    Queued q;
    // Stamped at the call, since the write may come noticeably later.
    q.utcMilliseconds = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    q.name = name;
    q.parameters.assign(parameters.begin(), parameters.end());
    // No wake-up here: the writer looks at the queue on its own beat, so an event costs the
    // main thread one lock and a move.
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(q));
    ++m_queuedCount;
}

void FileAnalytics::Flush()
{
    std::unique_lock lock(m_mutex);
    // With 5 events queued and 3 written, this waits for the count to reach 5; events logged
    // meanwhile do not prolong the wait.
    std::uint64_t target = m_queuedCount;
    m_flushAsked = true;
    m_wake.notify_one();
    m_written.wait(lock, [&] { return m_writtenCount >= target; });
}

bool FileAnalytics::Append(const std::string& lines)
{
    struct stat info {};
    const bool sized = ::fstat(m_fd, &info) == 0;
    const std::string out = m_midLine ? "\n" + lines : lines;
    if (WriteAll(m_fd, out) == 0) {
        m_midLine = false;
        return true;
    }
    // Whole events or none: what part of the batch got written is taken back. Where that fails
    // too, the next batch starts on a new line, so the broken line never swallows an event.
    if (!sized || ::ftruncate(m_fd, info.st_size) != 0) m_midLine = true;
    return false;
}

void FileAnalytics::WriterLoop()
{
    std::vector<Queued> batch;
    std::string text;
    bool failed = false;
    for (;;) {
        bool stop;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(200), [&] { return m_stop || m_flushAsked; });
            m_flushAsked = false;
            stop = m_stop;
            batch.swap(m_queue);
        }
        text.clear();
        for (const Queued& q : batch) {
            nlohmann::json params = nlohmann::json::object();
            for (const AnalyticsParameter& p : q.parameters)
                std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
            nlohmann::json line = {{"time", FormatIsoDateTime(DateTime{q.utcMilliseconds})},
                                   {"name", q.name},
                                   {"parameters", std::move(params)}};
            text += line.dump();
            text += '\n';
        }
        if (!text.empty()) {
            const bool ok = Append(text);
            // One line for a disk that fills up, not one per batch.
            if (!ok && !failed) Log::Error(fmt::format("{}: cannot write analytics events", m_file.string()));
            failed = !ok;
        }
        {
            std::lock_guard lock(m_mutex);
            m_writtenCount += batch.size();
        }
        m_written.notify_all();
        batch.clear();
        if (stop) {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty()) return;
        }
    }
}

} // namespace spy
