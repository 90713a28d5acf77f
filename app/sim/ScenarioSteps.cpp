/*
 * Plays a scripted scenario against a headless world: Run reads the single key of a step and hands
 * its value to the matching handler. Handlers for pointer, touch, wheel and key steps check their
 * JSON, build InputFrame values and pass them to RunInput, which queues one and steps the world
 * once. Frames is the shared stepping loop, and AfterFrame follows each world step to surface
 * failed scene loads and feed the heat map. Errors travel back as Result values and end the step
 * where they occur, so frames already run stay run. Finger positions, the renderer, screenshot
 * paths and object descriptions outlive a step, and AddToReport writes out the collected results.
 */
#include "app/sim/ScenarioSteps.h"

#include "app/sim/ScenarioServices.h"

#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "app/heatmap/TapHeatmap.h"
#include "app/record/RecordedFrame.h"
#include "app/sim/ScenarioAds.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backends/headless/ScriptedInput.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/FieldJson.h"
#include "engine/content/OperationCall.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Screen.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/UIEventSystem.h"

namespace spy::sim {

using nlohmann::json;

namespace {

// Accepts exactly two numbers and writes `out` only on success, so a caller's point is untouched
// by a bad value.
bool ReadPoint(const json& v, Vec2& out)
{
    // The array and size tests come first because v[0] and v[1] on a const json need an array that
    // has those elements.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    double x = v[0].get<double>(), y = v[1].get<double>();
    // Pixels far beyond any screen are a mistake, and keep the float conversion defined.
    constexpr double kLimit = 1e6;
    // Written as a negated "within limits" so that NaN, which fails both comparisons, is rejected
    // as well.
    if (!(std::abs(x) <= kLimit && std::abs(y) <= kLimit)) return false;
    out = Vec2(static_cast<float>(x), static_cast<float>(y));
    return true;
}

/// A whole number of frames in 0..kMaxStepFrames (at least `least`).
bool ReadFrameCount(const json& v, long least, long& out)
{
    // A float such as 10.0 is refused here; is_number_integer is true for both signed and unsigned
    // JSON integers.
    if (!v.is_number_integer()) return false;
    // The library stores parsed non-negative integers as unsigned, and a value above the signed
    // 64-bit range would turn negative if read as int64, so each kind is compared in its own type.
    if (v.is_number_unsigned() ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxStepFrames)
                               : (v.get<std::int64_t>() < least || v.get<std::int64_t>() > kMaxStepFrames))
        return false;
    // The unsigned branch above has not looked at `least`. With least = 1, a parsed 0 passes the
    // upper limit and is turned down by the final comparison.
    out = static_cast<long>(v.get<std::int64_t>());
    return out >= least;
}

// The three flags are edges and state of button 0: a press is (true, true, false), a frame with
// the button kept down (false, true, false), a release (false, false, true), and a plain hover has
// all three false.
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

// The finger has id 0, so successive frames of a drag describe the same touch. The caller supplies
// the delta, since nothing here remembers the previous position.
InputFrame TouchFrame(Vec2 position, Vec2 delta, TouchPhase phase)
{
    InputFrame f;
    f.mousePresent = false;
    f.AddTouch(Touch{0, phase, position, delta});
    return f;
}

Error StepError(std::string message) { return MakeError(std::move(message)); }

} // namespace

// Keeps references to the world and the input, which must outlive the runner, but its own copy of
// the options.
StepRunner::StepRunner(World& world, ScriptedInput& input, const Options& options)
    : m_world(world), m_input(input), m_options(options)
{}

Result<void> StepRunner::Load(const json& scene)
{
    if (scene.is_string()) return m_world.LoadSceneNow(scene.get<std::string>());
    if (scene.is_number_integer()) {
        // The range is checked in 64 bits before the value is narrowed to int below, so a huge
        // index gives this error and cannot wrap round to a valid one.
        if (scene.get<std::int64_t>() < 0 || scene.get<std::int64_t>() >= m_world.SceneCount())
            return StepError(fmt::format("no scene with build index {}", scene.dump()));
        return m_world.LoadSceneNow(scene.get<int>());
    }
    return StepError("a scene is a name or a build index");
}

// Makes the renderer on the first request and returns the same one afterwards. The runner keeps
// ownership; callers get a bare pointer. A failed attempt stores nothing, so a later request tries
// again.
Result<FrameCapture*> StepRunner::Capture()
{
    if (!m_capture) {
        if (!m_options.makeCapture) return StepError("screenshots are not available in this build");
        auto made = m_options.makeCapture(m_world);
        if (!made) return made.GetError();
        m_capture = std::move(made).Value();
    }
    return m_capture.get();
}

Result<void> StepRunner::AfterFrame()
{
    // A load that failed during the frame ends the step here, before the heat map looks at the
    // world.
    if (auto e = m_world.TakeLoadError()) return *e;
    if (!m_options.heatmap) return {};
    Error failed;
    bool ok = true;
    // The heat map asks for a renderer through this callback, so none is made on frames where it
    // does not ask. The callback can only return a pointer, so the reason for a failure is kept in
    // `failed` and reported after the call.
    auto capture = [&]() -> FrameCapture* {
        auto made = Capture();
        if (made) return made.Value();
        failed = made.GetError();
        ok = false;
        return nullptr;
    };
    // The heat map's own error takes precedence over one from making the renderer.
    if (auto noted = m_options.heatmap->AfterFrame(m_world, capture); !noted) return noted;
    if (!ok) return failed;
    return {};
}

// A count of 0 succeeds without stepping. The first frame whose follow-up fails stops the loop.
Result<void> StepRunner::Frames(long count)
{
    for (long i = 0; i < count; ++i) {
        m_world.Step();
        if (auto after = AfterFrame(); !after) return after;
    }
    return {};
}

Result<void> StepRunner::Seconds(const json& value)
{
    // The comparison is negated so that NaN fails it too.
    if (!value.is_number() || !(value.get<double>() >= 0.0))
        return StepError("\"seconds\" takes a non-negative number");
    // A part of a frame counts as a whole one: 0.51 s at 1/60 s per frame is about 30.6, which
    // becomes 31 frames.
    double frames = value.get<double>() / static_cast<double>(m_world.Time().FixedStep());
    // A hair of tolerance so 0.5 s at 1/60 s per frame is 30 frames, not 31.
    frames = std::ceil(frames - 1e-6);
    // Checked while still a double, because converting a value too large for long would be
    // undefined.
    if (!(frames <= static_cast<double>(kMaxStepFrames)))
        return StepError(fmt::format("\"seconds\" runs at most {} frames in one step", kMaxStepFrames));
    return Frames(static_cast<long>(std::max(frames, 0.0)));
}

// Resolves the target and arguments completely before invoking, so a bad spec returns an error
// with nothing called. It steps no frame itself; a scenario that wants the world to advance adds a
// frames step.
Result<void> StepRunner::Call(const json& spec)
{
    CallScope scope;
    scope.noun = "call";
    scope.findObject = [this](std::string_view path) { return FindForScenario(m_world, std::string(path)); };
    scope.library = ContentLibrary::Current();
    scope.assetTargets = true;
    scope.twoArguments = true;
    scope.instanceTargets = true;
    auto call = ResolveOperationCall(spec, scope);
    if (!call) return call.GetError();
    call.Value().Invoke();
    return {};
}

// Pairs one queued input frame with one world step, which keeps the queue and the frames in line.
// Gestures are built by calling this once per frame.
Result<void> StepRunner::RunInput(const InputFrame& frame)
{
    m_input.Push(frame);
    return Frames(1);
}

Result<void> StepRunner::Tap(const json& spec)
{
    // Exactly one key is allowed, so a tap cannot name both an object and a screen point.
    if (!spec.is_object() || spec.size() != 1)
        return StepError("\"tap\" takes {\"object\": NAME} or {\"screen\": [x, y]}");
    Vec2 point;
    if (auto it = spec.find("screen"); it != spec.end()) {
        if (!ReadPoint(*it, point)) return StepError("\"tap\" \"screen\" takes [x, y] in pixels");
    } else if (auto obj = spec.find("object"); obj != spec.end() && obj->is_string()) {
        std::string name = obj->get<std::string>();
        SceneObject* target = FindForScenario(m_world, name);
        if (!target) return StepError(fmt::format("tap: no object \"{}\"", name));
        Camera* camera = Camera::Main();
        if (!camera) return StepError(fmt::format("tap: no main camera to see \"{}\" through", name));
        // The object is aimed at by its position, projected through the main camera. The point is
        // worked out once, before the press, and the release uses it again even if the object
        // moves in between.
        Vec3 screen = camera->WorldToScreenPoint(target->Position());
        const Screen& size = Screen::Current();
        // A depth of zero or less is not in front of the camera. The negated tests also catch NaN
        // coordinates, and points exactly on the screen edges still count as in view.
        if (!(screen.z > 0.0f) || !(screen.x >= 0.0f) || !(screen.y >= 0.0f) ||
            screen.x > static_cast<float>(size.Width()) || screen.y > static_cast<float>(size.Height()))
            return StepError(
                fmt::format("tap: object \"{}\" is not in view (screen point {:.1f}, {:.1f}, depth {:.2f})", name,
                            screen.x, screen.y, screen.z));
        point = Vec2(screen);
    } else {
        return StepError("\"tap\" takes {\"object\": NAME} or {\"screen\": [x, y]}");
    }
    // Press and release are separate frames, so the game sees the button go down in one and up in
    // the next. If the press frame fails, the release is not sent.
    if (auto e = RunInput(MouseFrame(point, true, true, false)); !e) return e;
    return RunInput(MouseFrame(point, false, false, true));
}

// Runs N + 2 frames: a press at `from`, N moves and a release at `to`. From [0, 0] to [100, 0]
// with 4 frames, the moves land on x = 25, 50, 75 and 100, and the release repeats 100.
Result<void> StepRunner::Drag(const json& spec)
{
    Vec2 from, to;
    // The contains tests must come before the lookups: operator[] on a const json requires the key
    // to exist.
    if (!spec.is_object() || !spec.contains("from") || !spec.contains("to") || !ReadPoint(spec["from"], from) ||
        !ReadPoint(spec["to"], to))
        return StepError("\"drag\" takes {\"from\": [x, y], \"to\": [x, y], \"frames\": N}");
    // Unknown keys are refused before any input is sent, so a misspelled "frames" does not quietly
    // run with the default of 10.
    for (auto it = spec.begin(); it != spec.end(); ++it)
        if (it.key() != "from" && it.key() != "to" && it.key() != "frames" && it.key() != "touch")
            return StepError(fmt::format("unknown \"drag\" key \"{}\"", it.key()));
    long steps = 10;
    if (auto it = spec.find("frames"); it != spec.end() && !ReadFrameCount(*it, 1, steps))
        return StepError(fmt::format("\"drag\" \"frames\" takes an integer from 1 to {}", kMaxStepFrames));
    bool touch = false;
    if (auto it = spec.find("touch"); it != spec.end()) {
        if (!it->is_boolean()) return StepError("\"drag\" \"touch\" takes true or false");
        touch = it->get<bool>();
    }
    auto e = RunInput(touch ? TouchFrame(from, Vec2(0.0f), TouchPhase::Began) : MouseFrame(from, true, true, false));
    Vec2 last = from;
    // The loop condition includes `e`, so a failed frame, the press included, stops the gesture
    // before the next one.
    for (long i = 1; i <= steps && e; ++i) {
        // Computed from the start point and the step number instead of adding up increments, so
        // rounding does not build up along the path.
        Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
        // A touch carries its movement since the previous frame, hence `last`; the mouse frames
        // carry a position alone.
        e = RunInput(touch ? TouchFrame(p, p - last, TouchPhase::Moved) : MouseFrame(p, false, true, false));
        last = p;
    }
    if (!e) return e;
    return RunInput(touch ? TouchFrame(to, Vec2(0.0f), TouchPhase::Ended) : MouseFrame(to, false, false, true));
}

// Hovers the mouse with no button down. The array form jumps there in one frame; the object form
// spreads the way over "frames", which defaults to 1.
Result<void> StepRunner::Move(const json& spec)
{
    Vec2 to;
    long steps = 1;
    if (spec.is_array()) {
        if (!ReadPoint(spec, to)) return StepError("\"move\" takes [x, y] or {\"to\": [x, y], \"frames\": N}");
    } else {
        if (!spec.is_object() || !spec.contains("to") || !ReadPoint(spec["to"], to))
            return StepError("\"move\" takes [x, y] or {\"to\": [x, y], \"frames\": N}");
        for (auto it = spec.begin(); it != spec.end(); ++it)
            if (it.key() != "to" && it.key() != "frames")
                return StepError(fmt::format("unknown \"move\" key \"{}\"", it.key()));
        if (auto it = spec.find("frames"); it != spec.end() && !ReadFrameCount(*it, 1, steps))
            return StepError(fmt::format("\"move\" \"frames\" takes an integer from 1 to {}", kMaxStepFrames));
    }
    // Taken before the first frame is queued, so the whole path is measured from one fixed start.
    // From x = 0 to 90 in 3 frames the pointer visits 30, 60 and 90.
    const Vec2 from = m_input.RestPosition();
    for (long i = 1; i <= steps; ++i) {
        Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
        if (auto e = RunInput(MouseFrame(p, false, false, false)); !e) return e;
    }
    return {};
}

// Plays one world frame per inner list, and an empty inner list is a frame without fingers. Lists
// are checked as they are reached, so a mistake in the third frame is reported after the first two
// have run.
Result<void> StepRunner::Touches(const json& frames)
{
    static const std::pair<const char*, TouchPhase> kPhases[] = {{"began", TouchPhase::Began},
                                                                 {"moved", TouchPhase::Moved},
                                                                 {"stationary", TouchPhase::Stationary},
                                                                 {"ended", TouchPhase::Ended},
                                                                 {"cancelled", TouchPhase::Cancelled}};
    if (!frames.is_array()) return StepError("\"touches\" takes a list of frames, each a list of touches");
    if (frames.size() > static_cast<std::size_t>(kMaxStepFrames))
        return StepError(fmt::format("\"touches\" runs at most {} frames in one step", kMaxStepFrames));
    for (const json& list : frames) {
        if (!list.is_array()) return StepError("\"touches\": each frame is a list of touches");
        InputFrame frame;
        frame.mousePresent = false;
        for (const json& t : list) {
            Touch touch;
            // Order matters: presence and type are tested before the id is read as a number, and
            // its range before it is narrowed to int below.
            if (!t.is_object() || !t.contains("id") || !t["id"].is_number_integer() || !t.contains("phase") ||
                !t["phase"].is_string() || !t.contains("position") || !ReadPoint(t["position"], touch.position) ||
                t["id"].get<std::int64_t>() < 0 || t["id"].get<std::int64_t>() > 1000)
                return StepError("a touch is {\"id\": 0, \"phase\": \"began\", \"position\": [x, y]} (ids 0 to 1000)");
            touch.id = t["id"].get<int>();
            std::string phase = t["phase"].get<std::string>();
            bool known = false;
            for (auto [name, value] : kPhases)
                if (phase == name) touch.phase = value, known = true;
            if (!known) return StepError(fmt::format("unknown touch phase \"{}\"", phase));
            // The map belongs to the runner, so a finger left down at the end of one touches step
            // can go on in the next with the right movement.
            auto last = m_touchPositions.find(touch.id);
            // A finger that begins, or that has no stored position, has not moved. One that began
            // at [10, 10] and is next at [14, 10] gets a delta of (4, 0).
            touch.deltaPosition = touch.phase == TouchPhase::Began || last == m_touchPositions.end()
                                      ? Vec2(0.0f)
                                      : touch.position - last->second;
            // Forgetting a lifted finger lets its id be reused without measuring from the old
            // position. This comes after the delta is taken, so the lifting frame still reports
            // its last movement.
            if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled)
                m_touchPositions.erase(touch.id);
            else
                m_touchPositions[touch.id] = touch.position;
            // Tested before adding, so the frame's touch count does not go past its limit.
            if (frame.touchCount == InputFrame::kMaxTouches) return StepError("at most 10 touches per frame");
            frame.AddTouch(touch);
        }
        if (auto e = RunInput(frame); !e) return e;
    }
    return {};
}

Result<void> StepRunner::Wheel(const json& value)
{
    if (!value.is_number() || !(std::abs(value.get<double>()) <= 1e6))
        return StepError("\"wheel\" takes a number (the \"Mouse ScrollWheel\" axis)");
    InputFrame frame;
    frame.mousePresent = true;
    // The pointer stays where it rests, so turning the wheel does not also move the mouse.
    frame.mousePosition = m_input.RestPosition();
    // The scenario gives the axis value, while the input frame counts notches; dividing by the
    // scroll per notch converts between them.
    frame.wheelNotches = value.get<float>() / InputState::kScrollPerNotch;
    return RunInput(frame);
}

Result<void> StepRunner::Key(const json& name)
{
    // A value that is not a string compares unequal as well, so it gets the same error.
    if (name != "Escape") return StepError("\"key\" takes \"Escape\" (the back key)");
    InputFrame frame;
    frame.mousePresent = true;
    frame.mousePosition = m_input.RestPosition();
    frame.backPressed = true;
    return RunInput(frame);
}

// Clicks the object through the UI event system without a pointer position, so unlike a tap it
// needs no camera and no place on the screen. The frame afterwards lets the world advance once.
Result<void> StepRunner::Click(const json& name)
{
    if (!name.is_string()) return StepError("\"click\" takes an object name or path");
    SceneObject* target = FindForScenario(m_world, name.get<std::string>());
    if (!target) return StepError(fmt::format("click: no object \"{}\"", name.get<std::string>()));
    UIEventSystem::ClickObject(*target);
    return Frames(1);
}

Result<void> StepRunner::Screenshot(const json& name)
{
    if (!name.is_string() || name.get<std::string>().empty()) return StepError("\"screenshot\" takes a file name");
    std::string file = name.get<std::string>();
    // Two dots in a row are refused anywhere in the name, so "a..b" fails too. The length is in
    // bytes, not characters.
    bool plain = file.find("..") == std::string::npos && file.size() <= 200;
    // The cast to unsigned keeps bytes of 0x80 and above, as in UTF-8 text, from looking like
    // control characters where char is signed.
    for (char ch : file)
        if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20) plain = false;
    // The name is quoted as JSON with invalid UTF-8 replaced, because a plain dump would throw on
    // such bytes while the error is being made.
    if (!plain)
        return StepError(fmt::format("screenshot name {} must be a plain file name (no folders, no control "
                                     "characters, at most 200 bytes)",
                                     json(file).dump(-1, ' ', false, json::error_handler_t::replace)));
    // Without a folder to write to a run renders nothing and stays as fast as without the step;
    // a heat map still takes the picture as its level's.
    if (!m_options.screenshots) {
        if (!m_options.heatmap) return {};
        auto capture = Capture();
        if (!capture) return capture.GetError();
        return m_options.heatmap->CaptureLevel(m_world, *capture.Value());
    }
    if (!m_capture && !m_options.makeCapture) return StepError("screenshots are not available in this build");
    // The folder first: a run that cannot write its pictures never starts the renderer.
    std::error_code ec;
    std::filesystem::create_directories(*m_options.screenshots, ec);
    if (ec || !std::filesystem::is_directory(*m_options.screenshots, ec))
        return StepError(fmt::format("cannot make the screenshot folder {}: {}", m_options.screenshots->string(),
                                     ec ? ec.message() : "a file of that name is in the way"));
    if (!m_capture) {
        auto made = m_options.makeCapture(m_world);
        if (!made) return made.GetError();
        m_capture = std::move(made).Value();
    }
    std::filesystem::path png = *m_options.screenshots / (file + ".png");
    // The path is recorded after the capture succeeds, so the report lists pictures that were
    // taken.
    if (auto r = m_capture->Capture(m_world, png); !r) return r;
    m_screenshots.push_back(png.string());
    if (m_options.heatmap) return m_options.heatmap->NoteScreenshot(m_world, png);
    return {};
}

// Records how objects look at this moment without running a frame. A name that matches nothing is
// no error: its entry has a null "object", which lets a scenario show that something is absent.
Result<void> StepRunner::Describe(const json& names)
{
    json list = names.is_string() ? json::array({names}) : names;
    if (!list.is_array() || list.empty())
        return StepError("\"describe\" takes an object name or path, or a list of them");
    for (const json& name : list) {
        if (!name.is_string()) return StepError("\"describe\" takes object names or paths");
        SceneObject* o = FindForScenario(m_world, name.get<std::string>());
        m_described.push_back(json{{"frame", m_world.Time().FrameCount()},
                                   {"scene", m_world.ActiveScene() ? m_world.ActiveScene()->Name() : ""},
                                   {"name", name},
                                   {"object", o ? DescribeObject(*o) : json(nullptr)}});
    }
    return {};
}

Result<void> StepRunner::Recorded(const json& frames)
{
    if (!frames.is_array() || frames.size() > static_cast<std::size_t>(kMaxStepFrames))
        return StepError(fmt::format("\"recorded\" takes a list of at most {} frames", kMaxStepFrames));
    Screen& screen = Screen::Current();
    GameTime& time = m_world.Time();
    // The frames come from a window, which is the display its game sees: a request sized only
    // the render target there, and each size it took is a new display.
    screen.SetRequestEffect(Screen::RequestEffect::SizesRenderTarget);
    // Display changes are applied before the input and the step, so the frame runs at the size and
    // density it was recorded with.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auto frame = record::ReadFrame(frames[i]);
        if (!frame) return StepError(fmt::format("recorded frame {}: {}", i + 1, frame.Message()));
        if (frame.Value().width) {
            screen.SetSize(*frame.Value().width, *frame.Value().height);
            screen.SetNativeResolution(*frame.Value().width, *frame.Value().height);
        }
        if (frame.Value().dpi) screen.SetDpi(*frame.Value().dpi);
        m_input.PushExact(frame.Value().input);
        // The window's frames last what the wall clock gave them; the step goes back to the
        // fixed one afterwards.
        time.SetMode(StepMode::RealTime);
        m_world.Step(frame.Value().seconds);
        // Restored before AfterFrame can return an error, so no return from this loop leaves the
        // world in real time for later steps.
        time.SetMode(StepMode::Fixed);
        if (auto after = AfterFrame(); !after) return after;
    }
    return {};
}

// Dispatches on the key. Emptiness is ruled out first, since begin() of an empty object must not
// be dereferenced.
Result<void> StepRunner::Run(const json& step)
{
    if (!step.is_object() || step.empty()) return StepError("a step is an object such as {\"frames\": 10}");
    const std::string kind = step.begin().key();
    const json& value = step.begin().value();
    if (step.size() != 1) return StepError(fmt::format("\"{}\" stands alone in its step", kind));
    if (kind == "frames") {
        long count = 0;
        if (!ReadFrameCount(value, 0, count))
            return StepError(fmt::format("\"frames\" takes an integer from 0 to {}", kMaxStepFrames));
        return Frames(count);
    }
    if (kind == "seconds") return Seconds(value);
    if (kind == "load") return Load(value);
    if (kind == "call") return Call(value);
    if (kind == "tap") return Tap(value);
    if (kind == "drag") return Drag(value);
    if (kind == "move") return Move(value);
    if (kind == "touches") return Touches(value);
    if (kind == "wheel") return Wheel(value);
    if (kind == "key") return Key(value);
    if (kind == "click") return Click(value);
    if (kind == "screenshot") return Screenshot(value);
    if (kind == "describe") return Describe(value);
    if (kind == "recorded") return Recorded(value);
    if (kind == "ads") return SteerAds(value, m_world);
    // An empty optional means the services do not know this kind, which leaves it unknown
    // altogether. A service step that failed is returned as its own error.
    if (auto ran = RunServiceStep(kind, value, m_world)) return std::move(*ran);
    return StepError(fmt::format("unknown step \"{}\"", kind));
}

// "sounds" and "described" are written even when empty, while "screenshots" and "taps" appear only
// when the run has a screenshot folder or a heat map. A reader can thus tell "none taken" from
// "not asked for".
void StepRunner::AddToReport(json& report)
{
    json sounds = json::array();
    for (const PlayedSound& played : AudioSystem::Current().Played())
        sounds.push_back(json{{"frame", played.frame},
                              {"source", played.source},
                              {"clip", played.clip},
                              {"oneShot", played.oneShot},
                              {"volume", FloatJson(played.volume)}});
    report["sounds"] = std::move(sounds);
    report["described"] = m_described;
    if (m_options.screenshots) report["screenshots"] = m_screenshots;
    if (m_options.heatmap) report["taps"] = m_options.heatmap->TapsJson();
    AddServicesToReport(m_world, report);
}

} // namespace spy::sim
