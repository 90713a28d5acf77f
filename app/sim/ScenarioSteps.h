#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sim/ScenarioRunner.h"
#include "engine/core/Result.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"

namespace spy {
class ScriptedInput;
class SceneObject;
} // namespace spy

namespace spy::sim {

/// Most frames one step may run (46 hours of game time at 60 frames a second).
inline constexpr long kMaxStepFrames = 10'000'000;

/// The object a scenario names: a path of names from a root ("Canvas/Panel"), or a name
/// (an active object first, else any object of that name).
SceneObject* FindForScenario(World& world, const std::string& nameOrPath);
/// An object as the report shows it.
nlohmann::json DescribeObject(SceneObject& object);

/// Runs the steps of a scenario against a headless world.
class StepRunner {
public:
    StepRunner(World& world, ScriptedInput& input, const Options& options);

    /// Replaces the scene (a name or build index).
    Result<void> Load(const nlohmann::json& scene);
    /// Runs one step; the error says what is wrong with it.
    Result<void> Run(const nlohmann::json& step);
    /// Adds what the steps recorded (sounds played, screenshots) to the report.
    void AddToReport(nlohmann::json& report);

private:
    Result<void> Frames(long count);
    Result<void> Seconds(const nlohmann::json& value);
    Result<void> Call(const nlohmann::json& spec);
    Result<void> Tap(const nlohmann::json& spec);
    Result<void> Drag(const nlohmann::json& spec);
    Result<void> Move(const nlohmann::json& spec);
    Result<void> Touches(const nlohmann::json& frames);
    Result<void> Wheel(const nlohmann::json& value);
    Result<void> Key(const nlohmann::json& name);
    Result<void> Click(const nlohmann::json& name);
    Result<void> Screenshot(const nlohmann::json& name);
    Result<void> Describe(const nlohmann::json& names);
    /// Replays the frames of a session recorded in the window, each with its own length.
    Result<void> Recorded(const nlohmann::json& frames);
    /// What every frame of every step does after the world's own frame.
    Result<void> AfterFrame();
    /// The renderer for screenshots and heat maps, made on first use; the error when it cannot be.
    Result<FrameCapture*> Capture();
    /// Queues one scripted input frame and runs it.
    Result<void> RunInput(const InputFrame& frame);

    World& m_world;
    ScriptedInput& m_input;
    Options m_options;
    // Last position of each finger of a touches step, for its movement.
    std::map<int, Vec2> m_touchPositions;
    std::unique_ptr<FrameCapture> m_capture;
    std::vector<std::string> m_screenshots;
    nlohmann::json m_described = nlohmann::json::array();
};

} // namespace spy::sim
