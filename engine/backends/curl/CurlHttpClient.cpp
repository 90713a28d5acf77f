/*
 * Carries HTTPS requests from callers to one worker thread, which drives the libcurl transfers.
 * Send wraps a request in a Transfer, queues it under the mutex and wakes the worker; Run takes
 * the whole queue, starts each entry, lets curl make progress and turns finished handles into
 * responses through Finish. The queue and the stop flag are shared under the lock, while the map
 * of running transfers belongs to the worker. The destructor sets the flag, wakes the worker and
 * joins it before freeing the multi handle.
 */
#include "engine/backends/curl/CurlHttpClient.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include <curl/curl.h>
#include <fmt/format.h>

namespace spy {

namespace {

void GlobalInit()
{
    // curl's global setup must be complete before its other calls; call_once makes concurrent
    // callers wait for the first.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsHttps(const std::string& url)
{
    if (url.size() < 8) return false;
    std::string scheme = url.substr(0, 8);
    // Schemes are case-insensitive, so an upper-case one passes; the unsigned cast keeps tolower
    // defined for bytes above 127.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "https://";
}

/// One transfer on the network thread.
struct Transfer {
    HttpRequest request;
    std::shared_ptr<HttpOperation> operation;
    CURL* easy = nullptr;
    // curl does not copy this list, so it has to live until the transfer is over.
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    // A body of exactly the cap passes: with a cap of 10 and 6 bytes held, 4 more fit, but 5 end
    // the transfer and none of those 5 are kept.
    if (t->body.size() + n > t->request.maxBodyBytes) {
        t->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

} // namespace

struct CurlHttpClient::Shared {
    Options options;
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> queued;
    bool stop = false;

    void Run();
    void Start(std::unique_ptr<Transfer> t, std::map<CURL*, std::unique_ptr<Transfer>>& running);
    static void Finish(Transfer& t, CURLcode code);
};

bool CurlHttpClient::HasTls()
{
    GlobalInit();
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && (info->features & CURL_VERSION_SSL) != 0;
}

std::string CurlHttpClient::DefaultCaBundle()
{
    GlobalInit();
    std::string out;
    if (CURL* easy = curl_easy_init()) {
        char* path = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &path) == CURLE_OK && path) out = path;
        curl_easy_cleanup(easy);
    }
    return out;
}

CurlHttpClient::CurlHttpClient(Options options) : m_shared(std::make_shared<Shared>())
{
    GlobalInit();
    m_shared->options = std::move(options);
    m_shared->multi = curl_multi_init();
    // Options and multi are set before the thread starts, so it can read them without the lock.
    m_worker = std::thread([shared = m_shared] { shared->Run(); });
}

CurlHttpClient::~CurlHttpClient()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    curl_multi_wakeup(m_shared->multi);
    // The worker removes its remaining handles before it returns, so the multi handle has no users
    // left when it is cleaned up.
    m_worker.join();
    curl_multi_cleanup(m_shared->multi);
}

void CurlHttpClient::Send(HttpRequest request, std::shared_ptr<HttpOperation> operation)
{
    if (!IsHttps(request.url)) {
        operation->Complete(
            HttpResponse{false, 0, {}, fmt::format("refused {}: only https addresses are sent", MaskUrl(request.url))});
        return;
    }
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->operation = std::move(operation);
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->queued.push_back(std::move(t));
    }
    // A wakeup sent while the worker is not polling makes its next poll return at once, so a
    // request queued just after the swap does not wait out the poll's second.
    curl_multi_wakeup(m_shared->multi);
}

void CurlHttpClient::Shared::Start(std::unique_ptr<Transfer> t, std::map<CURL*, std::unique_ptr<Transfer>>& running)
{
    CURL* easy = curl_easy_init();
    if (!easy) {
        t->operation->Complete(HttpResponse{false, 0, {}, "cannot start an HTTP transfer"});
        return;
    }
    t->easy = easy;
    for (const HttpHeader& h : t->request.headers)
        t->headers = curl_slist_append(t->headers, (h.name + ": " + h.value).c_str());
    // curl takes 0 as no time-out, hence the lower bound: 0 becomes 1 ms, 2.5 becomes 2500 ms, and
    // more than a day is cut to a day.
    const long timeoutMs = static_cast<long>(std::clamp(t->request.timeoutSeconds, 0.001, 86400.0) * 1000.0);
    curl_easy_setopt(easy, CURLOPT_URL, t->request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caBundle.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.caBundle.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    // The transfer keeps its heap address when ownership moves into the map, so the pointers given
    // to curl stay valid.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    curl_multi_add_handle(multi, easy);
    running.emplace(easy, std::move(t));
}

void CurlHttpClient::Shared::Finish(Transfer& t, CURLcode code)
{
    HttpResponse r;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);
    // Checked first, since curl reports the refused chunk only as a general write error.
    if (t.tooLarge) {
        r.error = fmt::format("the reply body is larger than {} bytes", t.request.maxBodyBytes);
    } else if (code != CURLE_OK) {
        r.error = t.errorBuffer[0] ? fmt::format("{} ({})", curl_easy_strerror(code), t.errorBuffer)
                                   : std::string(curl_easy_strerror(code));
    } else if (status < 200 || status >= 300) {
        // Redirects end here too, as they are not followed: a 302 fails, with its body kept.
        r.error = fmt::format("HTTP status {}", status);
        r.body = std::move(t.body);
    } else {
        r.success = true;
        r.body = std::move(t.body);
    }
    t.operation->Complete(std::move(r));
}

void CurlHttpClient::Shared::Run()
{
    std::map<CURL*, std::unique_ptr<Transfer>> running;
    auto release = [&](CURL* easy) {
        auto it = running.find(easy);
        // The easy handle must leave the multi handle before it is cleaned up, and its headers are
        // freed only after that.
        curl_multi_remove_handle(multi, easy);
        curl_slist_free_all(it->second->headers);
        curl_easy_cleanup(easy);
        running.erase(it);
    };
    for (;;) {
        std::deque<std::unique_ptr<Transfer>> fresh;
        bool stopping;
        {
            // Queue and flag are read under one lock, so requests queued before the stop are in
            // this batch and get their failure reply.
            std::lock_guard lock(mutex);
            fresh.swap(queued);
            stopping = stop;
        }
        if (stopping) {
            for (auto& t : fresh) t->operation->Complete(HttpResponse{false, 0, {}, "the HTTP client was shut down"});
            while (!running.empty()) {
                auto it = running.begin();
                it->second->operation->Complete(HttpResponse{false, 0, {}, "the HTTP client was shut down"});
                release(it->first);
            }
            return;
        }
        for (auto& t : fresh) Start(std::move(t), running);
        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            // Finish comes before release, which frees the handle and makes msg invalid.
            Finish(*running.at(easy), msg->data.result);
            release(easy);
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

} // namespace spy
