#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Result.h"
#include "engine/core/World.h"

namespace spy {

/// What a cloud app is made from. The API key is a secret: it is never logged or reported.
struct CloudAppOptions {
    std::string apiKey;
    std::string projectId;
    /// The realtime database's address; an app can only be made with an absolute https:// one.
    std::string databaseUrl;
};

/// A configured connection to one cloud project, made by the backend and alive as long as it.
class CloudApp {
public:
    CloudApp(std::string name, CloudAppOptions options) : m_name(std::move(name)), m_options(std::move(options)) {}
    const std::string& Name() const { return m_name; }
    const CloudAppOptions& Options() const { return m_options; }

private:
    std::string m_name;
    CloudAppOptions m_options;
};

/// The outcome of the dependency check: available, or which precondition failed.
enum class DependencyStatus {
    Available,
    /// The HTTP library was built without TLS.
    UnavailableTlsSupport,
    /// The configured certificate bundle (or the system's) cannot be read.
    UnavailableCaBundle,
    /// The default app's database address is not an absolute https:// address.
    UnavailableDatabaseUrl,
    /// Anything else the backend could not set up.
    UnavailableOther,
};
/// The status's name as logs show it ("Available", "UnavailableCaBundle", ...).
std::string_view DependencyStatusName(DependencyStatus status);
/// The status of a name, or false.
bool ParseDependencyStatus(std::string_view name, DependencyStatus& status);

/// The asynchronous dependency check-and-fix. Its continuations run on a worker thread once
/// the check completes: they may only touch thread-safe state (atomics, the log).
class DependencyCheck {
public:
    /// Runs `continuation` with the status on a worker thread when the check completes (at once,
    /// on a worker thread, when it already has).
    void ContinueWith(std::function<void(DependencyStatus)> continuation);
    bool IsCompleted() const { return m_completed.load(std::memory_order_acquire); }

    /// Used by backends: completes the check and returns the continuations to run.
    std::vector<std::function<void(DependencyStatus)>> Finish(DependencyStatus status);
    /// Used by backends: runs each continuation on a worker thread and waits for it.
    static void RunOnWorker(const std::vector<std::function<void(DependencyStatus)>>& continuations,
                            DependencyStatus status);

private:
    std::mutex m_mutex;
    std::vector<std::function<void(DependencyStatus)>> m_continuations;
    DependencyStatus m_status = DependencyStatus::UnavailableOther;
    std::atomic<bool> m_completed{false};
};

/// The deepest nesting of arrays and objects a read's value may have; a deeper reply faults the
/// read before anything walks it.
inline constexpr std::size_t kMaxReplyDepth = 64;

enum class TaskStatus { Running, Completed, Faulted, Cancelled };
std::string_view TaskStatusName(TaskStatus status);

/// A one-time read of a database location. Polled once per frame by the main thread; the
/// backend completes it from whichever thread does the work.
class ReadTask {
public:
    /// True once the read ended in any way; one atomic read.
    bool IsCompleted() const { return m_status.load(std::memory_order_acquire) != TaskStatus::Running; }
    bool IsFaulted() const { return m_status.load(std::memory_order_acquire) == TaskStatus::Faulted; }
    bool IsCancelled() const { return m_status.load(std::memory_order_acquire) == TaskStatus::Cancelled; }
    TaskStatus Status() const { return m_status.load(std::memory_order_acquire); }
    /// The snapshot's value (null for an empty location); only once completed.
    const nlohmann::json& Value() const { return m_value; }
    /// Why the read faulted or was cancelled; only once completed.
    const std::string& Error() const { return m_error; }

    /// Used by backends; the first of these calls wins, later ones are ignored.
    bool Succeed(nlohmann::json value);
    bool Fail(std::string error);
    bool Cancel(std::string reason);

private:
    bool Finish(TaskStatus status, nlohmann::json value, std::string error);
    std::mutex m_finish;
    nlohmann::json m_value;
    std::string m_error;
    std::atomic<TaskStatus> m_status{TaskStatus::Running};
};

/// A location in the realtime database of one app.
class DatabaseReference {
public:
    DatabaseReference() = default;
    DatabaseReference(std::shared_ptr<const CloudApp> app, std::string path)
        : m_app(std::move(app)), m_path(std::move(path))
    {}
    bool IsValid() const { return m_app != nullptr; }
    const std::string& Path() const { return m_path; }
    const std::shared_ptr<const CloudApp>& App() const { return m_app; }
    /// Starts a one-time read through the live world's backend; an invalid reference faults at once.
    std::shared_ptr<ReadTask> GetValueAsync() const;

private:
    std::shared_ptr<const CloudApp> m_app;
    std::string m_path;
};

/// The database of one app: the place references are made.
class CloudDatabase {
public:
    explicit CloudDatabase(std::shared_ptr<const CloudApp> app) : m_app(std::move(app)) {}
    DatabaseReference GetReference(std::string path) const { return DatabaseReference(m_app, std::move(path)); }

private:
    std::shared_ptr<const CloudApp> m_app;
};

/// The default app's configuration as content gives it: `Settings/Cloud` in the content folder.
class CloudSettings : public Asset {
    SPY_TYPE(CloudSettings, Asset)

    std::string databaseUrl;
    std::string apiKey;
    std::string projectId;
    /// A PEM file of trusted certificate authorities; empty for the system's.
    std::string caBundle;
    /// Seconds before a read that has not completed faults.
    float readTimeoutSeconds = 10.0f;

    /// Where the content keeps it.
    static constexpr const char* kContentPath = "Settings/Cloud";
    CloudAppOptions AppOptions() const { return CloudAppOptions{apiKey, projectId, databaseUrl}; }
};

/// The cloud backend: named apps, the dependency check, and one-time database reads.
class CloudBackend : public WorldService {
public:
    /// A finished or running read, as the report shows it.
    struct Read {
        std::uint64_t frame = 0;
        std::string app;
        std::string path;
        std::shared_ptr<const ReadTask> task;
    };

    /// The app of that name; an error when there is none.
    Result<std::shared_ptr<const CloudApp>> GetApp(std::string_view name) const;
    /// Makes a named app; fails for a taken name or a database address that is not absolute https.
    Result<std::shared_ptr<const CloudApp>> CreateApp(std::string name, CloudAppOptions options);
    /// The default app, configured with SetDefaultOptions (empty options until then).
    std::shared_ptr<const CloudApp> DefaultApp() const { return m_default; }
    void SetDefaultOptions(CloudAppOptions options);
    CloudDatabase Database(std::shared_ptr<const CloudApp> app) const { return CloudDatabase(std::move(app)); }
    CloudDatabase DefaultDatabase() const { return CloudDatabase(m_default); }

    /// Seconds after which a read that has not completed faults; 10 by default.
    double ReadTimeoutSeconds() const { return m_readTimeout; }
    void SetReadTimeoutSeconds(double seconds) { m_readTimeout = seconds > 0.0 ? seconds : 10.0; }

    /// Starts the check-and-fix of what the backend needs.
    virtual std::shared_ptr<DependencyCheck> CheckAndFixDependencies() = 0;
    /// Starts a one-time read of `path` in the app's database.
    std::shared_ptr<ReadTask> ReadOnce(const std::shared_ptr<const CloudApp>& app, const std::string& path);

    const std::vector<Read>& Reads() const { return m_reads; }
    void SetRecording(bool recording) { m_recording = recording; }

    /// Whether `url` is an absolute https:// address with a host.
    static bool IsAbsoluteHttps(std::string_view url);

    /// The live world's backend; a scripted one is installed on first use.
    static CloudBackend& Current();

protected:
    CloudBackend();
    virtual void StartRead(const CloudApp& app, const std::string& path, std::shared_ptr<ReadTask> task) = 0;

private:
    std::vector<std::shared_ptr<const CloudApp>> m_apps;
    std::shared_ptr<const CloudApp> m_default;
    std::vector<Read> m_reads;
    double m_readTimeout = 10.0;
    bool m_recording = true;
};

} // namespace spy
