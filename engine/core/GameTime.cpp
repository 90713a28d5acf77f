#include "engine/core/GameTime.h"

#include <algorithm>
#include <cmath>

namespace spy {

void GameTime::SetFixedStep(float seconds)
{
    // A non-positive or non-finite step would stall every wait; keep the previous one.
    if (seconds > 0.0f && std::isfinite(seconds)) m_fixedStep = seconds;
}

float GameTime::RealTimeStep(float unscaledSeconds)
{
    return std::isfinite(unscaledSeconds) ? std::clamp(unscaledSeconds, 0.0f, kMaxRealTimeStep) : 0.0f;
}

void GameTime::BeginFrame(float unscaledSeconds)
{
    const float step = m_mode == StepMode::RealTime ? RealTimeStep(unscaledSeconds) : m_fixedStep;
    m_unscaledDeltaTime = step;
    m_deltaTime = step * m_timeScale;
    m_time += m_deltaTime;
    m_unscaledTime += m_unscaledDeltaTime;
    ++m_frameCount;
}

} // namespace spy
