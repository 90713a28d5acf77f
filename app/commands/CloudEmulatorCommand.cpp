/*
 * Runs a local cloud server from the command line until a signal stops it. The arguments are read
 * to the end first; then the emulator's module is loaded, the port probed, the certificate read or
 * made and the server started, and the first step that fails ends the run. The settings gather in
 * one options value that is moved into the server, so what is needed later is copied out before. A
 * bad command line or an unusable port gives status 2, a failing module, certificate or start
 * gives 1, and a stop by signal gives 0.
 */
#include "app/commands/Commands.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/cloud/EmulatorModule.h"
#include "engine/services/DataDirectory.h"
#include "engine/services/DateTime.h"

namespace spy::commands {

const char* const kCloudEmulatorUsage =
    R"(  spyglass cloud-emulator [--port N] [--dir DIR] [--start UTC] [--days-ahead N] [--web DIR]
      Serves the cloud protocol (docs/cloud-protocol.md) over HTTPS on 127.0.0.1 until stopped
      (Ctrl+C), with a server clock of its own, for `spyglass play --cloud`.
      --port N         the port (default 9443, the shipped content's)
      --dir DIR        where the development certificate is kept: DIR/cert.pem, DIR/key.pem
                       (default: the data directory's cloud-emulator folder); made if missing
      --start UTC      the server clock's start, ISO 8601 (default: now)
      --days-ahead N   starts the server clock N days ahead (negative: behind)
      --web DIR        also serves the web build in DIR (scripts/build-web.sh's build-web) on
                       the same origin; its page then keeps its progress apart from the player's
)";

namespace {

// The handler does nothing but set this flag, since little else may be done inside a signal
// handler; the loop at the end of CloudEmulator polls it and does the actual leaving.
std::atomic<bool> g_stopEmulator{false};
extern "C" void StopEmulator(int) { g_stopEmulator = true; }

/// Why 127.0.0.1:port cannot be listened on (the port taken, say), or empty when it can. Asked
/// before anything is made, so a port in use costs no certificate.
std::string ListenProblem(int port)
{
    // The probe is a real bind on a socket of its own that never listens and is closed again, so
    // the port is free for the server afterwards.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return std::strerror(errno);
    // As the server itself binds: a port whose last connection still waits out its close is free.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string problem;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        problem = errno == EADDRINUSE ? "is already in use" : std::string("cannot be bound: ") + std::strerror(errno);
    ::close(fd);
    return problem;
}

} // namespace

int CloudEmulator(const Arguments& args)
{
    if (AsksForHelp(args)) return ShowHelp(kCloudEmulatorUsage);
    spy::cloud::CloudEmulator::Options options;
    options.port = 9443;
    std::filesystem::path folder;
    std::int64_t daysAhead = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The name is checked before its value is looked for, so a mistyped last option is called
        // unknown rather than short of a value. The final else below relies on this check: what is
        // left there can only be --days-ahead.
        if (arg != "--port" && arg != "--dir" && arg != "--start" && arg != "--days-ahead" && arg != "--web")
            return Refuse("cloud-emulator", kCloudEmulatorUsage,
                          arg.starts_with('-') ? Mistake::UnknownOption : Mistake::ExtraArgument, arg);
        if (i + 1 >= args.size()) return Refuse("cloud-emulator", kCloudEmulatorUsage, Mistake::MissingValue, arg);
        // The next argument is taken whatever it looks like; a leading dash must pass, as in
        // "--days-ahead -3".
        const std::string& value = args[++i];
        char* end = nullptr;
        if (arg == "--port") {
            long port = std::strtol(value.c_str(), &end, 10);
            // Text after the digits leaves *end non-zero, so "80x" is refused. An empty value
            // reads as 0 and a huge one as the largest long, and the range turns both away.
            if (!end || *end || port < 1 || port > 65535) {
                std::fprintf(stderr, "spyglass cloud-emulator: --port takes a port number 1..65535\n");
                return 2;
            }
            options.port = static_cast<int>(port);
        } else if (arg == "--dir") {
            folder = value;
        } else if (arg == "--web") {
            std::error_code ec;
            // With an error_code a missing or unreadable folder simply counts as having no
            // index.html, where the other overload could throw.
            if (!std::filesystem::is_regular_file(std::filesystem::path(value) / "index.html", ec)) {
                std::fprintf(stderr,
                             "spyglass cloud-emulator: --web takes a web build's folder (one with index.html: "
                             "bash scripts/build-web.sh), not %s\n",
                             value.c_str());
                return 2;
            }
            // Made absolute so that it no longer depends on the working directory and the closing
            // message can show the folder in full.
            options.webFolder = std::filesystem::absolute(value, ec);
        } else if (arg == "--start") {
            auto start = spy::ParseIsoDateTime(value);
            if (!start) {
                std::fprintf(stderr, "spyglass cloud-emulator: --start takes an ISO 8601 UTC time such as "
                                     "2026-12-23T10:00:00Z\n");
                return 2;
            }
            options.serverStartUtcMilliseconds = start->milliseconds;
        } else {
            long long days = std::strtoll(value.c_str(), &end, 10);
            // A hundred years of 365 days either way. The bound also keeps the later product
            // small: 36500 * 86'400'000 is about 3.2e12, far inside 64 bits.
            if (!end || *end || days < -36500 || days > 36500) {
                std::fprintf(stderr, "spyglass cloud-emulator: --days-ahead takes a whole number of days\n");
                return 2;
            }
            daysAhead = days;
        }
    }
    const auto& module = spy::cloud::LoadEmulatorModule();
    if (!module) {
        std::fprintf(stderr, "spyglass cloud-emulator: %s\n", module.Message().c_str());
        return 1;
    }
    // --port has already been limited to 1..65535, so the probe's cast to 16 bits loses nothing.
    if (std::string problem = ListenProblem(options.port); !problem.empty()) {
        std::fprintf(stderr, "spyglass cloud-emulator: port %d on 127.0.0.1 %s (--port N takes another)\n",
                     options.port, problem.c_str());
        return 2;
    }
    // The default is settled here, after the loop, so the data directory is only asked for when no
    // --dir was given.
    if (folder.empty()) folder = spy::DefaultDataDirectory() / "cloud-emulator";
    auto cert = module.Value()->loadOrMakeDevCertificate(folder);
    if (!cert) {
        std::fprintf(stderr, "spyglass cloud-emulator: %s\n", cert.Message().c_str());
        return 1;
    }
    options.certificate = cert.Value();
    // Each line is flushed, because stdout is buffered in blocks when it goes to a file or a pipe
    // and the log would otherwise lag behind the requests.
    options.requestLog = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    // Copied now because options is moved into the server on the next line; reading
    // options.webFolder after that could find it empty.
    const std::filesystem::path webFolder = options.webFolder;
    auto started = module.Value()->start(std::move(options));
    if (!started) {
        std::fprintf(stderr, "spyglass cloud-emulator: %s\n", started.Message().c_str());
        return 1;
    }
    auto& emulator = *started.Value();
    // Days become milliseconds: 2 days are 172'800'000. It comes after the start and before the
    // message below, so the clock printed there includes the shift.
    emulator.MoveClock(daysAhead * 86'400'000);
    std::string certFile = (folder / "cert.pem").string();
    std::printf("Cloud emulator on %s, server clock %s\nCertificate authority: %s\n"
                "Play against it: spyglass play --cloud %s --cloud-ca %s\n",
                emulator.Url().c_str(), spy::FormatIsoDateTime(spy::DateTime{emulator.ServerUtcMilliseconds()}).c_str(),
                certFile.c_str(), emulator.Url().c_str(), certFile.c_str());
    // The hash only serves this message, so failing to get it prints "(unknown)" and the emulator
    // runs on.
    if (!webFolder.empty()) {
        auto hash = module.Value()->publicKeyHash(cert.Value());
        std::printf("Web build: %s/ (from %s)\nChromium trusts the certificate with "
                    "--ignore-certificate-errors-spki-list=%s\n",
                    emulator.Url().c_str(), webFolder.string().c_str(), hash ? hash.Value().c_str() : "(unknown)");
    }
    // Nothing more may be printed for a long time, so a reader behind a pipe gets the address now.
    std::fflush(stdout);
    // Installed only once the emulator runs; the handlers leave the loop below, which looks at the
    // flag ten times a second, and returning then destroys the emulator with the other locals.
    std::signal(SIGINT, StopEmulator);
    std::signal(SIGTERM, StopEmulator);
    while (!g_stopEmulator) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}

} // namespace spy::commands
