/*
 * Lets a scenario steer the house ad service and reports what the ads did. SteerAds checks a JSON
 * object key by key against a copy of the service's settings and installs the copy only when every
 * key is valid. AdsReport reads the counters and the event list back from the world's ad service
 * without changing them.
 */
#include "app/sim/ScenarioAds.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/content/FieldJson.h"
#include "engine/services/HouseAdService.h"

namespace spy::sim {

using nlohmann::json;

namespace {

// Gives the event's name in the report. The return after the switch covers a value outside the
// listed kinds.
const char* EventName(AdEventKind kind)
{
    switch (kind) {
    case AdEventKind::Shown: return "shown";
    case AdEventKind::Rewarded: return "rewarded";
    case AdEventKind::Failed: return "failed";
    case AdEventKind::Closed: return "closed";
    case AdEventKind::BannerShown: return "bannerShown";
    }
    return "";
}

} // namespace

Result<void> SteerAds(const json& spec, World& world)
{
    if (!spec.is_object())
        return MakeError(
            "\"ads\" takes an object such as {\"fill\": true, \"loadFrames\": 30, \"outcome\": \"reward\"}");
    // The cast gives null when the installed service is of another type, which becomes an error
    // instead of a setting that is silently ignored.
    auto* ads = dynamic_cast<HouseAdService*>(&AdService::Current());
    if (!ads) return MakeError("\"ads\" steers the local house ads, and another ad layer is installed");
    // The edits go to a copy, so an error at a later key leaves the running service's settings as
    // they were.
    HouseAdSettings settings = ads->Settings();
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        if (key == "fill") {
            if (!v.is_boolean()) return MakeError("ads \"fill\" takes true or false");
            settings.fill = v.get<bool>();
        } else if (key == "loadFrames") {
            // The upper bound also keeps the value within int for the conversion below.
            if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 10'000'000)
                return MakeError("ads \"loadFrames\" takes an integer from 0 to 10000000");
            settings.loadFrames = v.get<int>();
        } else if (key == "loadSeconds") {
            if (!v.is_number() || !(v.get<double>() >= 0.0 && v.get<double>() <= 1e6))
                return MakeError("ads \"loadSeconds\" takes a number of seconds from 0 to 1000000");
            settings.loadSeconds = static_cast<float>(v.get<double>());
            // This replaces any frame count with a value the "loadFrames" key cannot give. The
            // JSON object iterates its keys in sorted order, so "loadFrames" is handled before
            // "loadSeconds", and with both present the frame count ends as -1.
            settings.loadFrames = -1;
        } else if (key == "outcome") {
            static const std::pair<const char*, HouseAdSettings::Outcome> kOutcomes[] = {
                {"play", HouseAdSettings::Outcome::Play},
                {"reward", HouseAdSettings::Outcome::Reward},
                {"closedEarly", HouseAdSettings::Outcome::ClosedEarly},
                {"fail", HouseAdSettings::Outcome::Fail}};
            bool known = false;
            // A value that is not a string matches no name, so it ends in the same error as an
            // unknown name.
            for (auto [name, outcome] : kOutcomes)
                if (v.is_string() && v.get<std::string>() == name) settings.outcome = outcome, known = true;
            if (!known) return MakeError("ads \"outcome\" is \"play\", \"reward\", \"closedEarly\" or \"fail\"");
        } else if (key == "error") {
            if (!v.is_string()) return MakeError("ads \"error\" takes the failure's text");
            settings.error = v.get<std::string>();
        } else {
            return MakeError(fmt::format("unknown \"ads\" key \"{}\"", key));
        }
    }
    ads->Settings() = settings;
    return {};
}

json AdsReport(World& world)
{
    json out = json::object();
    const AdService* ads = world.Find<AdService>();
    // Without an ad service the report keeps its shape, with default counts and an empty event
    // list.
    const AdStats stats = ads ? ads->Stats() : AdStats{};
    out["requests"] = stats.requests;
    out["presents"] = stats.presents;
    out["rewards"] = stats.rewards;
    out["failures"] = stats.failures;
    out["banners"] = stats.banners;
    json events = json::array();
    if (ads)
        for (const AdEventRecord& e : ads->Events()) {
            json entry{{"frame", e.frame}, {"event", EventName(e.kind)}, {"source", e.source}};
            // Only failures carry an "error" key; other events omit it.
            if (e.kind == AdEventKind::Failed) entry["error"] = e.error;
            events.push_back(std::move(entry));
        }
    out["events"] = std::move(events);
    return out;
}

} // namespace spy::sim
