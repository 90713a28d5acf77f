#include "app/sim/ScenarioRunner.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "app/sim/ScenarioSteps.h"
#include "app/sim/Utf8Json.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/headless/ScriptedInput.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/FieldJson.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/services/Clock.h"
#include "engine/services/Preferences.h"
#include "engine/services/PreferencesStore.h"
#include "game/GameTypes.h"

#ifndef SPYGLASS_CONTENT_DIR
#define SPYGLASS_CONTENT_DIR "content"
#endif

namespace spy::sim {

using nlohmann::json;

std::filesystem::path DefaultContentFolder()
{
    if (const char* env = std::getenv("SPYGLASS_CONTENT"); env && *env) return env;
    return SPYGLASS_CONTENT_DIR;
}

namespace {

/// A scenario mistake: reported on stderr with exit status 2.
struct ScenarioError {
    std::string message;
};

std::filesystem::path Resolve(const std::filesystem::path& base, const std::string& path)
{
    std::filesystem::path p(path);
    return p.is_absolute() ? p : base / p;
}

/// A temporary folder for a scenario's fresh preferences store, removed with the run.
class TempFolder {
public:
    TempFolder()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "spyglass-sim-XXXXXX").string();
        if (char* made = mkdtemp(templ.data())) m_path = made;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

std::unique_ptr<PreferencesStore> OpenPrefs(const json& spec, const std::filesystem::path& base, TempFolder& temp)
{
    if (spec.is_string()) {
        auto store = PreferencesStore::Open(Resolve(base, spec.get<std::string>()));
        if (!store) throw ScenarioError{store.Message()};
        return std::move(store).Value();
    }
    if (!spec.is_object()) throw ScenarioError{"\"prefs\" must be an object of initial values or a store file path"};
    if (temp.Path().empty()) throw ScenarioError{"cannot create a temporary folder for the preferences store"};
    auto opened = PreferencesStore::Open(temp.Path() / "preferences.db");
    if (!opened) throw ScenarioError{opened.Message()};
    auto store = std::move(opened).Value();
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        const json& v = it.value();
        if (v.is_number_integer()) {
            auto i = v.get<std::int64_t>();
            if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
                throw ScenarioError{fmt::format("prefs \"{}\": integer out of the 32-bit range", it.key())};
            store->SetInt(it.key(), static_cast<std::int32_t>(i));
        } else if (v.is_number_float()) {
            store->SetFloat(it.key(), v.get<float>());
        } else if (v.is_string()) {
            store->SetString(it.key(), v.get<std::string>());
        } else {
            throw ScenarioError{fmt::format("prefs \"{}\": values are integers, numbers or strings", it.key())};
        }
    }
    auto saved = store->Save();
    if (!saved) throw ScenarioError{saved.Message()};
    return store;
}

json PrefsJson(PreferencesStore& store)
{
    json out = json::object();
    for (const auto& e : store.Entries()) {
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, float>)
                    out[e.key] = FloatJson(v);
                else
                    out[e.key] = v;
            },
            e.value);
    }
    return out;
}

json Vec3Json(Vec3 v) { return json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)}); }

} // namespace

SceneObject* FindForScenario(World& world, const std::string& nameOrPath)
{
    if (nameOrPath.find('/') != std::string::npos) return world.FindPath(nameOrPath);
    if (SceneObject* o = world.FindObject(nameOrPath)) return o;
    // Inactive objects can be described and called too.
    std::function<SceneObject*(SceneObject&)> visit = [&](SceneObject& o) -> SceneObject* {
        if (o.Name() == nameOrPath && !o.IsDestroying()) return &o;
        for (std::size_t i = 0; i < o.ChildCount(); ++i)
            if (SceneObject* f = visit(*o.Child(i))) return f;
        return nullptr;
    };
    for (Scene* s : {world.ActiveScene(), &world.PersistentScene()}) {
        if (!s) continue;
        for (std::size_t i = 0; i < s->RootCount(); ++i)
            if (SceneObject* f = visit(*s->Root(i))) return f;
    }
    return nullptr;
}

json DescribeObject(SceneObject& o)
{
    json d = json::object();
    d["active"] = o.IsActiveSelf();
    d["activeInHierarchy"] = o.IsActiveInHierarchy();
    d["position"] = Vec3Json(o.Position());
    d["localScale"] = Vec3Json(o.LocalScale());
    json components = json::object();
    for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
        Component* c = o.ComponentAt(i);
        std::string type(c->GetType().name);
        json fields = EncodeObjectFields(*c);
        if (type == "TextLabel" && !d.contains("text") && fields.contains("text")) d["text"] = fields["text"];
        if (!components.contains(type)) components[type] = std::move(fields);
    }
    d["components"] = std::move(components);
    return d;
}

Outcome RunScenarioFile(const std::filesystem::path& file, const Options& options)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return Outcome{2, fmt::format("{}: cannot open the scenario file", file.string()), nullptr};
    std::stringstream text;
    text << in.rdbuf();
    json scenario = json::parse(text.str(), nullptr, false, true);
    if (scenario.is_discarded()) return Outcome{2, fmt::format("{}: malformed JSON", file.string()), nullptr};
    Outcome out = RunScenario(scenario, file.parent_path(), options);
    if (out.exitCode != 0) out.error = fmt::format("{}: {}", file.string(), out.error);
    return out;
}

Outcome RunScenario(const json& scenario, const std::filesystem::path& base, const Options& options)
{
    static const std::set<std::string> kKeys{
        "content", "scene", "dt", "seed", "prefs", "deviceUtc", "localOffsetMinutes", "screen", "steps", "report"};
    LogCapture capture;
    Log::SetEcho(false);
    struct EchoBack {
        ~EchoBack() { Log::SetEcho(true); }
    } echoBack;
    TempFolder temp;
    try {
        if (!scenario.is_object()) throw ScenarioError{"a scenario is a JSON object"};
        for (auto it = scenario.begin(); it != scenario.end(); ++it)
            if (!kKeys.count(it.key())) throw ScenarioError{fmt::format("unknown scenario key \"{}\"", it.key())};

        HeadlessConfig config;
        config.content = DefaultContentFolder();
        if (auto it = scenario.find("content"); it != scenario.end()) {
            if (!it->is_string()) throw ScenarioError{"\"content\" must be a folder path"};
            config.content = Resolve(base, it->get<std::string>());
        }
        if (auto it = scenario.find("dt"); it != scenario.end()) {
            if (!it->is_number() || !(it->get<double>() > 0.0) || !std::isfinite(it->get<double>()))
                throw ScenarioError{"\"dt\" must be a positive number of seconds"};
            config.fixedStep = it->get<float>();
        }
        if (auto it = scenario.find("seed"); it != scenario.end()) {
            if (!it->is_number_integer() || it->get<std::int64_t>() < 0)
                throw ScenarioError{"\"seed\" must be a non-negative integer"};
            config.seed = it->get<std::uint64_t>();
        }
        config.deviceUtcMilliseconds = 1798761600000; // 2027-01-01T00:00:00Z
        if (auto it = scenario.find("deviceUtc"); it != scenario.end()) {
            if (!it->is_string() || !Clock::ParseIsoUtc(it->get<std::string>(), config.deviceUtcMilliseconds))
                throw ScenarioError{"\"deviceUtc\" must be an ISO 8601 UTC time such as \"2026-12-23T10:00:00Z\""};
        }
        if (auto it = scenario.find("localOffsetMinutes"); it != scenario.end()) {
            if (!it->is_number_integer() || std::abs(it->get<std::int64_t>()) > 24 * 60)
                throw ScenarioError{"\"localOffsetMinutes\" must be an integer between -1440 and 1440"};
            config.localOffsetMinutes = it->get<int>();
        }
        if (auto it = scenario.find("screen"); it != scenario.end()) {
            if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() || !(*it)[1].is_number_integer() ||
                (*it)[0].get<int>() < 1 || (*it)[1].get<int>() < 1 || (*it)[0].get<int>() > 16384 ||
                (*it)[1].get<int>() > 16384)
                throw ScenarioError{"\"screen\" must be [width, height] in pixels"};
            config.screenWidth = (*it)[0].get<int>();
            config.screenHeight = (*it)[1].get<int>();
        }
        if (auto it = scenario.find("prefs"); it != scenario.end()) config.prefs = OpenPrefs(*it, base, temp);

        RegisterGameTypes();
        auto made = CreateHeadlessWorld(std::move(config));
        if (!made) throw ScenarioError{made.Message()};
        HeadlessWorld hw = std::move(made).Value();
        World& world = *hw.world;

        StepRunner steps(world, *hw.input, options);
        json scene = scenario.contains("scene") ? scenario["scene"] : json(0);
        if (std::string e = steps.Load(scene); !e.empty()) throw ScenarioError{e};

        if (auto it = scenario.find("steps"); it != scenario.end()) {
            if (!it->is_array()) throw ScenarioError{"\"steps\" must be an array"};
            for (std::size_t i = 0; i < it->size(); ++i) {
                std::string e = steps.Run((*it)[i]);
                if (!e.empty()) throw ScenarioError{fmt::format("step {}: {}", i + 1, e)};
            }
        }

        json report = json::object();
        report["frames"] = world.Time().FrameCount();
        report["time"] = world.Time().Time();
        json sceneJson = json::object();
        sceneJson["name"] = world.ActiveScene() ? world.ActiveScene()->Name() : "";
        sceneJson["buildIndex"] = world.ActiveBuildIndex();
        report["scene"] = std::move(sceneJson);
        steps.AddToReport(report);
        report["prefs"] = PrefsJson(Prefs());
        json objects = json::object();
        if (auto it = scenario.find("report"); it != scenario.end()) {
            if (!it->is_array()) throw ScenarioError{"\"report\" must be an array of object names or paths"};
            for (const json& name : *it) {
                if (!name.is_string()) throw ScenarioError{"\"report\" entries are object names or paths"};
                SceneObject* o = FindForScenario(world, name.get<std::string>());
                objects[name.get<std::string>()] = o ? DescribeObject(*o) : json(nullptr);
            }
        }
        report["objects"] = std::move(objects);
        json log = json::array();
        for (const LogLine& line : capture.Lines())
            log.push_back(json{{"level", std::string(LogLevelName(line.level))}, {"text", line.text}});
        report["log"] = std::move(log);
        // Stored strings are bytes, not necessarily text; the report must still dump.
        return Outcome{0, "", WithValidUtf8(std::move(report))};
    } catch (const ScenarioError& e) {
        return Outcome{2, e.message, nullptr};
    }
}

} // namespace spy::sim
