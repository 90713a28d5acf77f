/*
 * Turns the "http" and "cloud" parts of a scenario, and the service steps run later, into settings
 * on the world's current HTTP client, cloud backend and clock, then writes what those services
 * recorded into the report. ConfigureScenarioServices comes first because it may install network
 * services; it then passes the same JSON to SteerHttp and SteerCloud, which RunServiceStep calls
 * again for steps. The functions keep no state of their own: they reach the services through
 * Current(), and a dynamic_cast tells whether the scripted kind is in place. Bad input comes back
 * as an error Result whose text names the offending key.
 */
#include "app/sim/ScenarioServices.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#ifndef __EMSCRIPTEN__
#include "engine/backends/curl/CurlHttpClient.h"
#endif
#include "engine/backends/curl/RestCloudBackend.h"
#include "engine/backends/headless/ScriptedCloudBackend.h"
#include "engine/backends/headless/ScriptedHttpClient.h"
#include "engine/services/Analytics.h"
#include "engine/services/Clock.h"
#include "engine/services/CloudBackend.h"
#include "engine/services/HttpClient.h"

namespace spy::sim {

using nlohmann::json;

namespace {

Error Fail(std::string message) { return MakeError(std::move(message)); }

// Checks the JSON type before the value, so 1.0, a float in JSON, is refused just as 0 and -3 are.
// The key serves only the error text.
Result<std::int64_t> PositiveFrames(const json& v, const char* key)
{
    if (!v.is_number_integer() || v.get<std::int64_t>() < 1)
        return Fail(fmt::format("\"cloud\" \"{}\" takes a positive number of frames", key));
    return v.get<std::int64_t>();
}

// Takes JSON booleans only: 1 and "true" are errors. The text in where opens the message, so
// callers pass it with its quotes already in place.
Result<bool> Flag(const json& v, const std::string& where)
{
    if (!v.is_boolean()) return Fail(fmt::format("{} takes true or false", where));
    return v.get<bool>();
}

/// Milliseconds of {"days": D, "hours": H, "minutes": M, "seconds": S} (any of them, signed).
Result<std::int64_t> Span(const json& spec, const std::string& step)
{
    // Milliseconds per unit, as doubles so that fractions work: {"hours": 1.5} gives 5,400,000.
    static const std::pair<const char*, double> kUnits[] = {
        {"days", 86'400'000.0}, {"hours", 3'600'000.0}, {"minutes", 60'000.0}, {"seconds", 1000.0}};
    // An empty object is an error rather than a move by zero.
    if (!spec.is_object() || spec.empty())
        return Fail(fmt::format("\"{}\" takes {{\"days\": D, \"hours\": H, \"minutes\": M, \"seconds\": S}}", step));
    double total = 0.0;
    // Adds up the units present. {"days": -1, "hours": 2} gives -86,400,000 + 7,200,000 =
    // -79,200,000, a move back of 22 hours.
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        bool known = false;
        for (auto [name, ms] : kUnits) {
            if (it.key() != name) continue;
            known = true;
            if (!it->is_number() || !std::isfinite(it->get<double>()))
                return Fail(fmt::format("\"{}\" \"{}\" takes a number", step, name));
            total += it->get<double>() * ms;
        }
        // A misspelt unit stops the step instead of counting as zero.
        if (!known) return Fail(fmt::format("unknown \"{}\" key \"{}\"", step, it.key()));
    }
    // No clock is moved past the calendar's range.
    if (std::abs(total) > 1e15) return Fail(fmt::format("\"{}\" moves the clock too far", step));
    // Rounds to the nearest millisecond only after summing, so fractions of several units add up
    // first.
    return static_cast<std::int64_t>(std::llround(total));
}

/// The world's cloud backend when it is the scripted one (not with "network": true).
ScriptedCloudBackend* Scripted(World&) { return dynamic_cast<ScriptedCloudBackend*>(&CloudBackend::Current()); }

// Applies the keys one at a time as it meets them, so an error leaves the earlier ones in force,
// and settings the object does not mention keep their values. nlohmann::json walks an object in
// sorted key order, not in the order written, which decides the result when two keys set the same
// thing.
Result<void> SteerCloud(const json& spec, World& world)
{
    if (!spec.is_object()) return Fail("\"cloud\" takes an object (see docs/scenarios.md)");
    ScriptedCloudBackend* backend = Scripted(world);
    // The read timeout belongs to the base interface, so it can be set on a network backend too;
    // the remaining settings need the scripted one.
    CloudBackend& any = CloudBackend::Current();
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        if (key == "readTimeoutSeconds") {
            // Written as not greater than zero so that NaN, for which comparisons are false, is
            // refused along with zero and negatives.
            if (!v.is_number() || !(v.get<double>() > 0.0) || !std::isfinite(v.get<double>()))
                return Fail("\"cloud\" \"readTimeoutSeconds\" takes a positive number");
            any.SetReadTimeoutSeconds(v.get<double>());
            continue;
        }
        // ConfigureScenarioServices acts on this key before it calls here; it is let through so
        // that it does not end as an unknown key.
        if (key == "network") continue;
        // With a backend of another kind, keys past this point all get this message, misspelt ones
        // included.
        if (!backend) return Fail(fmt::format("\"cloud\" \"{}\" steers the scripted backend only", key));
        // A reference, so the assignments below change the backend's own script directly.
        ScriptedCloudBackend::Script& s = backend->Steer();
        if (key == "dependencyStatus") {
            if (!v.is_string() || !ParseDependencyStatus(v.get<std::string>(), s.dependencyStatus))
                return Fail("\"cloud\" \"dependencyStatus\" takes \"Available\", \"UnavailableTlsSupport\", "
                            "\"UnavailableCaBundle\", \"UnavailableDatabaseUrl\" or \"UnavailableOther\"");
        } else if (key == "dependencyFrames") {
            auto n = PositiveFrames(v, "dependencyFrames");
            if (!n) return n.GetError();
            s.dependencyFrames = n.Value();
        } else if (key == "dependencyNever") {
            auto f = Flag(v, "\"cloud\" \"dependencyNever\"");
            if (!f) return f.GetError();
            s.dependencyNever = f.Value();
        } else if (key == "readFrames") {
            auto n = PositiveFrames(v, "readFrames");
            if (!n) return n.GetError();
            s.readFrames = n.Value();
        } else if (key == "fault") {
            if (!v.is_string()) return Fail("\"cloud\" \"fault\" takes the error text (empty: reads succeed)");
            s.fault = v.get<std::string>();
        } else if (key == "cancel") {
            auto f = Flag(v, "\"cloud\" \"cancel\"");
            if (!f) return f.GetError();
            s.cancel = f.Value();
        } else if (key == "neverComplete") {
            auto f = Flag(v, "\"cloud\" \"neverComplete\"");
            if (!f) return f.GetError();
            s.neverComplete = f.Value();
        } else if (key == "value") {
            // Takes JSON of whatever type, null included: a null is still a set value, unlike the
            // cleared one that "computedValue" leaves.
            s.value = v;
        } else if (key == "computedValue") {
            auto f = Flag(v, "\"cloud\" \"computedValue\"");
            if (!f) return f.GetError();
            // False changes nothing. "computedValue" sorts before "value", so an object with both
            // clears the old value first and ends with the new one.
            if (f.Value()) s.value.reset();
        } else if (key == "data") {
            if (!v.is_object()) return Fail("\"cloud\" \"data\" takes an object");
            s.data = v;
        } else if (key == "offsetMs") {
            if (!v.is_number_integer()) return Fail("\"cloud\" \"offsetMs\" takes an integer");
            // The offset is added to the device clock as it reads at this moment: at 1,000,000 ms,
            // an offset of -5000 sets the server clock to 995,000. "serverUtc" sorts later, so it
            // wins when both are given.
            backend->SetServerClock(Clock::Current().UtcMilliseconds() + v.get<std::int64_t>());
        } else if (key == "serverUtc") {
            std::int64_t ms = 0;
            if (!v.is_string() || !Clock::ParseIsoUtc(v.get<std::string>(), ms))
                return Fail("\"cloud\" \"serverUtc\" must be an ISO 8601 UTC time such as \"2026-12-23T10:00:00Z\"");
            backend->SetServerClock(ms);
        } else {
            return Fail(fmt::format("unknown \"cloud\" key \"{}\"", key));
        }
    }
    return {};
}

// Builds the whole list before returning it, so one bad reply fails the call and SteerHttp leaves
// the client's present replies alone. An empty list is valid and gives no replies.
Result<std::vector<ScriptedHttpClient::Reply>> Replies(const json& list)
{
    if (!list.is_array()) return Fail("\"http\" \"replies\" takes a list of replies");
    std::vector<ScriptedHttpClient::Reply> out;
    for (const json& r : list) {
        // The URL is checked up front because the loop below sees only keys that are present and
        // could not notice a missing one. Other absent keys keep the defaults of Reply.
        if (!r.is_object() || !r.contains("url") || !r["url"].is_string())
            return Fail("an \"http\" reply is {\"url\": PREFIX, \"status\": 200, \"body\": TEXT}");
        ScriptedHttpClient::Reply reply;
        for (auto it = r.begin(); it != r.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            if (key == "url") {
                reply.urlPrefix = v.get<std::string>();
            } else if (key == "status") {
                if (!v.is_number_integer() || v.get<int>() < 100 || v.get<int>() > 599)
                    return Fail("an \"http\" reply's \"status\" is an HTTP status code");
                reply.status = v.get<int>();
            } else if (key == "body") {
                // A JSON body may be given as JSON; a text as a string.
                reply.body = v.is_string() ? v.get<std::string>() : v.dump();
            } else if (key == "error") {
                if (!v.is_string()) return Fail("an \"http\" reply's \"error\" is a text");
                reply.error = v.get<std::string>();
            } else if (key == "frames") {
                if (!v.is_number_integer() || v.get<std::int64_t>() < 1)
                    return Fail("an \"http\" reply's \"frames\" is a positive integer");
                reply.frames = v.get<std::int64_t>();
            } else if (key == "never") {
                auto f = Flag(v, "an \"http\" reply's \"never\"");
                if (!f) return f.GetError();
                reply.never = f.Value();
            } else {
                return Fail(fmt::format("unknown \"http\" reply key \"{}\"", key));
            }
        }
        out.push_back(std::move(reply));
    }
    return out;
}

// The atStart flag separates the scenario's own "http" object from an "http" step: "network" and
// "caBundle" pass in the first and are unknown keys in the second, since the client is chosen only
// at the start.
Result<void> SteerHttp(const json& spec, World&, bool atStart)
{
    if (!spec.is_object()) return Fail("\"http\" takes an object (see docs/scenarios.md)");
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        const std::string& key = it.key();
        if (key == "replies") {
            // Looks at the client in place now, so replies given together with "network": true are
            // refused once the real client is installed.
            auto* scripted = dynamic_cast<ScriptedHttpClient*>(&HttpClient::Current());
            if (!scripted) return Fail("\"http\" \"replies\" are for scripted HTTP, not with \"network\"");
            auto replies = Replies(it.value());
            if (!replies) return replies.GetError();
            scripted->SetReplies(std::move(replies).Value());
        } else if ((key == "network" || key == "caBundle") && atStart) {
            continue;
        } else {
            return Fail(fmt::format("unknown \"http\" key \"{}\"", key));
        }
    }
    return {};
}

} // namespace

// Handles "http" before "cloud", because the network cloud backend requires the real HTTP client
// to be installed already. Sections the scenario leaves out change nothing.
Result<void> ConfigureScenarioServices(const json& scenario, World& world, const std::filesystem::path& baseFolder)
{
    // Declared outside the "http" block because the cloud backend below is given the same bundle.
    std::string caBundle;
    if (auto it = scenario.find("http"); it != scenario.end()) {
        if (!it->is_object()) return Fail("\"http\" takes an object (see docs/scenarios.md)");
        bool network = false;
        if (auto n = it->find("network"); n != it->end()) {
            auto f = Flag(*n, "\"http\" \"network\"");
            if (!f) return f.GetError();
            network = f.Value();
        }
        if (auto c = it->find("caBundle"); c != it->end()) {
            if (!c->is_string()) return Fail("\"http\" \"caBundle\" takes a file path");
            std::filesystem::path p(c->get<std::string>());
            // A relative path is taken from the base folder: "certs/ca.pem" under "/work" becomes
            // "/work/certs/ca.pem".
            caBundle = (p.is_absolute() ? p : baseFolder / p).string();
        }
        if (network) {
#ifdef __EMSCRIPTEN__
            return Fail("\"http\" \"network\": true needs the desktop build (this one has no HTTPS client)");
#else
            // Real HTTPS, to a server the caller runs (on this machine: tests never leave it).
            CurlHttpClient::Options options;
            options.caBundle = caBundle;
            world.Install<HttpClient>(std::make_unique<CurlHttpClient>(options));
#endif
        } else if (!caBundle.empty()) {
            return Fail("\"http\" \"caBundle\" goes with \"network\": true");
        }
        // Runs after the install so that the steering meets the client the scenario will use.
        if (auto r = SteerHttp(*it, world, true); !r) return r;
    }
    if (auto it = scenario.find("cloud"); it != scenario.end()) {
        if (!it->is_object()) return Fail("\"cloud\" takes an object (see docs/scenarios.md)");
        if (auto n = it->find("network"); n != it->end()) {
            auto f = Flag(*n, "\"cloud\" \"network\"");
            if (!f) return f.GetError();
            if (f.Value()) {
#ifdef __EMSCRIPTEN__
                return Fail("\"cloud\" \"network\": true needs the desktop build (this one has no HTTPS client)");
#else
                if (!dynamic_cast<CurlHttpClient*>(&HttpClient::Current()))
                    return Fail("\"cloud\" \"network\" needs \"http\": {\"network\": true}");
#endif
                // The default app's options and the read timeout carry over to the new backend.
                // They are copied before Install puts it in place, so keep reads of old above that
                // call.
                CloudBackend& old = CloudBackend::Current();
                auto rest = std::make_unique<RestCloudBackend>(caBundle);
                rest->SetDefaultOptions(old.DefaultApp()->Options());
                rest->SetReadTimeoutSeconds(old.ReadTimeoutSeconds());
                world.Install<CloudBackend>(std::move(rest));
            }
        }
        // Steers whichever backend is now current, so a "readTimeoutSeconds" here overrides the
        // one carried over, while a key such as "fault" beside "network": true is an error.
        if (auto r = SteerCloud(*it, world); !r) return r;
    }
    return {};
}

// Has three outcomes: nullopt when the step kind is not one handled here, a Result holding an
// error when the step is bad, and an empty Result when it ran.
std::optional<Result<void>> RunServiceStep(const std::string& kind, const json& value, World& world)
{
    if (kind == "cloud") return SteerCloud(value, world);
    if (kind == "http") return SteerHttp(value, world, false);
    if (kind == "deviceClock") {
        auto ms = Span(value, kind);
        if (!ms) return Result<void>(ms.GetError());
        // The span is signed, so a negative one turns the device clock back.
        Clock::Current().Move(ms.Value());
        // Spelled out because a bare return {} would make an empty optional, which tells the
        // caller that the step kind was not recognised.
        return Result<void>();
    }
    if (kind == "serverClock") {
        ScriptedCloudBackend* backend = Scripted(world);
        if (!backend) return Result<void>(Fail("\"serverClock\" moves the scripted backend's clock only"));
        auto ms = Span(value, kind);
        if (!ms) return Result<void>(ms.GetError());
        backend->MoveServerClock(ms.Value());
        return Result<void>();
    }
    return std::nullopt;
}

// Writes "analytics", "http" and "cloud" in each case, with empty lists where nothing was
// recorded. It replaces those keys if the report has them.
void AddServicesToReport(World& world, json& report)
{
    json events = json::array();
    // With an analytics service that does not record, the list stays empty.
    if (auto* recorded = dynamic_cast<RecordingAnalytics*>(&AnalyticsService::Current())) {
        for (const AnalyticsEvent& e : recorded->Events()) {
            json params = json::object();
            // The visit stores each parameter under its own type, so numbers stay numbers in the
            // JSON. A repeated name keeps its last value.
            for (const AnalyticsParameter& p : e.parameters)
                std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
            events.push_back(json{{"frame", e.frame}, {"name", e.name}, {"parameters", std::move(params)}});
        }
    }
    report["analytics"] = std::move(events);

    json http = json::array();
    for (const HttpClient::Exchange& e : HttpClient::Current().Exchanges()) {
        json headers = json::object();
        for (const HttpHeader& h : e.headers) headers[h.name] = h.value;
        json entry{{"frame", e.frame}, {"method", "GET"}, {"url", e.url}, {"headers", std::move(headers)}};
        entry["done"] = e.operation->IsDone();
        // The response is read only once the operation is done; a request still waiting shows
        // "done": false and has no "success" or "status".
        if (e.operation->IsDone()) {
            const HttpResponse& r = e.operation->Response();
            entry["success"] = r.success;
            entry["status"] = r.status;
            if (!r.error.empty()) entry["error"] = r.error;
        }
        http.push_back(std::move(entry));
    }
    report["http"] = std::move(http);

    CloudBackend& backend = CloudBackend::Current();
    json cloud = json::object();
    // The server time appears only for the scripted backend, whose clock the scenario controls.
    if (ScriptedCloudBackend* scripted = Scripted(world))
        cloud["serverUtc"] = FormatIsoDateTime(DateTime{scripted->ServerUtcMilliseconds()});
    json reads = json::array();
    for (const CloudBackend::Read& r : backend.Reads()) {
        json entry{{"frame", r.frame}, {"app", r.app}, {"path", r.path}, {"status", TaskStatusName(r.task->Status())}};
        // A completed read carries "value", a faulted or cancelled one "error", and one still
        // pending just its status.
        if (r.task->Status() == TaskStatus::Completed) entry["value"] = r.task->Value();
        if (r.task->IsFaulted() || r.task->IsCancelled()) entry["error"] = r.task->Error();
        reads.push_back(std::move(entry));
    }
    cloud["reads"] = std::move(reads);
    report["cloud"] = std::move(cloud);
}

} // namespace spy::sim
