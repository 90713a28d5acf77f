/*
 * Runs a JSON scenario in a headless world and returns an exit code, an error text and a JSON
 * report. RunScenarioFile reads and parses the file, then RunScenario captures the log, has Play
 * do the run and compares the report with the scenario's "expect". Play checks the settings, makes
 * the world, sets up services, screen, input and ads, loads the scene, runs the steps in order and
 * reads the report from the state they leave. Errors travel up as Results and end as exit code 2,
 * while a difference from "expect" gives 1.
 */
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

#include "app/sim/ScenarioAds.h"
#include "app/sim/ScenarioServices.h"
#include "app/sim/ScenarioSteps.h"
#include "app/sim/Utf8Json.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/headless/ScriptedInput.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/FieldJson.h"
#include "engine/content/JsonFile.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticRecord.h"
#include "engine/input/InputState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/services/Clock.h"
#include "engine/services/Preferences.h"
#include "engine/services/PreferencesStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"

#ifndef SPYGLASS_CONTENT_DIR
#define SPYGLASS_CONTENT_DIR "content"
#endif

namespace spy::sim {

using nlohmann::json;

// The environment variable wins over the built-in folder; set but empty, it counts as not set.
std::filesystem::path DefaultContentFolder()
{
    if (const char* env = std::getenv("SPYGLASS_CONTENT"); env && *env) return env;
    return SPYGLASS_CONTENT_DIR;
}

namespace {

// With base "/runs" the path "a/b.db" becomes "/runs/a/b.db", whatever the current directory is;
// an absolute path is kept as it stands.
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
        // mkdtemp replaces the X's in the buffer itself, so it needs a writable string. On failure
        // it returns null and the path stays empty, which OpenPrefs turns into an error.
        if (char* made = mkdtemp(templ.data())) m_path = made;
    }
    ~TempFolder()
    {
        std::error_code ec;
        // Skipped when no folder was made; a removal that fails ends up in ec instead of throwing
        // from the destructor.
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// An integer of the scenario in [least, most]; unsigned JSON integers beyond int64 included.
bool ReadInteger(const json& v, std::int64_t least, std::int64_t most, std::int64_t& out)
{
    if (!v.is_number_integer()) return false;
    // Has to come before the signed read, where 18446744073709551615 would turn into -1 and could
    // pass as in range. The cast needs `most` to be zero or more.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(most)) return false;
    // Written even when the value turns out to be out of range, so callers use it only after a
    // true result.
    out = v.get<std::int64_t>();
    return out >= least && out <= most;
}

// A string names a store file; an object fills a fresh store in the temporary folder. In the
// second case the store's file lives inside `temp`, so `temp` has to outlive the returned store.
Result<std::unique_ptr<PreferencesStore>> OpenPrefs(const json& spec, const std::filesystem::path& base,
                                                    TempFolder& temp)
{
    if (spec.is_string()) return PreferencesStore::Open(Resolve(base, spec.get<std::string>()));
    if (!spec.is_object()) return MakeError("\"prefs\" must be an object of initial values or a store file path");
    // Tested only here, so a missing temporary folder does not stop a scenario that needs none.
    if (temp.Path().empty()) return MakeError("cannot create a temporary folder for the preferences store");
    auto opened = PreferencesStore::Open(temp.Path() / "preferences.db");
    if (!opened) return opened.GetError();
    auto store = std::move(opened).Value();
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        const json& v = it.value();
        // The JSON type decides the stored type: 3 is kept as an integer and 3.0 as a float.
        // Integers have to be tested apart from floats, since is_number() is true for both.
        if (v.is_number_integer()) {
            std::int64_t i = 0;
            if (!ReadInteger(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), i))
                return MakeError(fmt::format("prefs \"{}\": integer out of the 32-bit range", it.key()));
            store->SetInt(it.key(), static_cast<std::int32_t>(i));
        } else if (v.is_number_float()) {
            double d = v.get<double>();
            // Checked while still a double, because 1e39 does not fit the cast below. The negated
            // form refuses NaN too, for which every such comparison is false.
            if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
                return MakeError(fmt::format("prefs \"{}\": number out of the 32-bit float range", it.key()));
            store->SetFloat(it.key(), static_cast<float>(d));
        } else if (v.is_string()) {
            store->SetString(it.key(), v.get<std::string>());
        } else {
            return MakeError(fmt::format("prefs \"{}\": values are integers, numbers or strings", it.key()));
        }
    }
    if (auto saved = store->Save(); !saved) return saved.GetError();
    return store;
}

} // namespace

json PreferencesJson(PreferencesStore& store)
{
    json out = json::object();
    for (const auto& e : store.Entries()) {
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // Decided at compile time for each type the entry can hold. Floats go through
                // FloatJson as the report's other floats do; the rest convert directly.
                if constexpr (std::is_same_v<V, float>)
                    out[e.key] = FloatJson(v);
                else
                    out[e.key] = v;
            },
            e.value);
    }
    return out;
}

// Gives each line the two keys that CheckShapes demands of an expected log line, so a reported log
// can serve as an "expect".
json LogJson(const std::vector<LogLine>& lines)
{
    json log = json::array();
    for (const LogLine& line : lines)
        log.push_back(json{{"level", std::string(LogLevelName(line.level))}, {"text", line.text}});
    return log;
}

namespace {

json Vec3Json(Vec3 v) { return json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)}); }

/// The app-run static records as the run leaves them: per record's type name, its fields.
json StaticsJson()
{
    json out = json::object();
    // Keyed by type name alone: if two records shared a name, the later one would replace the
    // earlier.
    for (const TypeInfo* record : StaticRecords::All()) out[std::string(record->name)] = EncodeFields(*record, nullptr);
    return out;
}

/// The display as the run left it: the resolution the game asked for (null when it asked for
/// none), the full-screen flag, the resolution scaling factor and the target frame rate (-1 when
/// none was set), with the display's native size and the screen's size beside them.
json DisplayJson(World& world)
{
    const Screen& screen = Screen::Current();
    json display = json::object();
    display["requestedResolution"] =
        screen.HasRequest() ? json::array({screen.RequestedWidth(), screen.RequestedHeight()}) : json(nullptr);
    display["fullScreen"] = screen.FullScreen();
    display["resolutionScale"] = FloatJson(screen.ResolutionScalingFixedDpiFactor());
    display["targetFrameRate"] = world.Time().TargetFrameRate();
    display["nativeResolution"] = json::array({screen.NativeWidth(), screen.NativeHeight()});
    display["screen"] = json::array({screen.Width(), screen.Height()});
    return display;
}

} // namespace

// A name with a slash is looked up as a path and nothing else. A plain name is tried with
// FindObject first and then searched for by hand, the active scene before the persistent one.
// Returns null when nothing matches; the object stays the world's.
SceneObject* FindForScenario(World& world, const std::string& nameOrPath)
{
    if (nameOrPath.find('/') != std::string::npos) return world.FindPath(nameOrPath);
    if (SceneObject* o = world.FindObject(nameOrPath)) return o;
    // Inactive objects can be described and called too.
    std::function<SceneObject*(SceneObject&)> visit = [&](SceneObject& o) -> SceneObject* {
        // Depth first, parent before children, so among equal names the first in that order wins.
        // An object being destroyed is passed over, but its children are still searched.
        if (o.Name() == nameOrPath && !o.IsDestroying()) return &o;
        for (std::size_t i = 0; i < o.ChildCount(); ++i)
            if (SceneObject* f = visit(*o.Child(i))) return f;
        return nullptr;
    };
    // There may be no active scene, hence the null check below; the persistent scene is a
    // reference and is there in any case.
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
    // The two flags differ when a parent is off: the object's own flag can be true while the one
    // for the hierarchy is false.
    d["active"] = o.IsActiveSelf();
    d["activeInHierarchy"] = o.IsActiveInHierarchy();
    d["position"] = Vec3Json(o.Position());
    d["localScale"] = Vec3Json(o.LocalScale());
    json components = json::object();
    for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
        Component* c = o.ComponentAt(i);
        std::string type(c->GetType().name);
        json fields = EncodeObjectFields(*c);
        // Set after the encoding, so it replaces a field of the same name.
        fields["enabled"] = c->IsEnabled();
        // A renderer's own copy (made by a blink or a tint) is what it draws; show its values.
        if (auto* renderer = dynamic_cast<Renderer*>(c); renderer && renderer->HasOwnMaterial())
            fields["ownMaterial"] = EncodeObjectFields(*renderer->DrawMaterial());
        // The first label with a text also shows it at the top level. This has to stay ahead of
        // the next line, which may move `fields` away.
        if (type == "TextLabel" && !d.contains("text") && fields.contains("text")) d["text"] = fields["text"];
        // One entry per type: with two components of the same type, only the first is reported.
        if (!components.contains(type)) components[type] = std::move(fields);
    }
    d["components"] = std::move(components);
    // Where a UI element shows: its rectangle's corners on the screen, so layouts can be checked
    // for overlaps at any screen size.
    if (const UIRect* rect = o.GetComponent<UIRect>(); rect && o.IsActiveInHierarchy()) {
        // A rectangle without a canvas has no place on the screen, so it gets no "screenRect".
        if (const Canvas* canvas = rect->GetCanvas()) {
            const UIRect::Rect local = rect->LocalRect();
            // Starts inside out, so the first corner sets both bounds. lowest() is needed for hi,
            // as min() is a small positive number and would hide negative coordinates.
            Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
            // Two opposite corners are not enough once the element is turned. A 10 by 10 square
            // turned 45 degrees about its local.min puts those two at x = 0, while the other two
            // reach about -7.07 and 7.07.
            for (Vec2 corner : {local.min, local.max, Vec2(local.min.x, local.max.y), Vec2(local.max.x, local.min.y)}) {
                Vec2 p = UIWorldToScreenPoint(canvas->EventCamera(), o.TransformPoint(Vec3(corner, 0.0f)));
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            // The order is lowest x, lowest y, highest x, highest y.
            d["screenRect"] = json::array({FloatJson(lo.x), FloatJson(lo.y), FloatJson(hi.x), FloatJson(hi.y)});
        }
    }
    return d;
}

Outcome RunScenarioFile(const std::filesystem::path& file, const Options& options)
{
    // A folder opens as a stream on Linux and reads as nothing: name what it is instead.
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return Outcome{2, fmt::format("{} is a folder, not a scenario file", file.string()), nullptr};
    std::ifstream in(file, std::ios::binary);
    if (!in) return Outcome{2, fmt::format("{}: cannot open the scenario file", file.string()), nullptr};
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = ParseJsonText(text.str(), file.string());
    if (!parsed) return Outcome{2, parsed.Message(), nullptr};
    const json& scenario = parsed.Value();
    // The file's own folder becomes the base for the relative paths the scenario holds.
    Outcome out = RunScenario(scenario, file.parent_path(), options);
    // Parse errors above were already given the file's name; errors from the run get it here. A
    // run that differs from "expect" keeps its report beside the error.
    if (out.exitCode != 0) out.error = fmt::format("{}: {}", file.string(), out.error);
    return out;
}

namespace {

/// The keys read only after the run (or while it runs) are checked before its first frame, so
/// a scenario of the wrong shape is refused whole instead of failing, or worse, at its end.
Result<void> CheckShapes(const json& scenario)
{
    // Checks only that this is a list. What a step holds is judged when it runs, so a bad third
    // step is found after the first two have played.
    if (auto it = scenario.find("steps"); it != scenario.end() && !it->is_array())
        return MakeError("\"steps\" must be an array");
    if (auto it = scenario.find("report"); it != scenario.end()) {
        if (!it->is_array()) return MakeError("\"report\" must be an array of object names or paths");
        for (const json& name : *it)
            if (!name.is_string()) return MakeError("\"report\" entries are object names or paths");
    }
    auto it = scenario.find("expect");
    if (it == scenario.end()) return {};
    if (!it->is_object()) return MakeError("\"expect\" must be an object with \"prefs\" and \"log\"");
    // Both keys are optional, and one that is left out is not compared.
    for (auto e = it->begin(); e != it->end(); ++e)
        if (e.key() != "prefs" && e.key() != "log")
            return MakeError(fmt::format("unknown \"expect\" key \"{}\"", e.key()));
    if (auto prefs = it->find("prefs"); prefs != it->end()) {
        if (!prefs->is_object()) return MakeError("\"expect\" \"prefs\" must be an object of stored values");
        for (auto p = prefs->begin(); p != prefs->end(); ++p)
            if (!p->is_number() && !p->is_string())
                return MakeError(fmt::format(
                    "\"expect\" \"prefs\" \"{}\": stored values are integers, numbers or strings", p.key()));
    }
    if (auto log = it->find("log"); log != it->end()) {
        if (!log->is_array()) return MakeError("\"expect\" \"log\" must be an array of log lines");
        for (std::size_t i = 0; i < log->size(); ++i) {
            const json& line = (*log)[i];
            // Two entries plus both names means exactly these keys. The contains() tests have to
            // come first, because reading a missing key of a const json is undefined.
            const bool ok = line.is_object() && line.size() == 2 && line.contains("level") && line.contains("text") &&
                            line["text"].is_string() && line["level"].is_string() &&
                            (line["level"] == "info" || line["level"] == "warning" || line["level"] == "error");
            if (!ok)
                return MakeError(fmt::format("\"expect\" \"log\" line {} must be {{\"level\": \"info\", \"warning\" or "
                                             "\"error\", \"text\": TEXT}}",
                                             i + 1));
        }
    }
    return {};
}

/// The run's settings from the scenario's keys; the error names the key.
Result<HeadlessConfig> ReadConfig(const json& scenario, const std::filesystem::path& base, TempFolder& temp)
{
    // A key not listed here is refused, so a misspelt one is not silently ignored. Keys that Play
    // reads later, such as "nativeScreen" and "ads", have to be listed too.
    static const std::set<std::string> kKeys{
        "content", "scene",  "dt",    "seed", "prefs", "deviceUtc",    "localOffsetMinutes", "screen",
        "steps",   "report", "cloud", "http", "ads",   "nativeScreen", "mouseDriven",        "expect"};
    // find() on a json that is no object just finds nothing, so without this test an array or a
    // number would run as a scenario of defaults.
    if (!scenario.is_object()) return MakeError("a scenario is a JSON object");
    for (auto it = scenario.begin(); it != scenario.end(); ++it)
        if (!kKeys.count(it.key())) return MakeError(fmt::format("unknown scenario key \"{}\"", it.key()));
    if (auto shapes = CheckShapes(scenario); !shapes) return shapes.GetError();

    HeadlessConfig config;
    config.content = DefaultContentFolder();
    if (auto it = scenario.find("content"); it != scenario.end()) {
        if (!it->is_string()) return MakeError("\"content\" must be a folder path");
        config.content = Resolve(base, it->get<std::string>());
    }
    if (auto it = scenario.find("dt"); it != scenario.end()) {
        // The range is tested in double precision, before the value is narrowed to a float.
        if (!it->is_number() || !(it->get<double>() >= kMinStep && it->get<double>() <= kMaxStep))
            return MakeError(fmt::format("\"dt\" must be a number of seconds from {} to {}", kMinStep, kMaxStep));
        config.fixedStep = static_cast<float>(it->get<double>());
    }
    if (auto it = scenario.find("seed"); it != scenario.end()) {
        // Parsed non-negative integers are unsigned, which allows the full 64 bits. A json built
        // in code may hold 5 as a signed integer, so signed values pass too unless they are
        // negative.
        if (!it->is_number_integer() || (!it->is_number_unsigned() && it->get<std::int64_t>() < 0))
            return MakeError("\"seed\" must be a non-negative integer");
        config.seed = it->get<std::uint64_t>();
    }
    // A fixed start time where the scenario names none, so such a run does not depend on the
    // machine's clock.
    config.deviceUtcMilliseconds = 1798761600000; // 2027-01-01T00:00:00Z
    if (auto it = scenario.find("deviceUtc"); it != scenario.end()) {
        if (!it->is_string() || !Clock::ParseIsoUtc(it->get<std::string>(), config.deviceUtcMilliseconds))
            return MakeError("\"deviceUtc\" must be an ISO 8601 UTC time such as \"2026-12-23T10:00:00Z\"");
    }
    if (auto it = scenario.find("localOffsetMinutes"); it != scenario.end()) {
        std::int64_t minutes = 0;
        // A day either way, with both ends allowed.
        if (!ReadInteger(*it, -24 * 60, 24 * 60, minutes))
            return MakeError("\"localOffsetMinutes\" must be an integer between -1440 and 1440");
        config.localOffsetMinutes = static_cast<int>(minutes);
    }
    if (auto it = scenario.find("screen"); it != scenario.end()) {
        std::int64_t w = 0, h = 0;
        if (!it->is_array() || it->size() != 2 || !ReadInteger((*it)[0], 1, kMaxScreen, w) ||
            !ReadInteger((*it)[1], 1, kMaxScreen, h))
            return MakeError(
                fmt::format("\"screen\" must be [width, height] in pixels, each from 1 to {}", kMaxScreen));
        config.screenWidth = static_cast<int>(w);
        config.screenHeight = static_cast<int>(h);
    }
    if (auto it = scenario.find("prefs"); it != scenario.end()) {
        // Comes after the other keys read here, so a mistake in one of those ends the run before a
        // store is opened.
        auto prefs = OpenPrefs(*it, base, temp);
        if (!prefs) return prefs.GetError();
        config.prefs = std::move(prefs).Value();
    }
    return config;
}

/// Plays the scenario's steps and writes the report.
Result<json> Play(const json& scenario, const std::filesystem::path& base, const Options& options,
                  const LogCapture& capture)
{
    // Declared before the world so that it is destroyed after it: the preferences store may have
    // its file in this folder.
    TempFolder temp;
    auto config = ReadConfig(scenario, base, temp);
    if (!config) return config.GetError();
    auto made = CreateHeadlessWorld(std::move(config).Value());
    if (!made) return made.GetError();
    HeadlessWorld hw = std::move(made).Value();
    World& world = *hw.world;
    // From here to steps.Load, services, native size, mouse flag and ads are set up, so that the
    // start scene already finds them when it loads.
    if (auto configured = ConfigureScenarioServices(scenario, world, base); !configured) return configured.GetError();
    if (auto it = scenario.find("nativeScreen"); it != scenario.end()) {
        std::int64_t w = 0, h = 0;
        if (!it->is_array() || it->size() != 2 || !ReadInteger((*it)[0], 1, kMaxScreen, w) ||
            !ReadInteger((*it)[1], 1, kMaxScreen, h))
            return MakeError(
                fmt::format("\"nativeScreen\" must be [width, height] in pixels, each from 1 to {}", kMaxScreen));
        // Goes to the current Screen and not through the config, which is why this key is checked
        // after the world is made, unlike "screen".
        Screen::Current().SetNativeResolution(static_cast<int>(w), static_cast<int>(h));
    }
    if (auto it = scenario.find("mouseDriven"); it != scenario.end()) {
        if (!it->is_boolean()) return MakeError("\"mouseDriven\" must be true or false");
        InputState::Current().SetMouseDriven(it->get<bool>());
    }

    if (auto it = scenario.find("ads"); it != scenario.end())
        if (auto steered = SteerAds(*it, world); !steered) return steered.GetError();
    StepRunner steps(world, *hw.input, options);
    // Without a "scene" key the scene with build index 0 is loaded. The contains() test guards the
    // const lookup.
    if (auto loaded = steps.Load(scenario.contains("scene") ? scenario["scene"] : json(0)); !loaded)
        return loaded.GetError();
    if (auto it = scenario.find("steps"); it != scenario.end()) {
        // Stops at the first step that fails, and no report is made. Steps are counted from one in
        // the message: i = 2 is reported as "step 3".
        for (std::size_t i = 0; i < it->size(); ++i)
            if (auto ran = steps.Run((*it)[i]); !ran)
                return MakeError(fmt::format("step {}: {}", i + 1, ran.Message()));
    }

    // Everything below reads the live world, so the report has to be finished before this function
    // returns and the world goes.
    json report = json::object();
    report["frames"] = world.Time().FrameCount();
    report["time"] = world.Time().Time();
    json sceneJson = json::object();
    sceneJson["name"] = world.ActiveScene() ? world.ActiveScene()->Name() : "";
    sceneJson["buildIndex"] = world.ActiveBuildIndex();
    report["scene"] = std::move(sceneJson);
    report["display"] = DisplayJson(world);
    steps.AddToReport(report);
    report["ads"] = AdsReport(world);
    // Read through the global accessor, because the config gave its store away when the world was
    // made.
    report["prefs"] = PreferencesJson(Prefs());
    report["statics"] = StaticsJson();
    json objects = json::object();
    if (auto it = scenario.find("report"); it != scenario.end()) {
        for (const json& name : *it) {
            // A name that finds nothing is reported as null and is no error, so a scenario can
            // show that an object is gone. The key is the name as the scenario wrote it.
            SceneObject* o = FindForScenario(world, name.get<std::string>());
            objects[name.get<std::string>()] = o ? DescribeObject(*o) : json(nullptr);
        }
    }
    report["objects"] = std::move(objects);
    // Taken last, so lines logged while the report was being put together are in it.
    report["log"] = LogJson(capture.Lines());
    return report;
}

} // namespace

namespace {

/// What first differs between a report and the scenario's `expect`, or empty.
std::string ExpectMismatch(const json& expect, const json& report)
{
    // Numbers compare by value here, so an expected 1 matches a reported 1.0.
    if (auto prefs = expect.find("prefs"); prefs != expect.end() && *prefs != report["prefs"]) {
        for (auto it = prefs->begin(); it != prefs->end(); ++it)
            if (!report["prefs"].contains(it.key()) || report["prefs"][it.key()] != it.value())
                return fmt::format("prefs \"{}\" is {}, expected {}", it.key(),
                                   report["prefs"].contains(it.key()) ? report["prefs"][it.key()].dump() : "missing",
                                   it.value().dump());
        // Reached when every expected value matched, so the difference must be an extra key.
        // Expecting {"a": 1} and getting {"a": 1, "b": 2} gives: prefs "b" is 2, expected none.
        for (auto it = report["prefs"].begin(); it != report["prefs"].end(); ++it)
            if (!prefs->contains(it.key()))
                return fmt::format("prefs \"{}\" is {}, expected none", it.key(), it.value().dump());
    }
    if (auto log = expect.find("log"); log != expect.end() && *log != report["log"]) {
        const json& got = report["log"];
        std::size_t i = 0;
        while (i < log->size() && i < got.size() && (*log)[i] == got[i]) ++i;
        return fmt::format("log line {} is {}, expected {}", i + 1, i < got.size() ? got[i].dump() : "missing",
                           i < log->size() ? (*log)[i].dump() : "none");
    }
    return "";
}

} // namespace

Outcome RunScenario(const json& scenario, const std::filesystem::path& base, const Options& options)
{
    // Has to exist before Play starts, so that messages from the setup are captured as well.
    LogCapture capture;
    Log::SetEcho(false);
    // Its destructor turns the echo on again on every way out, including the early return for a
    // failed run.
    struct EchoBack {
        ~EchoBack() { Log::SetEcho(true); }
    } echoBack;
    auto report = Play(scenario, base, options, capture);
    if (!report) return Outcome{2, report.Message(), nullptr};
    // Stored strings are bytes, not necessarily text; the report must still dump.
    Outcome out{0, "", WithValidUtf8(std::move(report).Value())};
    // Compared after the UTF-8 repair above. A recorded session's "expect" went through the same
    // repair, so stored bytes that are not text still match.
    if (auto expect = scenario.find("expect"); expect != scenario.end())
        if (std::string mismatch = ExpectMismatch(*expect, out.report); !mismatch.empty())
            out = Outcome{1, "the run differs from the scenario's \"expect\": " + mismatch, std::move(out.report)};
    return out;
}

} // namespace spy::sim
