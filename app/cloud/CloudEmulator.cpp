/*
 * Serves a JSON tree and a movable clock over HTTPS on the loopback address. Start reads the
 * certificate, registers the handlers, binds the port and sets the clock's start, and only then
 * launches the thread that listens. Requests run on httplib's pool threads and read the options
 * and clock start without a lock, which holds because neither changes once the thread is running.
 * What does change while serving, the sum of clock moves and the request count, is atomic.
 */
#include "app/cloud/CloudEmulator.h"

#include <charconv>
#include <chrono>

#include <fmt/format.h>
#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/pem.h>

#include "engine/services/DateTime.h"

namespace spy::cloud {

namespace {

// Steady time, so setting the device's clock while the emulator runs does not make the server
// clock jump.
double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t SystemUtcMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Takes the whole text or fails: "12x" stops before the x, "+5" is refused because from_chars
// knows no plus sign, and a number beyond int64 gives an error code. A refused text may still have
// changed `out` ("12x" leaves 12), so look at the result first.
bool ParseInt(const std::string& text, std::int64_t& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

void ReplyJson(httplib::Response& res, int status, const nlohmann::json& body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void ReplyError(httplib::Response& res, int status, const std::string& message)
{
    ReplyJson(res, status, nlohmann::json{{"error", message}});
}

} // namespace

CloudEmulator::CloudEmulator(Options options) : m_options(std::move(options)) {}

Result<std::unique_ptr<CloudEmulator>> CloudEmulator::Start(Options options)
{
    std::unique_ptr<CloudEmulator> e(new CloudEmulator(std::move(options)));
    const DevCertificate& pem = e->m_options.certificate;
    // The BIO reads the string in place without copying it, so the options must stay put until
    // both BIOs are freed below.
    BIO* certBio = BIO_new_mem_buf(pem.certificatePem.data(), static_cast<int>(pem.certificatePem.size()));
    BIO* keyBio = BIO_new_mem_buf(pem.privateKeyPem.data(), static_cast<int>(pem.privateKeyPem.size()));
    X509* cert = certBio ? PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr) : nullptr;
    EVP_PKEY* key = keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(certBio);
    BIO_free(keyBio);
    // Either pointer may be null here, and OpenSSL's free functions accept null, so one branch
    // cleans up whichever half was read.
    if (!cert || !key) {
        X509_free(cert);
        EVP_PKEY_free(key);
        return MakeError("cloud emulator: the development certificate or key does not read as PEM");
    }
    // The server takes its own references to both.
    e->m_server = std::make_unique<httplib::SSLServer>(cert, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!e->m_server->is_valid())
        return MakeError("cloud emulator: cannot set up TLS with the development certificate");
    // Handlers are in place before the listening thread exists, so no request can meet a
    // half-filled route table.
    e->Routes();
    int port = e->m_options.port;
    if (port == 0) {
        port = e->m_server->bind_to_any_port("127.0.0.1");
    } else if (!e->m_server->bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    // Both ways of binding report failure as a port of 0 or less. The message names the port asked
    // for, which is 0 when any free one would do.
    if (port <= 0) return MakeError(fmt::format("cloud emulator: cannot listen on 127.0.0.1:{}", e->m_options.port));
    e->m_port = port;
    e->m_startUtcMs = e->m_options.serverStartUtcMilliseconds.value_or(SystemUtcMilliseconds());
    e->m_startSteadySeconds = SteadySeconds();
    // The port is already bound, so a port in use is an error from Start and not one lost on this
    // thread. The raw pointer stays valid because the destructor joins the thread before the
    // server is destroyed.
    e->m_thread = std::thread([server = e->m_server.get()] { server->listen_after_bind(); });
    return e;
}

CloudEmulator::~CloudEmulator()
{
    // A Start that failed early destroys an object with no server or no running thread, hence both
    // tests. Stopping comes first: it ends the listening that join waits for.
    if (m_server) m_server->stop();
    if (m_thread.joinable()) m_thread.join();
}

std::string CloudEmulator::Url() const { return fmt::format("https://127.0.0.1:{}", m_port); }

std::int64_t CloudEmulator::ServerUtcMilliseconds() const
{
    // With a start of 1000, 2.5 seconds elapsed and one day moved, the clock reads 1000 + 2500 +
    // 86400000 = 86403500.
    auto elapsed = static_cast<std::int64_t>((SteadySeconds() - m_startSteadySeconds) * 1000.0);
    return m_startUtcMs + elapsed + m_movedMs.load();
}

void CloudEmulator::Routes()
{
    httplib::SSLServer& s = *m_server;
    // Headers and body go out in separate writes: without this, Nagle's algorithm holds the
    // body back until the client's delayed acknowledgement, 40 ms on Linux, for every reply.
    s.set_tcp_nodelay(true);
    // httplib deletes the pool itself. A worker stays with its connection while that is kept
    // alive, so the size limits how many clients are served at once.
    s.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Runs on the server's threads, so requestLog must not count on being called from the thread
    // that called Start.
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        ++m_requests;
        // The path only: headers (the API key among them) and the query are never written.
        if (m_options.requestLog) m_options.requestLog(fmt::format("{} {} {}", req.method, req.path, res.status));
    });
    // The wait comes before routing, so a clock reply carries the time at its end, not at the
    // request's arrival. Unhandled lets routing go on as usual.
    s.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        if (m_options.replyDelaySeconds > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(m_options.replyDelaySeconds));
        return httplib::Server::HandlerResponse::Unhandled;
    });
    if (!m_options.webFolder.empty()) {
        // Files of the web build come first (httplib looks for a file before the routes), so
        // the folder must hold nothing named like a database location; a build folder does not.
        s.set_mount_point("/", m_options.webFolder.string());
        // Browsers compile WebAssembly while it streams in only when it arrives with this type.
        s.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
        s.set_file_extension_and_mimetype_mapping("js", "text/javascript");
        s.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
        s.set_file_extension_and_mimetype_mapping("html", "text/html; charset=utf-8");
        // Tells the page that its trusted clock is this server, and that what it keeps belongs
        // in a store of its own.
        s.Get("/.emulator/web-config.json", [](const httplib::Request&, httplib::Response& res) {
            ReplyJson(res, 200, nlohmann::json{{"cloudEmulator", true}});
        });
    }
    // The offset is server minus device: a server at 5000 and a device at 3000 give 2000, which
    // the client adds to its own clock. This route and the next must be registered before the
    // general .json one, since httplib takes the first pattern that matches. A missing header
    // reads as empty text and gets the 400.
    s.Get(R"(/\.info/serverTimeOffset\.json)", [this](const httplib::Request& req, httplib::Response& res) {
        std::int64_t device = 0, offset = 0;
        if (!ParseInt(req.get_header_value("X-Device-Time-Ms"), device)) {
            ReplyError(res, 400, "X-Device-Time-Ms must give the device's UTC time in milliseconds");
            return;
        }
        // Any int64 is a well-formed header, but not every one can be taken from the server's.
        if (__builtin_sub_overflow(ServerUtcMilliseconds(), device, &offset)) {
            ReplyError(res, 400, "X-Device-Time-Ms is too far from the server's clock to give an offset");
            return;
        }
        ReplyJson(res, 200, offset);
    });
    s.Get(R"(/\.info/serverTime\.json)",
          [this](const httplib::Request&, httplib::Response& res) { ReplyJson(res, 200, ServerUtcMilliseconds()); });
    // Walks the tree one path part at a time: for /a/b.json it steps into "a", then "b", and
    // replies with what is there. Empty parts are skipped, so /.json gives the whole tree and a
    // doubled slash changes nothing.
    s.Get(R"(/(.*)\.json)", [this](const httplib::Request& req, httplib::Response& res) {
        const nlohmann::json* node = &m_options.data;
        std::string path = req.matches[1];
        std::size_t start = 0;
        while (start <= path.size()) {
            std::size_t end = path.find('/', start);
            std::string key = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!key.empty()) {
                // Must come before the lookup below: reading a missing key of a const JSON object
                // is undefined. A missing key, or a step into anything but an object, is answered
                // with null and status 200.
                if (!node->is_object() || !node->contains(key)) {
                    ReplyJson(res, 200, nullptr);
                    return;
                }
                node = &(*node)[key];
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
        ReplyJson(res, 200, *node);
    });
    s.Post("/.emulator/clock", [this](const httplib::Request& req, httplib::Response& res) {
        if (!m_options.allowClockControl) return ReplyError(res, 403, "clock control is off");
        constexpr std::int64_t kMostDays = 36500;
        // With exceptions off, a malformed body becomes a discarded value, which is not an object
        // and so ends in the 400 below.
        nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
        const nlohmann::json* days = body.is_object() && body.contains("days") ? &body["days"] : nullptr;
        // Compared on both sides: a day count beyond the int64 range reads back wrapped.
        const bool inRange = days && days->is_number_integer() &&
                             (days->is_number_unsigned()
                                  ? days->get<std::uint64_t>() <= kMostDays
                                  : days->get<std::int64_t>() >= -kMostDays && days->get<std::int64_t>() <= kMostDays);
        if (!inRange) return ReplyError(res, 400, "the body is {\"days\": N} with N from -36500 to 36500");
        // The clock stays on the calendar (years 1 to 9999), however many moves add up.
        constexpr std::int64_t kFirstMs = DateTime::MinValue().milliseconds,
                               kLastMs = DateTime::MaxValue().milliseconds;
        // At most 36500 days, about 3.2e12 ms, so neither this product nor the limits shifted by
        // it below can overflow.
        const std::int64_t moved = days->get<std::int64_t>() * 86'400'000;
        const std::int64_t now = ServerUtcMilliseconds();
        if ((moved < 0 && now < kFirstMs - moved) || (moved > 0 && now > kLastMs - moved))
            return ReplyError(res, 400, "the move takes the server clock past the years 1 to 9999");
        MoveClock(moved);
        ReplyJson(res, 200, ServerUtcMilliseconds());
    });
}

} // namespace spy::cloud
