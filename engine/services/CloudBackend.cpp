/*
 * Runs one-time database reads and the dependency check for the cloud backend, leaving the network
 * work to a derived class. A DatabaseReference passes its app and path to ReadOnce, which records
 * the read, hands a ReadTask to StartRead and returns that same task for the caller to poll. Both
 * ReadTask and DependencyCheck write their result under a mutex and then publish it through an
 * atomic, so a completed state seen from another thread guarantees a readable result.
 */
#include "engine/services/CloudBackend.h"

#include <cctype>
#include <thread>

#include <fmt/format.h>

#include "engine/backends/headless/ScriptedCloudBackend.h"
#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(CloudSettings)
{
    t.Field<&CloudSettings::databaseUrl>("databaseUrl");
    t.Secret<&CloudSettings::apiKey>("apiKey");
    t.Field<&CloudSettings::projectId>("projectId");
    t.Field<&CloudSettings::caBundle>("caBundle");
    t.Field<&CloudSettings::readTimeoutSeconds>("readTimeoutSeconds");
}

namespace {
// One table serves both directions, so a name written by DependencyStatusName parses back to the
// same status. A status without a row here would be named "UnavailableOther".
constexpr std::pair<DependencyStatus, std::string_view> kStatusNames[] = {
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableTlsSupport, "UnavailableTlsSupport"},
    {DependencyStatus::UnavailableCaBundle, "UnavailableCaBundle"},
    {DependencyStatus::UnavailableDatabaseUrl, "UnavailableDatabaseUrl"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
};
} // namespace

std::string_view DependencyStatusName(DependencyStatus status)
{
    for (auto [s, name] : kStatusNames)
        if (s == status) return name;
    return "UnavailableOther";
}

// The match is exact and case-sensitive; on false, `status` keeps the value the caller gave it.
bool ParseDependencyStatus(std::string_view name, DependencyStatus& status)
{
    for (auto [s, n] : kStatusNames)
        if (n == name) {
            status = s;
            return true;
        }
    return false;
}

std::string_view TaskStatusName(TaskStatus status)
{
    switch (status) {
    case TaskStatus::Running: return "running";
    case TaskStatus::Completed: return "completed";
    case TaskStatus::Faulted: return "faulted";
    case TaskStatus::Cancelled: return "cancelled";
    }
    return "running";
}

void DependencyCheck::ContinueWith(std::function<void(DependencyStatus)> continuation)
{
    DependencyStatus status;
    {
        // Finish takes the same lock, so a continuation is either queued before the list is handed
        // out or sees the completed check here; none is lost between the two.
        std::lock_guard lock(m_mutex);
        if (!m_completed.load(std::memory_order_acquire)) {
            m_continuations.push_back(std::move(continuation));
            return;
        }
        status = m_status;
    }
    // Runs after the lock is released, so a continuation may itself call ContinueWith on this
    // check without deadlocking.
    RunOnWorker({std::move(continuation)}, status);
}

std::vector<std::function<void(DependencyStatus)>> DependencyCheck::Finish(DependencyStatus status)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
    m_completed.store(true, std::memory_order_release);
    // Emptying the list means a continuation is handed out once; the caller runs them outside the
    // lock.
    return std::exchange(m_continuations, {});
}

void DependencyCheck::RunOnWorker(const std::vector<std::function<void(DependencyStatus)>>& continuations,
                                  DependencyStatus status)
{
    // Waiting for the worker keeps every run reproducible: the continuation's effects are in
    // place at a known point of the frame, and nothing outlives the check.
    if (continuations.empty()) return;
#ifdef __EMSCRIPTEN__
    // The page has one thread: the continuation runs here, at the same point of the frame.
    for (const auto& c : continuations) c(status);
#else
    std::thread worker([&] {
        for (const auto& c : continuations) c(status);
    });
    // The lambda captures the arguments by reference, which holds only because of this join. A
    // continuation must therefore not wait for the calling thread.
    worker.join();
#endif
}

bool ReadTask::Finish(TaskStatus status, nlohmann::json value, std::string error)
{
    std::lock_guard lock(m_finish);
    // Relaxed is enough, since writes to the status happen under m_finish. If a Fail lands first,
    // a later Succeed returns false and the task stays faulted with its error.
    if (m_status.load(std::memory_order_relaxed) != TaskStatus::Running) return false;
    m_value = std::move(value);
    m_error = std::move(error);
    // Stored last with release: a reader whose acquire load sees the new status also sees the
    // value and error.
    m_status.store(status, std::memory_order_release);
    return true;
}

bool ReadTask::Succeed(nlohmann::json value) { return Finish(TaskStatus::Completed, std::move(value), {}); }
bool ReadTask::Fail(std::string error) { return Finish(TaskStatus::Faulted, nullptr, std::move(error)); }
bool ReadTask::Cancel(std::string reason) { return Finish(TaskStatus::Cancelled, nullptr, std::move(reason)); }

std::shared_ptr<ReadTask> DatabaseReference::GetValueAsync() const
{
    // The caller gets an already faulted task, never null; this path skips ReadOnce, so it leaves
    // no entry in Reads().
    if (!m_app) {
        auto task = std::make_shared<ReadTask>();
        task->Fail("no cloud app behind this database reference");
        return task;
    }
    return CloudBackend::Current().ReadOnce(m_app, m_path);
}

// The default app is kept outside m_apps, so GetApp's search does not reach it.
CloudBackend::CloudBackend() : m_default(std::make_shared<CloudApp>("[DEFAULT]", CloudAppOptions{})) {}

Result<std::shared_ptr<const CloudApp>> CloudBackend::GetApp(std::string_view name) const
{
    for (const auto& app : m_apps)
        if (app->Name() == name) return app;
    return MakeError(fmt::format("no cloud app named \"{}\"", name));
}

Result<std::shared_ptr<const CloudApp>> CloudBackend::CreateApp(std::string name, CloudAppOptions options)
{
    if (GetApp(name)) return MakeError(fmt::format("a cloud app named \"{}\" exists already", name));
    if (!IsAbsoluteHttps(options.databaseUrl))
        return MakeError(fmt::format("cloud app \"{}\": the database URL \"{}\" is not an absolute https address", name,
                                     options.databaseUrl));
    // Name and options are moved only now, because the checks above still use them.
    auto app = std::make_shared<const CloudApp>(std::move(name), std::move(options));
    m_apps.push_back(app);
    return std::shared_ptr<const CloudApp>(app);
}

void CloudBackend::SetDefaultOptions(CloudAppOptions options)
{
    // Replaces the app instead of changing it, so references made earlier keep the old options.
    m_default = std::make_shared<CloudApp>("[DEFAULT]", std::move(options));
}

std::shared_ptr<ReadTask> CloudBackend::ReadOnce(const std::shared_ptr<const CloudApp>& app, const std::string& path)
{
    auto task = std::make_shared<ReadTask>();
    // Recorded before the read starts, so one without an app is listed too; the entry shares the
    // task and shows its later outcome.
    if (m_recording) {
        Read r;
        r.frame = World::CurrentOrNull() ? World::Current().Time().FrameCount() : 0;
        r.app = app ? app->Name() : "";
        r.path = path;
        r.task = task;
        m_reads.push_back(std::move(r));
    }
    if (!app)
        task->Fail("no cloud app");
    else
        StartRead(*app, path, task);
    return task;
}

bool CloudBackend::IsAbsoluteHttps(std::string_view url)
{
    constexpr std::string_view scheme = "https://";
    // Rejects a bare scheme and keeps the indexing below in range.
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    std::string_view rest = url.substr(scheme.size());
    std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    // Drops user information: "user@host:443/x" is cut to "user@host:443", then "host:443", which
    // passes, while "user@:443" leaves ":443" and fails.
    if (auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    if (host.empty() || host.front() == ':') return false;
    for (char c : host)
        if (std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

CloudBackend& CloudBackend::Current()
{
    World& world = World::Current();
    if (CloudBackend* c = world.Find<CloudBackend>()) return *c;
    return world.Install<CloudBackend>(std::make_unique<ScriptedCloudBackend>());
}

} // namespace spy
