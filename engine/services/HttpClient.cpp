/*
 * Starts requests and keeps a masked record of them. Get makes the operation, notes the exchange
 * while recording is on and passes both request and operation to Send, which a concrete client
 * implements. Complete then stores the response, runs the callback and wakes waiters. The masking
 * helpers work on copies, so the request itself is sent unchanged.
 */
#include "engine/services/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace spy {

namespace {

/// Fails every request: a world that was given no network.
class NoHttpClient : public HttpClient {
protected:
    void Send(HttpRequest, std::shared_ptr<HttpOperation> operation) override
    {
        // Completes before Send returns, so the caller of Get receives an operation that is
        // already done.
        operation->Complete(HttpResponse{false, 0, {}, "no HTTP client"});
    }
};

std::string Lower(std::string_view text)
{
    std::string out(text);
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

} // namespace

bool HttpOperation::WaitFor(double seconds) const
{
    std::unique_lock lock(m_mutex);
    return m_doneSignal.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return IsDone(); });
}

void HttpOperation::Complete(HttpResponse response)
{
    // Written before the release store below, so a thread that sees IsDone() true also sees the
    // whole response.
    m_response = std::move(response);
    // Runs before the operation counts as done: a callback that called WaitFor on it would only
    // time out.
    if (m_completion) m_completion(m_response);
    {
        // Without the lock, the store could fall between a waiter's check and its sleep, and the
        // wake-up would be missed.
        std::lock_guard lock(m_mutex);
        m_done.store(true, std::memory_order_release);
    }
    m_doneSignal.notify_all();
}

std::shared_ptr<HttpOperation> HttpClient::Get(HttpRequest request, std::function<void(const HttpResponse&)> completion)
{
    auto operation = std::make_shared<HttpOperation>();
    // Must precede Send, which may complete the operation at once.
    operation->SetCompletion(std::move(completion));
    if (m_recording) {
        Exchange e;
        e.frame = World::CurrentOrNull() ? World::Current().Time().FrameCount() : 0;
        e.url = MaskUrl(request.url);
        for (const HttpHeader& h : request.headers) e.headers.push_back(HttpHeader{h.name, MaskHeader(h)});
        e.operation = operation;
        m_exchanges.push_back(std::move(e));
    }
    Send(std::move(request), operation);
    return operation;
}

HttpClient& HttpClient::Current()
{
    World& world = World::Current();
    if (HttpClient* c = world.Find<HttpClient>()) return *c;
    return world.Install<HttpClient>(std::make_unique<NoHttpClient>());
}

bool HttpClient::IsSecretName(std::string_view name)
{
    std::string n = Lower(name);
    // Matches anywhere in the name, so "X-Api-Key" is caught by "key", and so is "monkey".
    for (const char* word : {"key", "token", "auth", "secret", "password", "cookie", "credential", "signature"})
        if (n.find(word) != std::string::npos) return true;
    return false;
}

std::string HttpClient::MaskUrl(std::string_view url)
{
    // user:password@ in the authority is a secret too.
    std::string out(url);
    if (auto scheme = out.find("://"); scheme != std::string::npos) {
        // An @ after the first slash, ? or # belongs to the path or later and is left alone.
        auto authorityEnd = out.find_first_of("/?#", scheme + 3);
        auto at = out.find('@', scheme + 3);
        if (at != std::string::npos && (authorityEnd == std::string::npos || at < authorityEnd))
            out.replace(scheme + 3, at - (scheme + 3), "***");
    }
    auto query = out.find('?');
    if (query == std::string::npos) return out;
    auto fragment = out.find('#', query);
    std::string result = out.substr(0, query + 1);
    std::string_view rest = std::string_view(out).substr(
        query + 1, fragment == std::string::npos ? std::string::npos : fragment - query - 1);
    bool first = true;
    while (true) {
        // Each pair is handled in turn: "a=1&token=x#top" becomes "a=1&token=***#top". A pair
        // without = is copied as it is.
        auto amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        if (!first) result += '&';
        first = false;
        auto eq = pair.find('=');
        if (eq != std::string_view::npos && IsSecretName(pair.substr(0, eq)))
            result += std::string(pair.substr(0, eq)) + "=***";
        else
            result += pair;
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    if (fragment != std::string::npos) result += out.substr(fragment);
    return result;
}

std::string HttpClient::MaskHeader(const HttpHeader& header)
{
    return IsSecretName(header.name) ? std::string("***") : header.value;
}

} // namespace spy
