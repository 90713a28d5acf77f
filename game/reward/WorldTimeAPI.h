#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/services/DateTime.h"

/// Asks a world-time web service for the current UTC time over HTTPS.
class WorldTimeAPI : public spy::Component {
    SPY_TYPE(WorldTimeAPI, spy::Component)

    /// The service's address, without the path; requests go to "<baseUrl>/api/timezone/Etc/UTC".
    std::string baseUrl = "https://worldtimeapi.org";

    /// Frame routine: requests the time and calls `onSuccess` (if set) with it, at most once.
    spy::FrameRoutine GetRealWorldTime(std::function<void(spy::DateTime)> onSuccess);
    /// Frame routine for content and scenarios: requests the time and keeps it in lastRealWorldTime.
    spy::FrameRoutine RefreshRealWorldTime();

    /// The time in a reply body: "utc_datetime" (ISO 8601), else "unixtime" (seconds).
    static std::optional<spy::DateTime> ParseReply(const std::string& body);

private:
    /// The last time received, "yyyy-MM-dd HH:mm:ss", or empty.
    std::string lastRealWorldTime;
};
