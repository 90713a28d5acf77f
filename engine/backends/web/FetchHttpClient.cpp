/*
 * Sends GET requests through a script function and matches the replies to their operations by
 * number. Send files the operation under a fresh id in a table shared by all clients and hands the
 * id to the script; when fetch() settles, the script calls the exported spy_fetch_finish, and
 * Finish takes the entry out and completes it. Whoever removes an entry completes its operation,
 * so the destructor and a late reply do not both complete the same one.
 */
#include "engine/backends/web/FetchHttpClient.h"

#include <string>
#include <vector>

#include <emscripten/emscripten.h>

namespace spy {

namespace {

// Starts fetch(); the header names and values come as one array of alternating strings. The
// reply's body is read as bytes so that its size is checked before it is copied into the module.
// clang-format off
EM_JS(void, spy_fetch_start,
      (std::uint32_t id, const char* url, const char* const* headers, int headerCount, double timeoutMs,
       double maxBytes),
      {
          const target = UTF8ToString(url);
          const init = { method: 'GET', redirect: 'error', cache: 'no-store', headers: {} };
          for (let i = 0; i < headerCount; ++i) {
              // The shift by 2 turns a byte address into an index of 32-bit slots. The second
              // header (i = 1) has its name in slot 2 and its value in slot 3.
              const name = UTF8ToString(HEAPU32[(headers >> 2) + 2 * i]);
              init.headers[name] = UTF8ToString(HEAPU32[(headers >> 2) + 2 * i + 1]);
          }
          const abort = new AbortController();
          init.signal = abort.signal;
          let timedOut = false;
          const timer = setTimeout(() => { timedOut = true; abort.abort(); }, timeoutMs);
          const finish = (status, bytes, error) => {
              clearTimeout(timer);
              const length = bytes ? bytes.length : 0;
              const body = _malloc(length + 1);
              if (bytes) HEAPU8.set(bytes, body);
              const errorText = error ? spyNewString(error) : 0;
              try {
                  // The body and the error text are freed once this call returns, so the C++ side
                  // must copy what it keeps.
                  Module['_spy_fetch_finish'](id, status, body, length, errorText);
              } finally {
                  _free(body);
                  if (errorText) _free(errorText);
              }
          };
          fetch(target, init)
              .then(async (response) => {
                  const declared = Number(response.headers.get('Content-Length') || '0');
                  if (declared > maxBytes) {
                      abort.abort();
                      finish(response.status, null, 'the reply is longer than ' + maxBytes + ' bytes');
                      return;
                  }
                  const bytes = new Uint8Array(await response.arrayBuffer());
                  if (bytes.length > maxBytes) {
                      // The declared length can be absent (read as 0) or, for a compressed reply,
                      // smaller than the body, so the real size is checked too.
                      finish(response.status, null, 'the reply is longer than ' + maxBytes + ' bytes');
                      return;
                  }
                  finish(response.status, bytes, response.ok ? null : 'HTTP status ' + response.status);
              })
              .catch((e) => {
                  finish(0, null, timedOut ? 'timed out after ' + timeoutMs / 1000 + ' s'
                                           : 'the request failed: ' + (e && e.message ? e.message : String(e)));
              });
      });
// clang-format on

} // namespace

std::unordered_map<std::uint32_t, FetchHttpClient::InFlight>& FetchHttpClient::Requests()
{
    static std::unordered_map<std::uint32_t, InFlight> requests;
    return requests;
}

FetchHttpClient::~FetchHttpClient()
{
    std::vector<std::shared_ptr<HttpOperation>> ended;
    for (auto it = Requests().begin(); it != Requests().end();) {
        if (it->second.client == this) {
            ended.push_back(std::move(it->second.operation));
            it = Requests().erase(it);
        } else {
            ++it;
        }
    }
    // Completed after the walk, since a completion that changed the table could invalidate the
    // iterator.
    for (auto& operation : ended) operation->Complete(HttpResponse{false, 0, {}, "the HTTP client was shut down"});
}

void FetchHttpClient::Send(HttpRequest request, std::shared_ptr<HttpOperation> operation)
{
    if (!request.url.starts_with("https://")) {
        operation->Complete(HttpResponse{false, 0, {}, "only https:// addresses are sent"});
        return;
    }
    // These pointers borrow from `request`, which outlives the call below; the script turns them
    // into its own strings before that call returns.
    std::vector<const char*> headers;
    for (const HttpHeader& h : request.headers) {
        headers.push_back(h.name.c_str());
        headers.push_back(h.value.c_str());
    }
    const std::uint32_t id = s_nextId++;
    Requests()[id] = InFlight{std::move(operation), request.maxBodyBytes, this};
    spy_fetch_start(id, request.url.c_str(), headers.data(), static_cast<int>(request.headers.size()),
                    request.timeoutSeconds * 1000.0, static_cast<double>(request.maxBodyBytes));
}

void FetchHttpClient::Finish(std::uint32_t id, int status, const char* body, std::size_t length, const char* error)
{
    auto it = Requests().find(id);
    if (it == Requests().end()) return;
    std::shared_ptr<HttpOperation> operation = std::move(it->second.operation);
    // Erased before completing, so the table no longer holds the entry if the completion sends
    // another request or destroys the client.
    Requests().erase(it);
    HttpResponse response;
    response.status = status;
    // A 404 comes with an error text and its body: success is false, yet status and body are still
    // filled in.
    response.success = error == nullptr && status >= 200 && status < 300;
    if (error != nullptr) response.error = error;
    if (body != nullptr) response.body.assign(body, length);
    operation->Complete(std::move(response));
}

} // namespace spy

// C linkage gives the script a fixed name to call, and KEEPALIVE stops the linker from dropping a
// function that no C++ code calls.
extern "C" EMSCRIPTEN_KEEPALIVE void spy_fetch_finish(std::uint32_t id, int status, const char* body,
                                                      std::size_t length, const char* error)
{
    spy::FetchHttpClient::Finish(id, status, body, length, error);
}
