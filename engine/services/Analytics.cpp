/*
 * Supplies the world's analytics service, by default one that appends events to a list in memory.
 */
#include "engine/services/Analytics.h"

namespace spy {

AnalyticsService& AnalyticsService::Current()
{
    World& world = World::Current();
    if (AnalyticsService* a = world.Find<AnalyticsService>()) return *a;
    return world.Install<AnalyticsService>(std::make_unique<RecordingAnalytics>());
}

void RecordingAnalytics::LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters)
{
    AnalyticsEvent e;
    // Events logged without a live world get frame 0.
    e.frame = World::CurrentOrNull() ? World::Current().Time().FrameCount() : 0;
    e.name = name;
    // The span only borrows the caller's parameters, so they are copied.
    e.parameters.assign(parameters.begin(), parameters.end());
    m_events.push_back(std::move(e));
}

} // namespace spy
