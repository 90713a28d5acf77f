/*
 * Checks whether cloud reads can work and turns each read into an HTTPS GET whose JSON reply
 * settles a task. The check has two forms: the browser build queues it and answers from
 * BeginFrame, the other build answers from a thread of its own, which the destructor joins. Both
 * take the database address when the check is asked for. Reads follow one path in either build,
 * through the current HttpClient.
 */
#include "engine/backends/curl/RestCloudBackend.h"

#include <fstream>

#include <fmt/format.h>

#ifndef __EMSCRIPTEN__
#include "engine/backends/curl/CurlHttpClient.h"
#endif
#include "engine/content/JsonFile.h"
#include "engine/services/Clock.h"
#include "engine/services/HttpClient.h"

namespace spy {

RestCloudBackend::RestCloudBackend(std::string caBundle) : m_caBundle(std::move(caBundle)) {}

#ifdef __EMSCRIPTEN__

RestCloudBackend::~RestCloudBackend() = default;

// The bundle is ignored here, so the address alone decides the result.
DependencyStatus RestCloudBackend::Verify(const std::string&, const std::string& databaseUrl)
{
    return IsAbsoluteHttps(databaseUrl) ? DependencyStatus::Available : DependencyStatus::UnavailableDatabaseUrl;
}

std::shared_ptr<DependencyCheck> RestCloudBackend::CheckAndFixDependencies()
{
    auto check = std::make_shared<DependencyCheck>();
    m_pendingChecks.push_back({check, DefaultApp()->Options().databaseUrl});
    return check;
}

void RestCloudBackend::BeginFrame()
{
    // A check that finished inside the call that started it would run its continuations before
    // the caller has attached them; the desktop's finishes on its thread, later, and so does this.
    std::vector<PendingCheck> due;
    // Swapping first lets a continuation ask for another check: it lands in the emptied member
    // list and waits for the next call, without disturbing this loop.
    due.swap(m_pendingChecks);
    for (PendingCheck& p : due) {
        DependencyStatus status = Verify(m_caBundle, p.databaseUrl);
        for (const auto& continuation : p.check->Finish(status)) continuation(status);
    }
}

#else

RestCloudBackend::~RestCloudBackend()
{
    // Destroying a thread that is still joinable would end the program. The join also waits for
    // the continuations, which run on that thread.
    for (std::thread& t : m_checks) t.join();
}

DependencyStatus RestCloudBackend::Verify(const std::string& caBundle, const std::string& databaseUrl)
{
    if (!CurlHttpClient::HasTls()) return DependencyStatus::UnavailableTlsSupport;
    // A configured bundle wins over curl's default. Opening the file proves that it can be read,
    // not that it holds certificates.
    std::string bundle = caBundle.empty() ? CurlHttpClient::DefaultCaBundle() : caBundle;
    if (bundle.empty() || !std::ifstream(bundle, std::ios::binary).good()) return DependencyStatus::UnavailableCaBundle;
    if (!IsAbsoluteHttps(databaseUrl)) return DependencyStatus::UnavailableDatabaseUrl;
    return DependencyStatus::Available;
}

std::shared_ptr<DependencyCheck> RestCloudBackend::CheckAndFixDependencies()
{
    auto check = std::make_shared<DependencyCheck>();
    // Read here, on the calling thread, so the worker never touches the app. The lambda holds
    // copies and a shared reference to the check, and uses nothing of the backend.
    std::string url = DefaultApp()->Options().databaseUrl;
    std::lock_guard lock(m_mutex);
    m_checks.emplace_back([check, url, bundle = m_caBundle] {
        DependencyStatus status = Verify(bundle, url);
        // Already on a worker thread: the continuations run right here.
        for (const auto& continuation : check->Finish(status)) continuation(status);
    });
    return check;
}

#endif

// Strips every slash at the join, then adds one: "base//" and "/a/b" give "base/a/b.json". An
// empty path gives "base/.json".
std::string RestCloudBackend::LocationUrl(const std::string& databaseUrl, const std::string& path)
{
    std::string base = databaseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::string p = path;
    while (!p.empty() && p.front() == '/') p.erase(p.begin());
    return base + "/" + p + ".json";
}

void RestCloudBackend::StartRead(const CloudApp& app, const std::string& path, std::shared_ptr<ReadTask> task)
{
    const CloudAppOptions& options = app.Options();
    // Fails the task before returning, so no request is sent.
    if (!IsAbsoluteHttps(options.databaseUrl)) {
        task->Fail(fmt::format("cloud app \"{}\" has no absolute https database URL", app.Name()));
        return;
    }
    HttpRequest request;
    request.url = LocationUrl(options.databaseUrl, path);
    request.headers.push_back({"Accept", "application/json"});
    request.headers.push_back({"X-Device-Time-Ms", std::to_string(Clock::Current().UtcMilliseconds())});
    if (!options.apiKey.empty()) request.headers.push_back({"X-Api-Key", options.apiKey});
    request.timeoutSeconds = ReadTimeoutSeconds();
    std::string where = fmt::format("\"{}\"", path);
    // Runs on the network thread: it touches only the task, which is made for that.
    HttpClient::Current().Get(std::move(request), [task, where](const HttpResponse& response) {
        if (!response.success) {
            task->Fail(fmt::format("the read of {} failed: {}", where, response.error));
            return;
        }
        // With exceptions off, malformed or empty text gives a discarded value instead of a throw
        // out of the callback. The text "null" is valid JSON and succeeds as a null value.
        nlohmann::json value = nlohmann::json::parse(response.body, nullptr, false);
        if (value.is_discarded()) {
            task->Fail(fmt::format("the read of {} got a reply that is not JSON", where));
            return;
        }
        // Refused before anything walks it: printing, copying and comparing values recurse.
        if (NestsDeeperThan(value, kMaxReplyDepth)) {
            task->Fail(fmt::format("the read of {} got a reply nested deeper than {} levels", where, kMaxReplyDepth));
            return;
        }
        task->Succeed(std::move(value));
    });
}

} // namespace spy
