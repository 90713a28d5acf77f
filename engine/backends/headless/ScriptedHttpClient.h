#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/HttpClient.h"

namespace spy {

/// HTTP replies from a script, for tests and scenarios: no network. Each request takes the first
/// reply whose address prefix it starts with and completes that many frames after it was sent,
/// at the start of the frame; a request without a reply fails at once. A reply that never
/// comes ends as a time-out once the request's time-out has passed in unscaled game time.
class ScriptedHttpClient : public HttpClient {
public:
    struct Reply {
        /// Requests whose address starts with this take the reply.
        std::string urlPrefix;
        int status = 200;
        std::string body;
        /// A transport failure (a refused connection, an untrusted certificate): no status then.
        std::string error;
        /// Frames from sending to the reply; at least 1.
        std::int64_t frames = 1;
        bool never = false;
    };

    /// Replaces the scripted replies; requests already sent keep theirs.
    void SetReplies(std::vector<Reply> replies) { m_replies = std::move(replies); }
    const std::vector<Reply>& Replies() const { return m_replies; }
    std::size_t PendingCount() const { return m_pending.size(); }

    void BeginFrame() override;

protected:
    void Send(HttpRequest request, std::shared_ptr<HttpOperation> operation) override;

private:
    struct Pending {
        HttpRequest request;
        Reply reply;
        std::uint64_t dueFrame = 0;
        double sentAt = 0.0;
        std::shared_ptr<HttpOperation> operation;
    };
    static HttpResponse Outcome(const Pending& p);

    std::vector<Reply> m_replies;
    std::vector<Pending> m_pending;
};

} // namespace spy
