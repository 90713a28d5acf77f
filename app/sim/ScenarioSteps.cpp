#include "app/sim/ScenarioSteps.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/backends/headless/ScriptedInput.h"
#include "engine/content/FieldJson.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace spy::sim {

using nlohmann::json;

StepRunner::StepRunner(World& world, ScriptedInput& input, const Options& options)
    : m_world(world), m_input(input), m_options(options)
{
}

std::string StepRunner::Load(const json& scene)
{
    Result<void> r;
    if (scene.is_string())
        r = m_world.LoadSceneNow(scene.get<std::string>());
    else if (scene.is_number_integer())
        r = m_world.LoadSceneNow(scene.get<int>());
    else
        return "a scene is a name or a build index";
    return r ? std::string() : r.Message();
}

std::string StepRunner::Frames(long count)
{
    for (long i = 0; i < count; ++i) {
        m_world.Step();
        if (auto e = m_world.TakeLoadError()) return e->message;
    }
    return {};
}

std::string StepRunner::Call(const json& spec)
{
    if (!spec.is_object() || !spec.contains("object") || !spec["object"].is_string() || !spec.contains("component") ||
        !spec["component"].is_string() || !spec.contains("operation") || !spec["operation"].is_string())
        return "\"call\" needs \"object\", \"component\" and \"operation\" strings";
    for (auto it = spec.begin(); it != spec.end(); ++it)
        if (it.key() != "object" && it.key() != "component" && it.key() != "operation" && it.key() != "arg")
            return fmt::format("unknown \"call\" key \"{}\"", it.key());
    std::string objectName = spec["object"].get<std::string>();
    SceneObject* object = FindForScenario(m_world, objectName);
    if (!object) return fmt::format("no object \"{}\"", objectName);
    std::string typeName = spec["component"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || type->category != TypeCategory::Component) return fmt::format("unknown component type \"{}\"", typeName);
    Component* component = object->GetComponent(*type);
    if (!component) return fmt::format("object \"{}\" has no {}", objectName, typeName);
    std::string opName = spec["operation"].get<std::string>();
    const OperationInfo* op = type->FindOperation(opName);
    if (!op) return fmt::format("{} has no operation \"{}\"", typeName, opName);
    auto arg = DecodeOperationArg(*op, spec.contains("arg") ? spec["arg"] : json(nullptr));
    if (!arg) return arg.Message();
    op->invoke(component, arg.Value());
    return {};
}

std::string StepRunner::Run(const json& step)
{
    if (!step.is_object() || step.empty()) return "a step is an object such as {\"frames\": 10}";
    const std::string kind = step.begin().key();
    const json& value = step.begin().value();
    if (kind == "frames") {
        if (step.size() != 1 || !value.is_number_integer() || value.get<long>() < 0)
            return "\"frames\" takes a non-negative integer";
        return Frames(value.get<long>());
    }
    if (kind == "seconds") {
        if (step.size() != 1 || !value.is_number() || value.get<double>() < 0.0)
            return "\"seconds\" takes a non-negative number";
        double frames = value.get<double>() / static_cast<double>(m_world.Time().FixedStep());
        // A hair of tolerance so 0.5 s at 1/60 s per frame is 30 frames, not 31.
        return Frames(static_cast<long>(std::ceil(frames - 1e-6)));
    }
    if (kind == "load") {
        if (step.size() != 1) return "\"load\" takes a scene name or build index";
        return Load(value);
    }
    if (kind == "call") {
        if (step.size() != 1) return "\"call\" stands alone in its step";
        return Call(value);
    }
    return fmt::format("unknown step \"{}\"", kind);
}

void StepRunner::AddToReport(json& report) { (void)report; }

} // namespace spy::sim
