/*
 * Fetches the current UTC time from a web service as a frame routine and turns the JSON reply into
 * a DateTime. GetRealWorldTime hands the result to a callback, and RefreshRealWorldTime wraps it
 * to keep the time as text. Failures are logged and end the routine without a callback, so a
 * caller that needs to notice them must check whether it was called.
 */
#include "game/reward/WorldTimeAPI.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/services/HttpClient.h"

using namespace spy;

SPY_DEFINE_TYPE(WorldTimeAPI)
{
    t.Field<&WorldTimeAPI::baseUrl>("baseUrl");
    t.State<&WorldTimeAPI::lastRealWorldTime>("lastRealWorldTime");
    t.Operation<&WorldTimeAPI::RefreshRealWorldTime>("RefreshRealWorldTime");
}

std::optional<DateTime> WorldTimeAPI::ParseReply(const std::string& body)
{
    // With exceptions switched off, malformed text yields a discarded value, which the object
    // check below turns into no time.
    nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    if (!reply.is_object()) return std::nullopt;
    // A "utc_datetime" that is missing, not text or unreadable is not final: the search goes on to
    // "unixtime".
    if (auto it = reply.find("utc_datetime"); it != reply.end() && it->is_string())
        if (auto t = ParseIsoDateTime(it->get<std::string>())) return t;
    if (auto it = reply.find("unixtime"); it != reply.end() && it->is_number_integer()) {
        // Whole seconds within the calendar's range; anything else is no time.
        std::int64_t seconds = it->get<std::int64_t>();
        // The bounds are compared in seconds, before multiplying, so the conversion to
        // milliseconds cannot overflow.
        if (seconds >= DateTime::MinValue().milliseconds / 1000 && seconds <= DateTime::MaxValue().milliseconds / 1000)
            return DateTime{seconds * 1000};
    }
    return std::nullopt;
}

FrameRoutine WorldTimeAPI::GetRealWorldTime(std::function<void(DateTime)> onSuccess)
{
    // Trailing slashes are removed because the path added below starts with one.
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    HttpRequest request;
    request.url = base + "/api/timezone/Etc/UTC";
    request.headers.push_back({"Accept", "application/json"});
    auto operation = HttpClient::Current().Get(std::move(request));
    // A plain pointer in the condition: GCC destroys owning temporaries of a co_await twice.
    const HttpOperation* pending = operation.get();
    co_await WaitUntil{[pending] { return pending->IsDone(); }};
    const HttpResponse& response = operation->Response();
    if (!response.success) {
        Log::Error("Ошибка получения времени: " + response.error);
        co_return;
    }
    std::optional<DateTime> time = ParseReply(response.body);
    if (!time) {
        Log::Error("WorldTimeAPI: the reply has no utc_datetime or unixtime");
        co_return;
    }
    if (onSuccess) onSuccess(*time);
}

FrameRoutine WorldTimeAPI::RefreshRealWorldTime()
{
    // The callback writes into this component, so it must still exist when the reply arrives. A
    // failed request leaves the previous text in place.
    co_await GetRealWorldTime([this](DateTime time) { lastRealWorldTime = FormatDateTime(time); });
}
