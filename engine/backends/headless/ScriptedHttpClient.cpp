/*
 * Answers requests from a list of scripted replies, counting time in game frames and in unscaled
 * seconds. Send pairs a request with a reply and parks both in m_pending; BeginFrame, which must
 * run once per frame for anything to finish, takes out the entries that are due or timed out and
 * completes them. Outcome turns a reply that came through into the response.
 */
#include "engine/backends/headless/ScriptedHttpClient.h"

#include <fmt/format.h>

namespace spy {

namespace {
double Now() { return World::CurrentOrNull() ? World::Current().Time().UnscaledTime() : 0.0; }
std::uint64_t Frame() { return World::CurrentOrNull() ? World::Current().Time().FrameCount() : 0; }
} // namespace

void ScriptedHttpClient::Send(HttpRequest request, std::shared_ptr<HttpOperation> operation)
{
    // The order of the list decides: a short prefix placed before a longer one takes its requests,
    // and an empty prefix matches every address.
    for (const Reply& r : m_replies) {
        if (request.url.compare(0, r.urlPrefix.size(), r.urlPrefix) != 0) continue;
        Pending p;
        p.reply = r;
        // A reply with frames 0 sent in frame 10 is due in frame 11, so a match never completes
        // inside Send.
        p.dueFrame = Frame() + static_cast<std::uint64_t>(std::max<std::int64_t>(1, r.frames));
        p.sentAt = Now();
        p.request = std::move(request);
        p.operation = std::move(operation);
        m_pending.push_back(std::move(p));
        return;
    }
    operation->Complete(HttpResponse{false, 0, {}, fmt::format("no scripted reply for {}", MaskUrl(request.url))});
}

HttpResponse ScriptedHttpClient::Outcome(const Pending& p)
{
    if (!p.reply.error.empty()) return HttpResponse{false, 0, {}, p.reply.error};
    // A body of exactly maxBodyBytes still passes.
    if (p.reply.body.size() > p.request.maxBodyBytes)
        return HttpResponse{
            false, p.reply.status, {}, fmt::format("the reply body is larger than {} bytes", p.request.maxBodyBytes)};
    bool ok = p.reply.status >= 200 && p.reply.status < 300;
    return HttpResponse{ok, p.reply.status, p.reply.body, ok ? "" : fmt::format("HTTP status {}", p.reply.status)};
}

void ScriptedHttpClient::BeginFrame()
{
    const std::uint64_t frame = Frame();
    const double now = Now();
    // Completing may start new requests from a callback: take the ready ones out first.
    std::vector<Pending> ready;
    for (std::size_t i = 0; i < m_pending.size();) {
        Pending& p = m_pending[i];
        bool timedOut = now - p.sentAt >= p.request.timeoutSeconds;
        if ((!p.reply.never && frame >= p.dueFrame) || timedOut) {
            ready.push_back(std::move(p));
            m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (Pending& p : ready) {
        // When the due frame and the time-out fall together, the reply wins.
        if (p.reply.never || frame < p.dueFrame)
            p.operation->Complete(
                HttpResponse{false, 0, {}, fmt::format("timed out after {} s", p.request.timeoutSeconds)});
        else
            p.operation->Complete(Outcome(p));
    }
}

} // namespace spy
