/*
 * Plays the cloud from a script, with no network, so that checks and reads end on chosen frames.
 * Starting one only queues an entry with its due frame; BeginFrame settles what is due or timed
 * out. How a read ends is fixed when it starts, but its value is looked up when it is delivered.
 */
#include "engine/backends/headless/ScriptedCloudBackend.h"

#include <fmt/format.h>

#include "engine/content/JsonFile.h"
#include "engine/services/Clock.h"

namespace spy {

namespace {
double Now() { return World::CurrentOrNull() ? World::Current().Time().UnscaledTime() : 0.0; }
std::uint64_t Frame() { return World::CurrentOrNull() ? World::Current().Time().FrameCount() : 0; }
// At least one frame, so nothing is due in the frame that started it: on frame 10, a delay of 0
// gives 11 and a delay of 3 gives 13.
std::uint64_t FramesFrom(std::int64_t frames) { return static_cast<std::uint64_t>(std::max<std::int64_t>(1, frames)); }
} // namespace

std::int64_t ScriptedCloudBackend::ServerUtcMilliseconds() const
{
    // The device clock without the moves made to it: the time both clocks share.
    const Clock& clock = Clock::Current();
    // With the device at 5000, moved by 2000, and a shift of 300, the server reads 3300.
    return clock.UtcMilliseconds() - clock.MovedMilliseconds() + m_serverShiftMs;
}

void ScriptedCloudBackend::SetServerClock(std::int64_t utcMilliseconds)
{
    // Adds only the difference from the present reading: going from 3300 to 4000 raises a shift of
    // 300 to 1000.
    m_serverShiftMs += utcMilliseconds - ServerUtcMilliseconds();
}

std::shared_ptr<DependencyCheck> ScriptedCloudBackend::CheckAndFixDependencies()
{
    auto check = std::make_shared<DependencyCheck>();
    // A check scripted never to end is still returned, but is not queued.
    if (!m_script.dependencyNever)
        m_checks.push_back(
            PendingCheck{check, Frame() + FramesFrom(m_script.dependencyFrames), m_script.dependencyStatus});
    return check;
}

void ScriptedCloudBackend::StartRead(const CloudApp&, const std::string& path, std::shared_ptr<ReadTask> task)
{
    PendingRead r;
    r.path = path;
    r.task = std::move(task);
    r.dueFrame = Frame() + FramesFrom(m_script.readFrames);
    r.startedAt = Now();
    r.never = m_script.neverComplete;
    r.fault = m_script.fault;
    r.cancel = m_script.cancel;
    m_reads.push_back(std::move(r));
}

nlohmann::json ScriptedCloudBackend::ValueAt(const std::string& path) const
{
    // A scripted value answers every path, even the server offset below.
    if (m_script.value) return *m_script.value;
    if (path == ".info/serverTimeOffset") return ServerUtcMilliseconds() - Clock::Current().UtcMilliseconds();
    const nlohmann::json* node = &m_script.data;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        std::string key = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!key.empty()) {
            // A missing key, or a step into something that is not an object, gives null. With
            // {"a":{"b":1}}, "a/b" and "/a//b" give 1, "a/b/c" gives null and an empty path gives
            // everything.
            if (!node->is_object() || !node->contains(key)) return nullptr;
            node = &(*node)[key];
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return *node;
}

void ScriptedCloudBackend::BeginFrame()
{
    const std::uint64_t frame = Frame();
    const double now = Now();
    for (std::size_t i = 0; i < m_checks.size();) {
        if (frame < m_checks[i].dueFrame) {
            ++i;
            continue;
        }
        // Taken out of the list before its continuations are handed on, so the index already
        // points at the next entry.
        PendingCheck c = std::move(m_checks[i]);
        m_checks.erase(m_checks.begin() + static_cast<std::ptrdiff_t>(i));
        DependencyCheck::RunOnWorker(c.check->Finish(c.status), c.status);
    }
    for (std::size_t i = 0; i < m_reads.size();) {
        PendingRead& r = m_reads[i];
        const bool timedOut = now - r.startedAt >= ReadTimeoutSeconds();
        if (!timedOut && (r.never || frame < r.dueFrame)) {
            ++i;
            continue;
        }
        // A reply due by now beats the time-out. With a limit of 10 s and a start at 2 s, a read
        // at 12 s fails only if its frame has not come or it never completes.
        if (timedOut && (r.never || frame < r.dueFrame))
            r.task->Fail(fmt::format("the read of \"{}\" timed out after {} s", r.path, ReadTimeoutSeconds()));
        else if (r.cancel)
            r.task->Cancel("cancelled");
        else if (!r.fault.empty())
            r.task->Fail(r.fault);
        else if (nlohmann::json value = ValueAt(r.path); NestsDeeperThan(value, kMaxReplyDepth))
            r.task->Fail(
                fmt::format("the read of \"{}\" got a reply nested deeper than {} levels", r.path, kMaxReplyDepth));
        else
            r.task->Succeed(std::move(value));
        m_reads.erase(m_reads.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace spy
