#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/cloud/DevCertificate.h"
#include "engine/core/Result.h"

namespace httplib {
class SSLServer;
}

namespace spy::cloud {

/// A local development server for the cloud protocol (docs/cloud-protocol.md): HTTPS on
/// What the program holds of a running emulator, which it starts from the emulator's module
/// (app/cloud/EmulatorModule.h): only calls through the object cross into the module.
class RunningEmulator {
public:
    /// Stops serving.
    virtual ~RunningEmulator() = default;
    /// "https://127.0.0.1:PORT".
    virtual std::string Url() const = 0;
    /// The server clock, milliseconds since 1970 UTC.
    virtual std::int64_t ServerUtcMilliseconds() const = 0;
    /// Moves the server clock (a day is 86 400 000).
    virtual void MoveClock(std::int64_t milliseconds) = 0;
};

/// A local development server for the cloud protocol (docs/cloud-protocol.md): HTTPS on
/// 127.0.0.1 with a development certificate, a server clock of its own and a JSON data tree.
/// Never logs a header's value: the API key a client sends stays unseen.
class CloudEmulator final : public RunningEmulator {
public:
    struct Options {
        /// 0 picks a free port.
        int port = 0;
        DevCertificate certificate;
        /// Where the server clock starts, milliseconds since 1970 UTC; none: the system clock.
        std::optional<std::int64_t> serverStartUtcMilliseconds;
        /// What reads outside ".info" see.
        nlohmann::json data = nlohmann::json::object();
        /// Seconds every reply waits before it is sent (for time-out tests and benchmarks).
        double replyDelaySeconds = 0.0;
        /// Whether POST /.emulator/clock may move the server clock.
        bool allowClockControl = true;
        /// A web build (scripts/build-web.sh's build-web/) to serve on the same origin, so that the
        /// page's trusted clock is this server; empty serves none.
        std::filesystem::path webFolder;
        /// Called with one line per request ("GET /.info/serverTimeOffset.json 200"); may be empty.
        std::function<void(const std::string&)> requestLog;
    };

    /// Binds 127.0.0.1 and serves on a thread of its own; fails naming the port.
    static Result<std::unique_ptr<CloudEmulator>> Start(Options options);
    /// Stops serving and waits for the server thread.
    ~CloudEmulator() override;

    int Port() const { return m_port; }
    /// The web build served, empty for none.
    const std::filesystem::path& WebFolder() const { return m_options.webFolder; }
    /// "https://127.0.0.1:PORT".
    std::string Url() const override;

    /// The server clock: its start plus the time since, plus every move.
    std::int64_t ServerUtcMilliseconds() const override;
    /// Moves the server clock (a day is 86 400 000).
    void MoveClock(std::int64_t milliseconds) override { m_movedMs.fetch_add(milliseconds); }
    /// Requests answered so far.
    std::uint64_t RequestCount() const { return m_requests.load(); }

private:
    explicit CloudEmulator(Options options);
    void Routes();

    Options m_options;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::int64_t m_startUtcMs = 0;
    double m_startSteadySeconds = 0.0;
    std::atomic<std::int64_t> m_movedMs{0};
    std::atomic<std::uint64_t> m_requests{0};
};

} // namespace spy::cloud
