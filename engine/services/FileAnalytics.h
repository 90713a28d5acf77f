#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Result.h"
#include "engine/services/Analytics.h"

namespace spy {

/// The local analytics service: appends each event as one JSON line to a file. The main thread
/// only queues the event; a writer thread formats and appends the queue in batches, so
/// logging costs the frame no I/O. Events still queued are written when the service is
/// destroyed. Each event is a whole line or none: a write that fails (a full disk) is taken
/// back, and after a line that could not be finished the next event starts a new one. A line reads {"time":
/// "2026-12-23T10:00:00.000Z", "name": "level_up", "parameters": {"level": 3}}.
class FileAnalytics : public AnalyticsService {
public:
    /// Opens `file` for appending, creating its folder; fails naming the file.
    static Result<std::unique_ptr<FileAnalytics>> Open(const std::filesystem::path& file);
    ~FileAnalytics() override;

    void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters = {}) override;
    /// Blocks until every event queued so far is written; for tests and shutdown.
    void Flush();

    const std::filesystem::path& File() const { return m_file; }

private:
    struct Queued {
        std::int64_t utcMilliseconds = 0;
        std::string name;
        std::vector<AnalyticsParameter> parameters;
    };

    FileAnalytics(std::filesystem::path file, int fd);
    void Start();
    void WriterLoop();
    /// Appends whole lines; false, with nothing of them left in the file, when the write failed.
    bool Append(const std::string& lines);

    std::filesystem::path m_file;
    int m_fd = -1;
    /// The file ends in the middle of a line; written only by the writer thread once it runs.
    bool m_midLine = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    std::vector<Queued> m_queue;
    std::uint64_t m_queuedCount = 0;
    std::uint64_t m_writtenCount = 0;
    bool m_stop = false;
    bool m_flushAsked = false;
    std::thread m_writer;
};

} // namespace spy
