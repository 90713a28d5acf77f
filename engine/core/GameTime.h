#pragma once

#include <cstdint>

namespace spy {

/// How the frame clock advances.
enum class StepMode {
    /// Every frame lasts exactly the fixed step: tests, scenarios, offscreen runs.
    Fixed,
    /// Each frame lasts the wall-clock time since the last one (capped): the windowed app.
    RealTime,
};

/// The frame clock. Gameplay reads scaled seconds; the clock itself only moves between frames.
class GameTime {
public:
    /// Seconds of scaled game time the current frame lasts.
    float DeltaTime() const { return m_deltaTime; }
    /// The current frame's duration before the time scale.
    float UnscaledDeltaTime() const { return m_unscaledDeltaTime; }
    /// Scaled seconds since the world started, including the current frame.
    double Time() const { return m_time; }
    double UnscaledTime() const { return m_unscaledTime; }
    /// Frames begun since the world started; the first frame is 1.
    std::uint64_t FrameCount() const { return m_frameCount; }

    /// Factor from real to game time; 1 by default, 0 pauses gameplay. Negative values count as 0.
    float TimeScale() const { return m_timeScale; }
    void SetTimeScale(float scale) { m_timeScale = scale > 0.0f ? scale : 0.0f; }

    StepMode Mode() const { return m_mode; }
    /// Seconds per frame in StepMode::Fixed; 1/60 by default.
    float FixedStep() const { return m_fixedStep; }
    void SetFixedStep(float seconds);
    void SetMode(StepMode mode) { m_mode = mode; }

    /// Frames per second the app paces itself to; -1 (the default) means as fast as the display allows.
    int TargetFrameRate() const { return m_targetFrameRate; }
    void SetTargetFrameRate(int fps) { m_targetFrameRate = fps; }

    /// Longest frame a real-time step may produce, so a stall does not turn into a jump.
    static constexpr float kMaxRealTimeStep = 1.0f / 3.0f;

    /// The frame length a real-time step takes from `unscaledSeconds` of wall clock: capped at
    /// kMaxRealTimeStep, and 0 for a negative or non-finite length.
    static float RealTimeStep(float unscaledSeconds);

    /// Starts a new frame lasting `unscaledSeconds` (ignored in fixed mode). Called by the world.
    void BeginFrame(float unscaledSeconds);

private:
    float m_deltaTime = 0.0f;
    float m_unscaledDeltaTime = 0.0f;
    double m_time = 0.0;
    double m_unscaledTime = 0.0;
    std::uint64_t m_frameCount = 0;
    float m_timeScale = 1.0f;
    float m_fixedStep = 1.0f / 60.0f;
    int m_targetFrameRate = -1;
    StepMode m_mode = StepMode::Fixed;
};

} // namespace spy
