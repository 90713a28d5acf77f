/*
 * Turns one recorded frame of input into a JSON object and back. The writer leaves out input that
 * is idle or unset, so a quiet frame shrinks to little more than its time step, and the reader
 * leaves the matching fields of a fresh frame untouched when a key is absent. Reading checks shape
 * and range before a value is accepted, and the first failure returns an error instead of a partly
 * filled frame. Both directions share the phase table and the button bit layout, so a change to
 * either affects recordings already written.
 */
#include "app/record/RecordedFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "app/sim/ScenarioRunner.h"
#include "engine/content/FieldJson.h"

namespace spy::record {

using nlohmann::json;

namespace {

// The position in this table is the numeric value of the touch phase: writing indexes it by the
// enum and reading casts the index back, so the order must match TouchPhase.
constexpr std::array<std::string_view, 5> kPhases{"began", "moved", "stationary", "ended", "cancelled"};
/// Coordinates and wheel notches a recording may hold, as the scripted steps allow.
constexpr double kMaxCoordinate = 1'000'000.0;

/// Bit i for button i that is set.
int Mask(const std::array<bool, 3>& buttons)
{
    // Buttons 0 and 2 down give 1 | 4 = 5; no buttons give 0, which the writer takes as nothing to
    // store.
    return (buttons[0] ? 1 : 0) | (buttons[1] ? 2 : 0) | (buttons[2] ? 4 : 0);
}

json Pair(float x, float y) { return json::array({FloatJson(x), FloatJson(y)}); }

bool ReadNumber(const json& v, double limit, float& out)
{
    // The comparison is negated so that NaN, which fails every ordering test, is rejected too. The
    // limit applies to the magnitude, so negative numbers pass, and it is checked as a double
    // before narrowing to float.
    if (!v.is_number() || !(std::abs(v.get<double>()) <= limit)) return false;
    out = static_cast<float>(v.get<double>());
    return true;
}

bool ReadPair(const json& v, Vec2& out)
{
    // The size is tested before indexing. If y fails, x has already been stored, so callers must
    // drop the result on false.
    return v.is_array() && v.size() == 2 && ReadNumber(v[0], kMaxCoordinate, out.x) &&
           ReadNumber(v[1], kMaxCoordinate, out.y);
}

bool ReadMask(const json& frame, const char* key, std::array<bool, 3>& out)
{
    auto it = frame.find(key);
    // A missing mask is valid and leaves the buttons as they were.
    if (it == frame.end()) return true;
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 7) return false;
    const auto mask = it->get<std::int64_t>();
    // Undoes Mask: 5 is binary 101, which sets buttons 0 and 2 and clears button 1.
    for (std::size_t i = 0; i < 3; ++i) out[i] = (mask >> i) & 1;
    return true;
}

} // namespace

json FrameJson(const RecordedFrame& frame)
{
    json out = json::object();
    out["dt"] = FloatJson(frame.seconds);
    const InputFrame& in = frame.input;
    // Presence decides here, not the position, so a mouse at (0, 0) is still recorded.
    if (in.mousePresent) out["mouse"] = Pair(in.mousePosition.x, in.mousePosition.y);
    if (int held = Mask(in.held)) out["held"] = held;
    if (int pressed = Mask(in.pressed)) out["pressed"] = pressed;
    if (int released = Mask(in.released)) out["released"] = released;
    if (in.wheelNotches != 0.0f) out["wheel"] = FloatJson(in.wheelNotches);
    if (in.touchCount > 0) {
        json touches = json::array();
        for (int i = 0; i < in.touchCount; ++i) {
            const Touch& t = in.touches[static_cast<std::size_t>(i)];
            touches.push_back(
                json::array({t.id, kPhases[static_cast<std::size_t>(t.phase)], FloatJson(t.position.x),
                             FloatJson(t.position.y), FloatJson(t.deltaPosition.x), FloatJson(t.deltaPosition.y)}));
        }
        out["touches"] = std::move(touches);
    }
    // The size is stored only when both halves are set, since the reader accepts nothing but a
    // full pair.
    if (frame.width && frame.height) out["screen"] = json::array({*frame.width, *frame.height});
    if (frame.dpi) out["dpi"] = FloatJson(*frame.dpi);
    if (frame.window) out["window"] = json::array({(*frame.window)[0], (*frame.window)[1]});
    return out;
}

Result<RecordedFrame> ReadFrame(const json& value)
{
    // Must list each key FrameJson writes, or its own output would be refused on reading.
    static const std::array<std::string_view, 10> kKeys{"dt",    "mouse",   "held",   "pressed", "released",
                                                        "wheel", "touches", "screen", "dpi",     "window"};
    if (!value.is_object()) return MakeError("a recorded frame is an object");
    for (auto it = value.begin(); it != value.end(); ++it)
        if (std::find(kKeys.begin(), kKeys.end(), it.key()) == kKeys.end())
            return MakeError(fmt::format("unknown key \"{}\" in a recorded frame", it.key()));
    RecordedFrame frame;
    auto dt = value.find("dt");
    // "dt" is the one required key. ReadNumber bounds only the magnitude, so the sign needs its
    // own test; zero is allowed.
    if (dt == value.end() || !ReadNumber(*dt, sim::kMaxStep, frame.seconds) || frame.seconds < 0.0f)
        return MakeError(fmt::format("\"dt\" must be a number of seconds from 0 to {}", sim::kMaxStep));
    InputFrame& in = frame.input;
    if (auto it = value.find("mouse"); it != value.end()) {
        if (!ReadPair(*it, in.mousePosition)) return MakeError("\"mouse\" must be [x, y] in pixels");
        in.mousePresent = true;
    }
    if (!ReadMask(value, "held", in.held) || !ReadMask(value, "pressed", in.pressed) ||
        !ReadMask(value, "released", in.released))
        return MakeError("\"held\", \"pressed\" and \"released\" are button masks from 0 to 7");
    if (auto it = value.find("wheel"); it != value.end())
        if (!ReadNumber(*it, kMaxCoordinate, in.wheelNotches)) return MakeError("\"wheel\" must be a number");
    if (auto it = value.find("touches"); it != value.end()) {
        // Bounds the list before any touch is added to the frame.
        if (!it->is_array() || it->size() > static_cast<std::size_t>(InputFrame::kMaxTouches))
            return MakeError(fmt::format("\"touches\" must be a list of at most {} touches", InputFrame::kMaxTouches));
        for (const json& t : *it) {
            Touch touch;
            // The order of these tests matters: array and size come before indexing, and the
            // integer type before the range.
            const bool shaped = t.is_array() && t.size() == 6 && t[0].is_number_integer() &&
                                t[0].get<std::int64_t>() >= 0 && t[0].get<std::int64_t>() <= 1000 && t[1].is_string();
            // A badly shaped entry takes the same end value as an unknown phase name, so the
            // single test below rejects both and short-circuits before elements 2 to 5 are read.
            auto phase = shaped ? std::find(kPhases.begin(), kPhases.end(), t[1].get<std::string>()) : kPhases.end();
            if (phase == kPhases.end() || !ReadNumber(t[2], kMaxCoordinate, touch.position.x) ||
                !ReadNumber(t[3], kMaxCoordinate, touch.position.y) ||
                !ReadNumber(t[4], kMaxCoordinate, touch.deltaPosition.x) ||
                !ReadNumber(t[5], kMaxCoordinate, touch.deltaPosition.y))
                return MakeError("a recorded touch is [id, phase, x, y, dx, dy] (id 0 to 1000, phase \"began\", "
                                 "\"moved\", \"stationary\", \"ended\" or \"cancelled\")");
            touch.id = t[0].get<int>();
            // The offset in the table becomes the enum value, for example "ended" gives 3.
            touch.phase = static_cast<TouchPhase>(phase - kPhases.begin());
            in.AddTouch(touch);
        }
    }
    if (auto it = value.find("screen"); it != value.end()) {
        // Types are checked before values, so 800.0 is refused although it is whole. The range is
        // tested in 64 bits, before the narrowing to int below.
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() || !(*it)[1].is_number_integer() ||
            (*it)[0].get<std::int64_t>() < 1 || (*it)[0].get<std::int64_t>() > sim::kMaxScreen ||
            (*it)[1].get<std::int64_t>() < 1 || (*it)[1].get<std::int64_t>() > sim::kMaxScreen)
            return MakeError(
                fmt::format("\"screen\" must be [width, height] in pixels, each from 1 to {}", sim::kMaxScreen));
        frame.width = (*it)[0].get<int>();
        frame.height = (*it)[1].get<int>();
    }
    if (auto it = value.find("dpi"); it != value.end()) {
        float dpi = 0.0f;
        // Positivity is tested after narrowing, so a tiny value such as 1e-60, which becomes 0 as
        // a float, is refused as well.
        if (!ReadNumber(*it, 100'000.0, dpi) || !(dpi > 0.0f)) return MakeError("\"dpi\" must be a positive number");
        frame.dpi = dpi;
    }
    if (auto it = value.find("window"); it != value.end()) {
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() || !(*it)[1].is_number_integer() ||
            (*it)[0].get<std::int64_t>() < 1 || (*it)[0].get<std::int64_t>() > sim::kMaxScreen ||
            (*it)[1].get<std::int64_t>() < 1 || (*it)[1].get<std::int64_t>() > sim::kMaxScreen)
            return MakeError(fmt::format("\"window\" must be [width, height], each from 1 to {}", sim::kMaxScreen));
        // Width and height are set together as one optional value, so the window size is either
        // complete or absent.
        frame.window = std::array<int, 2>{(*it)[0].get<int>(), (*it)[1].get<int>()};
    }
    return frame;
}

} // namespace spy::record
