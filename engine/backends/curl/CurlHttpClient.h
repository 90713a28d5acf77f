#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/services/HttpClient.h"

namespace spy {

/// HTTPS on libcurl. A network thread runs every transfer (curl's multi interface, so requests
/// to one host reuse its connection); the frame only queues requests and polls their flags.
/// Certificates and host names are always verified; only https:// addresses are sent, and no
/// redirect is followed. Bodies longer than the request's cap and requests past their time-out
/// fail. Error texts come from curl and never carry a header's value.
class CurlHttpClient : public HttpClient {
public:
    struct Options {
        /// A PEM file of the certificate authorities to trust; empty for the system's.
        std::string caBundle;
    };

    explicit CurlHttpClient(Options options = {});
    /// Requests still running end as failed ("the HTTP client was shut down").
    ~CurlHttpClient() override;

    /// Whether libcurl was built with TLS.
    static bool HasTls();
    /// The certificate bundle curl uses when none is configured, or empty if it has none.
    static std::string DefaultCaBundle();

protected:
    void Send(HttpRequest request, std::shared_ptr<HttpOperation> operation) override;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};

} // namespace spy
