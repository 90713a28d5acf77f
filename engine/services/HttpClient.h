#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"

namespace spy {

struct HttpHeader {
    std::string name;
    std::string value;
};

/// An HTTPS GET. Certificates are always verified; there is no switch to turn that off.
struct HttpRequest {
    /// An absolute https:// address.
    std::string url;
    std::vector<HttpHeader> headers;
    /// Seconds from sending until the request is given up as failed, connecting included.
    double timeoutSeconds = 10.0;
    /// A longer body fails the request instead of growing without bound.
    std::size_t maxBodyBytes = std::size_t{1} << 20;
};

struct HttpResponse {
    /// True for a completed exchange with a 2xx status.
    bool success = false;
    /// The HTTP status, 0 when no reply arrived.
    int status = 0;
    std::string body;
    /// What went wrong, when success is false; never names a header's value.
    std::string error;
};

/// One request in flight. The main thread polls IsDone once per frame; the client completes it
/// from whichever thread does the network work.
class HttpOperation {
public:
    /// Cheap enough to call every frame: one atomic read.
    bool IsDone() const { return m_done.load(std::memory_order_acquire); }
    /// The outcome; only once IsDone() is true.
    const HttpResponse& Response() const { return m_response; }
    /// Blocks the calling thread until done or `seconds` passed; for tests and tools, never in a frame.
    bool WaitFor(double seconds) const;

    /// Called once by the client; runs the completion callback on the calling thread.
    void Complete(HttpResponse response);
    void SetCompletion(std::function<void(const HttpResponse&)> completion) { m_completion = std::move(completion); }

private:
    HttpResponse m_response;
    std::function<void(const HttpResponse&)> m_completion;
    std::atomic<bool> m_done{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_doneSignal;
};

/// Asynchronous HTTPS GETs, never blocking the frame. Every request is kept in a list for the
/// scenario report (its address and headers with their secrets masked) while recording is on.
class HttpClient : public WorldService {
public:
    /// A request seen by the client, as the report shows it.
    struct Exchange {
        std::uint64_t frame = 0;
        /// The address with the values of secret query parameters masked.
        std::string url;
        /// The headers with the values of secret headers masked.
        std::vector<HttpHeader> headers;
        std::shared_ptr<const HttpOperation> operation;
    };

    /// Starts a GET. `completion`, if given, runs once when the request ends, on the thread that
    /// ends it (a network thread for real clients): it must only touch thread-safe state.
    std::shared_ptr<HttpOperation> Get(HttpRequest request,
                                       std::function<void(const HttpResponse&)> completion = nullptr);

    void SetRecording(bool recording) { m_recording = recording; }
    const std::vector<Exchange>& Exchanges() const { return m_exchanges; }

    /// The live world's client; one that fails every request ("no HTTP client") is installed on first use.
    static HttpClient& Current();

    /// Whether a header's value is a secret (keys, tokens, credentials, cookies).
    static bool IsSecretName(std::string_view name);
    /// The address with the values of secret query parameters replaced by "***".
    static std::string MaskUrl(std::string_view url);
    /// The header's value, or "***" for a secret header.
    static std::string MaskHeader(const HttpHeader& header);

protected:
    /// Sends the request; must complete `operation` exactly once, now or later.
    virtual void Send(HttpRequest request, std::shared_ptr<HttpOperation> operation) = 0;

private:
    std::vector<Exchange> m_exchanges;
    bool m_recording = true;
};

} // namespace spy
