#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/services/HttpClient.h"

namespace spy {

/// HTTPS through the browser's fetch(): the page's own TLS, certificate checks and connection
/// reuse. Only https:// addresses are sent, redirects fail the request, and so do bodies longer
/// than the request's cap and requests past their time-out. Replies arrive between frames on
/// the page's one thread, which completes the operation there.
class FetchHttpClient : public HttpClient {
public:
    FetchHttpClient() = default;
    /// Requests still running end as failed ("the HTTP client was shut down"); their replies are
    /// dropped when they come.
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    /// Called from the page's script when fetch() settles; unknown ids are ignored.
    static void Finish(std::uint32_t id, int status, const char* body, std::size_t length, const char* error);

protected:
    void Send(HttpRequest request, std::shared_ptr<HttpOperation> operation) override;

private:
    struct InFlight {
        std::shared_ptr<HttpOperation> operation;
        std::size_t maxBodyBytes = 0;
        FetchHttpClient* client = nullptr;
    };
    static std::unordered_map<std::uint32_t, InFlight>& Requests();
    static inline std::uint32_t s_nextId = 1;
};

} // namespace spy
