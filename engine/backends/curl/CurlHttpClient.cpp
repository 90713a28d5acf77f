/*
 * Carries HTTPS requests from the calling thread to one network thread and reports each result
 * through the request's operation. Send refuses other schemes at once, starts libcurl and the
 * thread when first needed, then queues a Transfer and wakes the thread. Shared::Run takes the
 * queue, turns entries into curl handles with Start, drives them together, and ends each one with
 * Finish and a release of its handle. The queue and the stop flag are shared under a mutex, while
 * the running transfers belong to the network thread alone.
 */
#include "engine/backends/curl/CurlHttpClient.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include <curl/curl.h>
#include <fmt/format.h>

#include "engine/core/SharedLibrary.h"

namespace spy {

namespace {

// Each name listed here becomes both a member of CurlApi and a symbol looked up by LoadCurl, so a
// new curl call needs one more entry and nothing else.
#define SPY_CURL_FUNCTIONS(X)                                                                                          \
    X(global_init)                                                                                                     \
    X(version_info)                                                                                                    \
    X(easy_init)                                                                                                       \
    X(easy_getinfo)                                                                                                    \
    X(easy_setopt)                                                                                                     \
    X(easy_strerror)                                                                                                   \
    X(easy_cleanup)                                                                                                    \
    X(multi_init)                                                                                                      \
    X(multi_add_handle)                                                                                                \
    X(multi_remove_handle)                                                                                             \
    X(multi_perform)                                                                                                   \
    X(multi_info_read)                                                                                                 \
    X(multi_poll)                                                                                                      \
    X(multi_wakeup)                                                                                                    \
    X(multi_cleanup)                                                                                                   \
    X(slist_append)                                                                                                    \
    X(slist_free_all)

/// The libcurl functions this client calls.
struct CurlApi {
// decltype takes the exact signature from curl's header without using the function itself, so
// calls are type-checked yet add no link-time need for libcurl.
#define SPY_CURL_MEMBER(name) decltype(&curl_##name) name = nullptr;
    SPY_CURL_FUNCTIONS(SPY_CURL_MEMBER)
#undef SPY_CURL_MEMBER
};

/// libcurl, loaded and set up on the first call (the first request or question about TLS): it
/// and the TLS, compression and name libraries under it are many, and most commands never go
/// on the network. The error says why it could not be loaded.
const Result<const CurlApi*>& LoadCurl()
{
    // The static runs the lambda once, even when two threads arrive together, and keeps its
    // result. A failure is kept too: later calls return the same error without trying again.
    static const Result<const CurlApi*> loaded = []() -> Result<const CurlApi*> {
        auto library = SharedLibrary::Open("libcurl.so.4");
        if (!library) return library.GetError();
        static CurlApi api;
#define SPY_CURL_BIND(name)                                                                                            \
    if (!library.Value().Bind(api.name, "curl_" #name))                                                                \
        return Error{fmt::format("cannot use {}: it has no curl_{}", library.Value().File(), #name)};
        SPY_CURL_FUNCTIONS(SPY_CURL_BIND)
#undef SPY_CURL_BIND
        if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return Error{"libcurl could not be set up"};
        return &api;
    }();
    return loaded;
}

/// The functions; only for callers that have seen LoadCurl() succeed.
const CurlApi& Api() { return *LoadCurl().Value(); }

bool IsHttps(const std::string& url)
{
    if (url.size() < 8) return false;
    std::string scheme = url.substr(0, 8);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "https://";
}

/// One transfer on the network thread.
struct Transfer {
    HttpRequest request;
    std::shared_ptr<HttpOperation> operation;
    CURL* easy = nullptr;
    // curl keeps this pointer rather than a copy, so the list may be freed only once the transfer
    // is over.
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// Called by curl for each piece of the body. A piece that would pass the cap is refused whole:
// with a cap of 10 and 6 bytes held, 4 more are accepted and 5 more end the transfer. The flag
// lets Finish tell this from other write errors.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (t->body.size() + n > t->request.maxBodyBytes) {
        t->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

} // namespace

// State used by both threads. The mutex guards `queued` and `stop`; `options` and `multi` are set
// before the thread starts and so need no lock.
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
    if (!LoadCurl()) return false;
    const curl_version_info_data* info = Api().version_info(CURLVERSION_NOW);
    return info && (info->features & CURL_VERSION_SSL) != 0;
}

std::string CurlHttpClient::DefaultCaBundle()
{
    if (!LoadCurl()) return {};
    std::string out;
    if (CURL* easy = Api().easy_init()) {
        char* path = nullptr;
        if (Api().easy_getinfo(easy, CURLINFO_CAINFO, &path) == CURLE_OK && path) out = path;
        Api().easy_cleanup(easy);
    }
    return out;
}

CurlHttpClient::CurlHttpClient(Options options) : m_shared(std::make_shared<Shared>())
{
    m_shared->options = std::move(options);
}

CurlHttpClient::~CurlHttpClient()
{
    // No thread means no request was ever queued, so there is nothing to fail or free.
    if (!m_worker.joinable()) return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    // Cuts short the wait in multi_poll, which could otherwise delay the join by up to a second.
    // The multi handle is freed only after the join, because Run uses it until it returns.
    Api().multi_wakeup(m_shared->multi);
    m_worker.join();
    Api().multi_cleanup(m_shared->multi);
}

void CurlHttpClient::Send(HttpRequest request, std::shared_ptr<HttpOperation> operation)
{
    // Refusals and start-up failures complete the operation here, before Send returns, and not on
    // the network thread.
    if (!IsHttps(request.url)) {
        operation->Complete(
            HttpResponse{false, 0, {}, fmt::format("refused {}: only https addresses are sent", MaskUrl(request.url))});
        return;
    }
    // The network thread and libcurl start with the first request.
    if (!m_worker.joinable()) {
        const Result<const CurlApi*>& curl = LoadCurl();
        if (!curl) {
            operation->Complete(HttpResponse{false, 0, {}, curl.Message()});
            return;
        }
        // If this fails the thread stays unstarted, so the next request tries again.
        m_shared->multi = Api().multi_init();
        if (!m_shared->multi) {
            operation->Complete(HttpResponse{false, 0, {}, "cannot start an HTTP transfer"});
            return;
        }
        // The thread holds its own reference to the shared state. `multi` must be set before this
        // line, since Run uses it without the lock.
        m_worker = std::thread([shared = m_shared] { shared->Run(); });
    }
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->operation = std::move(operation);
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->queued.push_back(std::move(t));
    }
    Api().multi_wakeup(m_shared->multi);
}

void CurlHttpClient::Shared::Start(std::unique_ptr<Transfer> t, std::map<CURL*, std::unique_ptr<Transfer>>& running)
{
    CURL* easy = Api().easy_init();
    if (!easy) {
        t->operation->Complete(HttpResponse{false, 0, {}, "cannot start an HTTP transfer"});
        return;
    }
    t->easy = easy;
    for (const HttpHeader& h : t->request.headers)
        t->headers = Api().slist_append(t->headers, (h.name + ": " + h.value).c_str());
    // curl reads a time-out of 0 as no limit, so the lower bound keeps at least 1 ms: 0 s becomes
    // 1, 2.5 s becomes 2500, and anything over a day becomes 86400000.
    const long timeoutMs = static_cast<long>(std::clamp(t->request.timeoutSeconds, 0.001, 86400.0) * 1000.0);
    Api().easy_setopt(easy, CURLOPT_URL, t->request.url.c_str());
    Api().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    Api().easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    Api().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect is therefore an ordinary reply: a 302 reaches Finish and fails as an HTTP status,
    // and the request's headers go to no second address.
    Api().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    Api().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Api().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caBundle.empty()) Api().easy_setopt(easy, CURLOPT_CAINFO, options.caBundle.c_str());
    Api().easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Keeps curl from using signals for time-outs, which do not work reliably in a program with
    // several threads.
    Api().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Api().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    // curl holds raw pointers into the Transfer from here on. Moving the unique_ptr into the map
    // leaves the object at the same address, so they stay valid.
    Api().easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    Api().easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    Api().easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    Api().multi_add_handle(multi, easy);
    running.emplace(easy, std::move(t));
}

// Turns the end of a transfer into a response and completes the operation on the network thread.
// It reads the easy handle, so it must run before the handle is released. The status stays 0 if no
// reply arrived.
void CurlHttpClient::Shared::Finish(Transfer& t, CURLcode code)
{
    HttpResponse r;
    long status = 0;
    Api().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);
    // Tested first because curl reports an oversized body only as a general write error.
    if (t.tooLarge) {
        r.error = fmt::format("the reply body is larger than {} bytes", t.request.maxBodyBytes);
    } else if (code != CURLE_OK) {
        r.error = t.errorBuffer[0] ? fmt::format("{} ({})", Api().easy_strerror(code), t.errorBuffer)
                                   : std::string(Api().easy_strerror(code));
    } else if (status < 200 || status >= 300) {
        // The transfer worked but the server refused, so the body is kept for the caller: 204
        // counts as success, 304 and 404 do not.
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
    // Order matters: the handle leaves the multi handle before its headers and itself are freed,
    // and the Transfer goes last because curl may use its error buffer until then.
    auto release = [&](CURL* easy) {
        auto it = running.find(easy);
        Api().multi_remove_handle(multi, easy);
        Api().slist_free_all(it->second->headers);
        Api().easy_cleanup(easy);
        running.erase(it);
    };
    for (;;) {
        std::deque<std::unique_ptr<Transfer>> fresh;
        bool stopping;
        {
            std::lock_guard lock(mutex);
            // Taking the whole queue at once keeps the lock short; curl calls and completions run
            // without it, so Send is not held up by them.
            fresh.swap(queued);
            stopping = stop;
        }
        if (stopping) {
            // Both the requests just taken and those in flight are completed, so no operation is
            // left waiting after shutdown.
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
        Api().multi_perform(multi, &stillRunning);
        int left = 0;
        while (CURLMsg* msg = Api().multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // The message may not be used after its handle is removed, so the handle is copied out
            // before the release.
            CURL* easy = msg->easy_handle;
            Finish(*running.at(easy), msg->data.result);
            release(easy);
        }
        // Sleeps until there is socket activity, a wake-up or a second has passed. A wake-up sent
        // before this call is not lost: it makes the poll return at once.
        Api().multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

} // namespace spy
