#include "app/sim/ScenarioSteps.h"

#include "app/sim/ScenarioServices.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/audio/AudioSystem.h"
#include "engine/backends/headless/ScriptedInput.h"
#include "engine/content/FieldJson.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Screen.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/UIEventSystem.h"

namespace spy::sim {

using nlohmann::json;

StepRunner::StepRunner(World& world, ScriptedInput& input, const Options& options)
    : m_world(world), m_input(input), m_options(options)
{}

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
    if (!type || type->category != TypeCategory::Component)
        return fmt::format("unknown component type \"{}\"", typeName);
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

namespace {

bool ReadPoint(const json& v, Vec2& out)
{
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = Vec2(v[0].get<float>(), v[1].get<float>());
    return true;
}

InputFrame MouseFrame(Vec2 position, bool pressed, bool held, bool released)
{
    InputFrame f;
    f.mousePresent = true;
    f.mousePosition = position;
    f.pressed[0] = pressed;
    f.held[0] = held;
    f.released[0] = released;
    return f;
}

InputFrame TouchFrame(Vec2 position, Vec2 delta, TouchPhase phase)
{
    InputFrame f;
    f.mousePresent = false;
    f.AddTouch(Touch{0, phase, position, delta});
    return f;
}

} // namespace

std::string StepRunner::RunInput(const InputFrame& frame)
{
    m_input.Push(frame);
    return Frames(1);
}

std::string StepRunner::Tap(const json& spec)
{
    if (!spec.is_object() || spec.size() != 1) return "\"tap\" takes {\"object\": NAME} or {\"screen\": [x, y]}";
    Vec2 point;
    if (auto it = spec.find("screen"); it != spec.end()) {
        if (!ReadPoint(*it, point)) return "\"tap\" \"screen\" takes [x, y] in pixels";
    } else if (auto obj = spec.find("object"); obj != spec.end() && obj->is_string()) {
        std::string name = obj->get<std::string>();
        SceneObject* target = FindForScenario(m_world, name);
        if (!target) return fmt::format("tap: no object \"{}\"", name);
        Camera* camera = Camera::Main();
        if (!camera) return fmt::format("tap: no main camera to see \"{}\" through", name);
        Vec3 screen = camera->WorldToScreenPoint(target->Position());
        const Screen& size = Screen::Current();
        if (!(screen.z > 0.0f) || screen.x < 0.0f || screen.y < 0.0f || screen.x > static_cast<float>(size.Width()) ||
            screen.y > static_cast<float>(size.Height()))
            return fmt::format("tap: object \"{}\" is not in view (screen point {:.1f}, {:.1f}, depth {:.2f})", name,
                               screen.x, screen.y, screen.z);
        point = Vec2(screen);
    } else {
        return "\"tap\" takes {\"object\": NAME} or {\"screen\": [x, y]}";
    }
    if (auto e = RunInput(MouseFrame(point, true, true, false)); !e.empty()) return e;
    return RunInput(MouseFrame(point, false, false, true));
}

std::string StepRunner::Drag(const json& spec)
{
    Vec2 from, to;
    if (!spec.is_object() || !spec.contains("from") || !spec.contains("to") || !ReadPoint(spec["from"], from) ||
        !ReadPoint(spec["to"], to))
        return "\"drag\" takes {\"from\": [x, y], \"to\": [x, y], \"frames\": N}";
    for (auto it = spec.begin(); it != spec.end(); ++it)
        if (it.key() != "from" && it.key() != "to" && it.key() != "frames" && it.key() != "touch")
            return fmt::format("unknown \"drag\" key \"{}\"", it.key());
    long steps = 10;
    if (auto it = spec.find("frames"); it != spec.end()) {
        if (!it->is_number_integer() || it->get<long>() < 1) return "\"drag\" \"frames\" takes a positive integer";
        steps = it->get<long>();
    }
    bool touch = false;
    if (auto it = spec.find("touch"); it != spec.end()) {
        if (!it->is_boolean()) return "\"drag\" \"touch\" takes true or false";
        touch = it->get<bool>();
    }
    std::string e =
        RunInput(touch ? TouchFrame(from, Vec2(0.0f), TouchPhase::Began) : MouseFrame(from, true, true, false));
    Vec2 last = from;
    for (long i = 1; i <= steps && e.empty(); ++i) {
        Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
        e = RunInput(touch ? TouchFrame(p, p - last, TouchPhase::Moved) : MouseFrame(p, false, true, false));
        last = p;
    }
    if (!e.empty()) return e;
    return RunInput(touch ? TouchFrame(to, Vec2(0.0f), TouchPhase::Ended) : MouseFrame(to, false, false, true));
}

std::string StepRunner::Touches(const json& frames)
{
    static const std::pair<const char*, TouchPhase> kPhases[] = {{"began", TouchPhase::Began},
                                                                 {"moved", TouchPhase::Moved},
                                                                 {"stationary", TouchPhase::Stationary},
                                                                 {"ended", TouchPhase::Ended},
                                                                 {"cancelled", TouchPhase::Cancelled}};
    if (!frames.is_array()) return "\"touches\" takes a list of frames, each a list of touches";
    for (const json& list : frames) {
        if (!list.is_array()) return "\"touches\": each frame is a list of touches";
        InputFrame frame;
        frame.mousePresent = false;
        for (const json& t : list) {
            Touch touch;
            if (!t.is_object() || !t.contains("id") || !t["id"].is_number_integer() || !t.contains("phase") ||
                !t["phase"].is_string() || !t.contains("position") || !ReadPoint(t["position"], touch.position))
                return "a touch is {\"id\": 0, \"phase\": \"began\", \"position\": [x, y]}";
            touch.id = t["id"].get<int>();
            std::string phase = t["phase"].get<std::string>();
            bool known = false;
            for (auto [name, value] : kPhases)
                if (phase == name) touch.phase = value, known = true;
            if (!known) return fmt::format("unknown touch phase \"{}\"", phase);
            auto last = m_touchPositions.find(touch.id);
            touch.deltaPosition = touch.phase == TouchPhase::Began || last == m_touchPositions.end()
                                      ? Vec2(0.0f)
                                      : touch.position - last->second;
            if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled)
                m_touchPositions.erase(touch.id);
            else
                m_touchPositions[touch.id] = touch.position;
            if (frame.touchCount == InputFrame::kMaxTouches) return "at most 10 touches per frame";
            frame.AddTouch(touch);
        }
        if (auto e = RunInput(frame); !e.empty()) return e;
    }
    return {};
}

std::string StepRunner::Wheel(const json& value)
{
    if (!value.is_number()) return "\"wheel\" takes a number (the \"Mouse ScrollWheel\" axis)";
    InputFrame frame;
    frame.mousePresent = true;
    frame.mousePosition = m_input.RestPosition();
    frame.wheelNotches = value.get<float>() / InputState::kScrollPerNotch;
    return RunInput(frame);
}

std::string StepRunner::Click(const json& name)
{
    if (!name.is_string()) return "\"click\" takes an object name or path";
    SceneObject* target = FindForScenario(m_world, name.get<std::string>());
    if (!target) return fmt::format("click: no object \"{}\"", name.get<std::string>());
    UIEventSystem::ClickObject(*target);
    return Frames(1);
}

std::string StepRunner::Screenshot(const json& name)
{
    if (!name.is_string() || name.get<std::string>().empty()) return "\"screenshot\" takes a file name";
    std::string file = name.get<std::string>();
    if (file.find('/') != std::string::npos || file.find("..") != std::string::npos)
        return fmt::format("screenshot name \"{}\" must be a plain file name", file);
    // Without a folder to write to a run renders nothing and stays as fast as without the step.
    if (!m_options.screenshots) return {};
    if (!m_capture) {
        if (!m_options.makeCapture) return "screenshots are not available in this build";
        auto made = m_options.makeCapture(m_world);
        if (!made) return made.Message();
        m_capture = std::move(made).Value();
    }
    std::filesystem::create_directories(*m_options.screenshots);
    std::filesystem::path png = *m_options.screenshots / (file + ".png");
    auto r = m_capture->Capture(m_world, png);
    if (!r) return r.Message();
    m_screenshots.push_back(png.string());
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
    if (step.size() != 1) return fmt::format("\"{}\" stands alone in its step", kind);
    if (kind == "call") return Call(value);
    if (kind == "tap") return Tap(value);
    if (kind == "drag") return Drag(value);
    if (kind == "touches") return Touches(value);
    if (kind == "wheel") return Wheel(value);
    if (kind == "click") return Click(value);
    if (kind == "screenshot") return Screenshot(value);
    if (auto e = RunServiceStep(kind, value, m_world)) return *e;
    return fmt::format("unknown step \"{}\"", kind);
}

void StepRunner::AddToReport(json& report)
{
    json sounds = json::array();
    for (const PlayedSound& played : AudioSystem::Current().Played())
        sounds.push_back(json{
            {"frame", played.frame}, {"source", played.source}, {"clip", played.clip}, {"oneShot", played.oneShot}});
    report["sounds"] = std::move(sounds);
    if (m_options.screenshots) report["screenshots"] = m_screenshots;
    AddServicesToReport(m_world, report);
}

} // namespace spy::sim
