/*
 * Appends analytics events to a file, one JSON object per line, from a background thread. LogEvent
 * queues an event under the mutex; WriterLoop swaps the whole queue out, then formats and writes
 * it with the mutex released, so callers do not wait for the disk. Two running counts, events
 * queued and events dealt with, let Flush wait for what was logged before it.
 */
#include "engine/services/FileAnalytics.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/DateTime.h"

namespace spy {

Result<std::unique_ptr<FileAnalytics>> FileAnalytics::Open(const std::filesystem::path& file)
{
    std::error_code ec;
    // A failure here is not reported by itself; the fopen below then fails and gives the error.
    // Append mode keeps events from earlier runs.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::FILE* out = std::fopen(file.c_str(), "ab");
    if (!out)
        return MakeError(fmt::format("{}: cannot open the analytics file: {}", file.string(), std::strerror(errno)));
    return std::unique_ptr<FileAnalytics>(new FileAnalytics(file, out));
}

FileAnalytics::FileAnalytics(std::filesystem::path file, std::FILE* out) : m_file(std::move(file)), m_out(out)
{
    // Started in the body, when the members the loop uses are already constructed.
    m_writer = std::thread([this] { WriterLoop(); });
}

// The order matters: the writer drains the queue before it returns, and the file may be closed
// only after the join.
FileAnalytics::~FileAnalytics()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_writer.join();
    std::fclose(m_out);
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

void FileAnalytics::WriterLoop()
{
    std::vector<Queued> batch;
    std::string text;
    bool failed = false;
    for (;;) {
        bool stop;
        {
            std::unique_lock lock(m_mutex);
            // Without a flush or stop, events wait here for up to about 200 ms.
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
            bool ok = std::fwrite(text.data(), 1, text.size(), m_out) == text.size() && std::fflush(m_out) == 0;
            // One line for a disk that fills up, not one per batch.
            if (!ok && !failed) Log::Error(fmt::format("{}: cannot write analytics events", m_file.string()));
            // Cleared by a successful write, so a later failure is logged again.
            failed = !ok;
        }
        {
            std::lock_guard lock(m_mutex);
            // Counts the batch even if writing failed; otherwise Flush would wait forever.
            m_writtenCount += batch.size();
        }
        m_written.notify_all();
        batch.clear();
        if (stop) {
            std::lock_guard lock(m_mutex);
            // An event may have arrived after the swap, in which case another round writes it.
            if (m_queue.empty()) return;
        }
    }
}

} // namespace spy
