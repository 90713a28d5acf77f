/*
 * Runs the curl HTTP client and the REST cloud backend against real TLS servers on 127.0.0.1. A
 * test makes a development certificate, writes it as ca.pem and gives that path to the client as
 * its authority, so trust is decided by which file a client was given. Handlers are set before the
 * loopback server runs, and addresses are built after, since the port is known only then. The
 * scene tests install client and backend before the scene loads, then step frames until a callback
 * or task reports. Server threads and the test thread share state through mutexes or atomics.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include <httplib.h>
#include <openssl/pem.h>

#include "app/cloud/CloudEmulator.h"
#include "app/cloud/DevCertificate.h"
#include "engine/backends/curl/CurlHttpClient.h"
#include "engine/backends/curl/RestCloudBackend.h"
#include "engine/core/Log.h"
#include "engine/services/Clock.h"
#include "game/reward/DailyRewardManager.h"
#include "tests/support/SceneWorld.h"
#include "tests/support/TestTypes.h"

using nlohmann::json;

namespace {

/// An HTTPS server on 127.0.0.1 with its own development certificate, and the certificate
/// written to a file a client can trust.
class LoopbackServer {
public:
    // One certificate is used twice: as the file a client trusts and as the identity the server
    // presents. No port is bound here, so an instance that is never run can still lend its ca.pem.
    LoopbackServer()
    {
        auto cert = spy::cloud::MakeDevCertificate();
        EXPECT_TRUE(cert) << cert.Message();
        m_cert = cert.Value();
        m_files.Write("ca.pem", m_cert.certificatePem);
        // A memory BIO reads the PEM text in place without copying it, so it is taken from m_cert,
        // which outlives both BIOs.
        BIO* c = BIO_new_mem_buf(m_cert.certificatePem.data(), static_cast<int>(m_cert.certificatePem.size()));
        BIO* k = BIO_new_mem_buf(m_cert.privateKeyPem.data(), static_cast<int>(m_cert.privateKeyPem.size()));
        X509* x = PEM_read_bio_X509(c, nullptr, nullptr, nullptr);
        EVP_PKEY* key = PEM_read_bio_PrivateKey(k, nullptr, nullptr, nullptr);
        server = std::make_unique<httplib::SSLServer>(x, key);
        // The server's SSL context holds its own references to the certificate and key, so the
        // ones made here can be released.
        X509_free(x);
        EVP_PKEY_free(key);
        BIO_free(c);
        BIO_free(k);
    }
    ~LoopbackServer()
    {
        // Stopping ends the listening loop, which lets the join return. An instance that was never
        // run has no thread to join, and a thread still joinable when destroyed would end the
        // whole program.
        server->stop();
        if (m_thread.joinable()) m_thread.join();
    }
    void Run()
    {
        // Binding happens on the calling thread, so the port is set by the time Run returns. The
        // assertion leaves only this method: on failure no listening thread starts and the calling
        // test goes on.
        port = server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        m_thread = std::thread([this] { server->listen_after_bind(); });
    }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }
    std::string CaFile() const { return (m_files.Root() / "ca.pem").string(); }
    const spy::cloud::DevCertificate& Certificate() const { return m_cert; }

    std::unique_ptr<httplib::SSLServer> server;
    int port = 0;

private:
    spytest::TempContent m_files;
    spy::cloud::DevCertificate m_cert;
    std::thread m_thread;
};

spy::HttpResponse Fetch(spy::HttpClient& client, spy::HttpRequest request)
{
    auto op = client.Get(std::move(request));
    EXPECT_TRUE(op->WaitFor(10.0)) << "every request ends, one way or another";
    // The wait's failure does not stop the test, so an unfinished operation gives an empty
    // response here instead of being read too early.
    return op->IsDone() ? op->Response() : spy::HttpResponse{};
}

/// Steps the world until the task completes (a real server answers on its own time).
void WaitFor(spytest::SceneWorld& scene, const std::function<bool()>& done)
{
    // Up to 1000 rounds of 5 ms give the server at least five seconds. The sleep lets the network
    // work in real time and the frame lets the scene act on what came. The condition is asked
    // again after the loop, so it must be repeatable.
    for (int i = 0; i < 1000 && !done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        scene.Frames(1);
    }
    EXPECT_TRUE(done());
}

} // namespace

TEST(HttpsLoopback, TrustedAndUntrustedCertificatesTimeOutsAndBadBodies)
{
    LoopbackServer server;
    std::mutex mutex;
    std::string seenHeader;
    server.server->Get("/ok", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        // Of the table's requests only the first reaches this handler: the others for this path
        // fail on the certificate, the connection or the scheme. One that got through without the
        // header would overwrite the value checked at the end.
        seenHeader = req.get_header_value("X-Api-Key");
        res.set_content("hello", "text/plain");
    });
    server.server->Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // Well beyond the 0.2 s time-out its case sets, so the client gives up before the reply is
        // written.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        res.set_content("late", "text/plain");
    });
    server.server->Get("/big", [](const httplib::Request&, httplib::Response& res) {
        // 1,048,576 + 10 bytes: ten over the default cap, and under the 2,097,152 that the
        // raised-cap case allows.
        res.set_content(std::string((1 << 20) + 10, 'x'), "text/plain");
    });
    server.server->Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.Run();
    LoopbackServer stranger; // another authority, which the client is not told to trust

    // The three clients differ only in whom they trust: this server, the stranger, or the system's
    // own authorities.
    spy::CurlHttpClient trusting({server.CaFile()});
    spy::CurlHttpClient other({stranger.CaFile()});
    spy::CurlHttpClient system;
    struct Case {
        const char* name;
        spy::HttpClient* client;
        spy::HttpRequest request;
        bool success;
        int status;
        std::string body, error;
    } cases[] = {
        {"trusted", &trusting, {server.Url("/ok"), {{"X-Api-Key", "k-123"}}}, true, 200, "hello", ""},
        {"signed by an authority the client does not trust", &other, {server.Url("/ok")}, false, 0, "", "certificate"},
        {"the system's authorities do not know a development certificate",
         &system,
         {server.Url("/ok")},
         false,
         0,
         "",
         "certificate"},
        {"no reply within the time-out", &trusting, {server.Url("/slow"), {}, 0.2}, false, 0, "", "Timeout"},
        {"a body over the cap", &trusting, {server.Url("/big")}, false, 200, "", "larger than 1048576 bytes"},
        {"a body under a raised cap",
         &trusting,
         {server.Url("/big"), {}, 10.0, 2u << 20},
         true,
         200,
         std::string((1 << 20) + 10, 'x'),
         ""},
        {"an error status", &trusting, {server.Url("/missing")}, false, 404, "", "HTTP status 404"},
        {"a refused connection", &trusting, {"https://127.0.0.1:1/ok"}, false, 0, "", "connect"},
        {"plain http is never sent",
         &trusting,
         {"http://127.0.0.1:" + std::to_string(server.port) + "/ok"},
         false,
         0,
         "",
         "only https addresses are sent"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        spy::HttpResponse r = Fetch(*c.client, c.request);
        EXPECT_EQ(r.success, c.success) << r.error;
        // The status is checked for failures too. An oversized body still reports 200 because the
        // status came before the body passed the cap, while a failed handshake or connection
        // leaves 0.
        EXPECT_EQ(r.status, c.status);
        if (c.success) {
            EXPECT_EQ(r.body, c.body);
        }
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        // Tighter than the ten seconds Fetch allows, so a failure that ends but takes too long is
        // caught as well.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(seenHeader, "k-123") << "headers reach the server";
}

TEST(HttpsLoopback, TheRestBackendReadsTheEmulatorsOffsetAndTheTrustedTimeFollowsTheServer)
{
    auto cert = spy::cloud::MakeDevCertificate();
    ASSERT_TRUE(cert);
    spytest::TempContent files;
    files.Write("ca.pem", cert.Value().certificatePem);
    const std::string ca = (files.Root() / "ca.pem").string();
    std::mutex logMutex;
    std::vector<std::string> serverLog;
    spy::cloud::CloudEmulator::Options options;
    options.certificate = cert.Value();
    options.data = {{"config", {{"motd", "hello"}}}};
    options.requestLog = [&](const std::string& line) {
        std::lock_guard lock(logMutex);
        serverLog.push_back(line);
    };
    auto emulator = spy::cloud::CloudEmulator::Start(options);
    ASSERT_TRUE(emulator) << emulator.Message();
    // Moves the server a day ahead, 24 × 3,600,000 ms. An offset that was never read would then be
    // a day out, far beyond the two-second tolerance below.
    emulator.Value()->MoveClock(86'400'000);

    const std::string key = "TEST-ONLY-KEY-rest-backend-000000000000";
    spy::LogCapture log;
    spytest::SceneWorld scene;
    scene.BeforeLoad([&](spy::World& world) {
        // The scripted device clock starts in 1970; this one tells the time the emulator's does.
        spy::Clock& clock = spy::Clock::Current();
        // Adding the difference between a fresh clock and this one brings this one to the fresh
        // clock's time. Otherwise the offset would also hold the decades since 1970, and the check
        // for one day would fail.
        clock.Move(spy::Clock().UtcMilliseconds() - clock.UtcMilliseconds());
        world.Install<spy::HttpClient>(std::make_unique<spy::CurlHttpClient>(spy::CurlHttpClient::Options{ca}));
        auto rest = std::make_unique<spy::RestCloudBackend>(ca);
        rest->SetDefaultOptions({key, "spyglass-test", emulator.Value()->Url() + "/"});
        world.Install<spy::CloudBackend>(std::move(rest));
    });
    scene.Start({{"objects", {{{"name", "Manager"}, {"components", {{{"type", "DailyRewardManager"}}}}}}}});
    spy::CloudBackend& backend = spy::CloudBackend::Current();

    // -1 means the continuation has not run. The wait ends on a value of zero or more, so the
    // status is stored as its number.
    std::atomic<int> status{-1};
    backend.CheckAndFixDependencies()->ContinueWith([&](spy::DependencyStatus s) { status = static_cast<int>(s); });
    WaitFor(scene, [&] { return status.load() >= 0; });
    EXPECT_EQ(status.load(), static_cast<int>(spy::DependencyStatus::Available));

    auto* manager = scene.Get<DailyRewardManager>("Manager");
    std::optional<spy::DateTime> trusted;
    // Kept apart from the result, because the callback can also deliver no time, and the wait must
    // end then too.
    bool called = false;
    manager->StartRoutine(manager->GetFirebaseServerTime([&](std::optional<spy::DateTime> t) {
        trusted = t;
        called = true;
    }));
    WaitFor(scene, [&] { return called; });
    ASSERT_TRUE(trusted);
    const std::int64_t server = emulator.Value()->ServerUtcMilliseconds();
    // The server's clock is read after the reply has come back and frames have passed, so the two
    // times may differ by up to two seconds.
    EXPECT_NEAR(static_cast<double>(trusted->milliseconds), static_cast<double>(server), 2000.0);
    // The first read the backend recorded is the time offset. With the device clock on real time,
    // it should be just the day the emulator was moved by.
    EXPECT_NEAR(static_cast<double>(backend.Reads()[0].task->Value().get<std::int64_t>()), 86'400'000.0, 2000.0);

    // Both reads start before the wait, so one loop serves both. A path with no data completes
    // with a JSON null and does not fault.
    auto data = backend.DefaultDatabase().GetReference("config/motd").GetValueAsync();
    auto none = backend.DefaultDatabase().GetReference("config/nothing").GetValueAsync();
    WaitFor(scene, [&] { return data->IsCompleted() && none->IsCompleted(); });
    EXPECT_EQ(data->Value(), "hello");
    EXPECT_TRUE(none->Value().is_null());

    // The key went to the server in a header and was seen by nobody else.
    for (const spy::HttpClient::Exchange& e : spy::HttpClient::Current().Exchanges()) {
        for (const spy::HttpHeader& h : e.headers)
            if (h.name == "X-Api-Key") {
                // The record of exchanges keeps the header's name but masks its value.
                EXPECT_EQ(h.value, "***");
            }
        EXPECT_EQ(e.url.find(key), std::string::npos);
    }
    std::lock_guard lock(logMutex);
    // Three lines for three reads: the offset, the message and the absent entry. The dependency
    // check therefore adds no request to the emulator's log.
    EXPECT_EQ(serverLog.size(), 3u);
    for (const std::string& line : serverLog) EXPECT_EQ(line.find(key), std::string::npos) << line;
    for (const spy::LogLine& line : log.Lines()) EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
}

TEST(HttpsLoopback, BadRepliesFromTheServerFaultTheReadOrGiveNoTime)
{
    LoopbackServer server;
    // The test thread picks the reply and a server thread reads the choice. Each round waits for
    // its callback before the next choice is made.
    std::atomic<int> which{0};
    server.server->Get("/.info/serverTimeOffset.json", [&](const httplib::Request&, httplib::Response& res) {
        switch (which.load()) {
        case 0: res.set_content("<html>not json</html>", "text/html"); break;
        case 1: res.set_content(R"("soon")", "application/json"); break;
        // Ten years are about 3.2e11 ms, so this is whole but some ten thousand times too large.
        // Case 4 is the reverse: about one day, well in range, but with a fraction.
        case 2: res.set_content("3.5e15", "application/json"); break;
        case 3: res.set_content("-9223372036854775808", "application/json"); break;
        case 4: res.set_content("86400000.5", "application/json"); break;
        // 200 KB of brackets: printing the value in the warning once ran the stack out.
        case 5: res.set_content(std::string(100'000, '[') + std::string(100'000, ']'), "application/json"); break;
        default: res.status = 500; break;
        }
    });
    server.Run();
    spy::LogCapture log;
    spytest::SceneWorld scene;
    scene.BeforeLoad([&](spy::World& world) {
        world.Install<spy::HttpClient>(
            std::make_unique<spy::CurlHttpClient>(spy::CurlHttpClient::Options{server.CaFile()}));
        auto rest = std::make_unique<spy::RestCloudBackend>(server.CaFile());
        rest->SetDefaultOptions({"", "", server.Url("")});
        world.Install<spy::CloudBackend>(std::move(rest));
    });
    scene.Start({{"objects", {{{"name", "Manager"}, {"components", {{{"type", "DailyRewardManager"}}}}}}}});
    auto* manager = scene.Get<DailyRewardManager>("Manager");
    // In the order of the handler's cases; index 6 falls to the default, status 500. A new case
    // needs an entry here and a higher loop bound.
    const char* warnings[] = {"got a reply that is not JSON",
                              "is \"soon\", not a whole number of milliseconds",
                              "is 3.5e+15, not a whole number of milliseconds within ten years",
                              "is -9223372036854775808, not a whole number of milliseconds within ten years",
                              "is 86400000.5, not a whole number of milliseconds",
                              "got a reply nested deeper than 64 levels",
                              "failed: HTTP status 500"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(warnings[i]);
        which = i;
        bool called = false;
        std::optional<spy::DateTime> trusted;
        manager->StartRoutine(manager->GetFirebaseServerTime([&](std::optional<spy::DateTime> t) {
            trusted = t;
            called = true;
        }));
        WaitFor(scene, [&] { return called; });
        EXPECT_FALSE(trusted);
        // The log is not cleared between rounds, so each text must be distinct enough to match its
        // own round's warning and no other.
        EXPECT_EQ(log.CountContaining(spy::LogLevel::Warning, warnings[i]), 1u);
    }
}

TEST(HttpsLoopback, TheDependencyCheckNamesThePreconditionThatFails)
{
    spytest::TempContent files;
    files.Write("ca.pem", spy::cloud::MakeDevCertificate().Value().certificatePem);
    const std::string ca = (files.Root() / "ca.pem").string();
    struct Case {
        std::string bundle, url;
        spy::DependencyStatus status;
    } cases[] = {
        {ca, "https://127.0.0.1:9443/", spy::DependencyStatus::Available},
        {"", "https://db.example.test", spy::DependencyStatus::Available},
        {(files.Root() / "missing.pem").string(), "https://127.0.0.1:9443/",
         spy::DependencyStatus::UnavailableCaBundle},
        {ca, "http://127.0.0.1:9443/", spy::DependencyStatus::UnavailableDatabaseUrl},
        {ca, "", spy::DependencyStatus::UnavailableDatabaseUrl},
    };
    ASSERT_TRUE(spy::CurlHttpClient::HasTls());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundle + " " + c.url);
        EXPECT_EQ(spy::RestCloudBackend::Verify(c.bundle, c.url), c.status);
    }
    // Slashes at the end of the base and the start of the path collapse into one, and .json is
    // added.
    EXPECT_EQ(spy::RestCloudBackend::LocationUrl("https://db.example.test//", "/.info/serverTimeOffset"),
              "https://db.example.test/.info/serverTimeOffset.json");
}

TEST(HttpsLoopback, TheEmulatorRefusesDeviceTimesItCannotSubtractAndMovesThatLeaveTheCalendar)
{
    auto cert = spy::cloud::MakeDevCertificate();
    ASSERT_TRUE(cert);
    spytest::TempContent files;
    files.Write("ca.pem", cert.Value().certificatePem);
    spy::cloud::CloudEmulator::Options options;
    options.certificate = cert.Value();
    // A century and a half before the calendar ends, so a few moves reach its end.
    options.serverStartUtcMilliseconds = spy::DateTime::MaxValue().milliseconds - 150LL * 365 * 86'400'000;
    auto emulator = spy::cloud::CloudEmulator::Start(options);
    ASSERT_TRUE(emulator) << emulator.Message();
    httplib::SSLClient client("127.0.0.1", emulator.Value()->Port());
    client.set_ca_cert_path((files.Root() / "ca.pem").string());
    client.enable_server_certificate_verification(true);

    // The server clock minus -2^63 once overflowed; 2^63 - 1 and a time today subtract fine.
    struct Offset {
        // The reply is the server time minus this value. The second row leaves room for a server
        // time of at most 854,775,807 ms, about ten days, so it overflows as the first does. The
        // last row shows that text after the digits is refused, not dropped.
        const char* device;
        int status;
    } offsets[] = {{"-9223372036854775808", 400},
                   {"-9223372036000000000", 400},
                   {"9223372036854775807", 200},
                   {"1798020000000", 200},
                   {"12abc", 400}};
    for (const Offset& o : offsets) {
        SCOPED_TRACE(o.device);
        auto res = client.Get("/.info/serverTimeOffset.json", {{"X-Device-Time-Ms", o.device}});
        ASSERT_TRUE(res) << "the emulator answers";
        EXPECT_EQ(res->status, o.status) << res->body;
        // Parsing without exceptions turns a malformed body into a discarded value, which fails
        // the checks below instead of throwing.
        json body = json::parse(res->body, nullptr, false);
        if (o.status == 200) {
            EXPECT_TRUE(body.is_number_integer()) << res->body;
        } else {
            EXPECT_TRUE(body.contains("error")) << res->body;
        }
    }

    // Only the first row moves the clock. The others are a negative extreme, 2^64 - 1, which no
    // signed 64-bit number holds, one day over the limit of 36,500, and a fraction.
    struct Move {
        const char* body;
        int status;
    } moves[] = {{R"({"days": 1})", 200},
                 {R"({"days": -9223372036854775808})", 400},
                 {R"({"days": 18446744073709551615})", 400},
                 {R"({"days": 36501})", 400},
                 {R"({"days": 1.5})", 400}};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.body);
        auto res = client.Post("/.emulator/clock", m.body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, m.status) << res->body;
    }
    // Moves of the most days it takes, on and on, stop where the calendar ends.
    int refused = 0;
    // After the one-day move above about 54,749 days remain. The first move leaves 18,249, so the
    // second is refused and the loop ends; four tries only bound it.
    for (int i = 0; i < 4 && refused == 0; ++i) {
        auto res = client.Post("/.emulator/clock", R"({"days": 36500})", "application/json");
        ASSERT_TRUE(res);
        refused += res->status == 400;
    }
    EXPECT_EQ(refused, 1);
    // A refused move must leave the clock inside the calendar, not push it past the end and then
    // report the error.
    EXPECT_LE(emulator.Value()->ServerUtcMilliseconds(), spy::DateTime::MaxValue().milliseconds);
}
