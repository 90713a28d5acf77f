/*
 * Builds up one record per frame while a session is played and turns the list into a replayable
 * scenario at its end. BeginFrame appends the record with its length and sizes, then Poll fills in
 * the input, so BeginFrame has to run first in each frame. Sizes and pixel density are stored only
 * where they differ from the last ones seen, which the recorder keeps in its own fields. Scenario
 * builds the JSON in memory; Write lays it out as text and saves it.
 */
#include "app/record/SessionRecorder.h"

#include <cstdio>
#include <system_error>

#include <fmt/format.h>

#include "app/sim/Utf8Json.h"
#include "engine/core/GameTime.h"
#include "engine/render/Screen.h"
#include "engine/services/Clock.h"
#include "engine/services/OutputFile.h"

namespace spy::record {

using nlohmann::json;

SessionRecorder::SessionRecorder(InputSource& source, SessionStart start) : m_source(source), m_start(std::move(start))
{
    // The scenario's "screen" key already carries this size, so a first frame of the same size
    // records none. The density starts at 0, so the first frame records any other value.
    m_lastWidth = m_start.screenWidth;
    m_lastHeight = m_start.screenHeight;
    // A minute at 60 frames a second before the list first grows.
    m_frames.reserve(3600);
}

void SessionRecorder::BeginFrame(float seconds, const Screen& screen, int windowWidth, int windowHeight)
{
    RecordedFrame& frame = m_frames.emplace_back();
    // The frame lasts what the world makes of the wall clock's length: a stall of seconds (a
    // busy machine, a window being dragged) is capped there, and the file must say the same.
    frame.seconds = GameTime::RealTimeStep(seconds);
    // Both are stored when either changes: going from 1280x720 to 1280x800 writes width 1280 as
    // well.
    if (screen.Width() != m_lastWidth || screen.Height() != m_lastHeight) {
        frame.width = m_lastWidth = screen.Width();
        frame.height = m_lastHeight = screen.Height();
    }
    if (screen.Dpi() != m_lastDpi) frame.dpi = m_lastDpi = screen.Dpi();
    if (windowWidth != m_windowWidth || windowHeight != m_windowHeight) {
        frame.window = std::array<int, 2>{windowWidth, windowHeight};
        m_windowWidth = windowWidth;
        m_windowHeight = windowHeight;
    }
}

void SessionRecorder::Poll(InputFrame& frame)
{
    m_source.Poll(frame);
    // Copied after the source has filled it; a second poll in one frame replaces the first, and
    // input polled before any BeginFrame is passed on but not kept.
    if (!m_frames.empty()) m_frames.back().input = frame;
}

json SessionRecorder::Scenario(const json& finalPrefs, const json& log) const
{
    json scenario = json::object();
    // Made absolute because a scenario's relative path is resolved against the scenario file's
    // folder, not the current one.
    if (!m_start.content.empty()) scenario["content"] = std::filesystem::absolute(m_start.content).string();
    scenario["scene"] = m_start.scene;
    scenario["seed"] = m_start.seed;
    // Milliseconds matter: the device clock starts where the window's did.
    const std::int64_t millis = ((m_start.deviceUtcMilliseconds % 1000) + 1000) % 1000;
    // The remainder above is never negative, so times before 1970 work too: -1 ms gives 999, the
    // whole second is -1000 ms, and the text ends in 23:59:59.999Z.
    std::string utc = Clock::FormatDateTime(m_start.deviceUtcMilliseconds - millis);
    if (utc.size() > 10) utc[10] = 'T';
    scenario["deviceUtc"] = fmt::format("{}.{:03d}Z", utc, millis);
    scenario["localOffsetMinutes"] = m_start.localOffsetMinutes;
    scenario["screen"] = json::array({m_start.screenWidth, m_start.screenHeight});
    scenario["nativeScreen"] = json::array({m_start.nativeWidth, m_start.nativeHeight});
    scenario["mouseDriven"] = m_start.mouseDriven;
    scenario["prefs"] = m_start.prefs;
    json frames = json::array();
    for (const RecordedFrame& frame : m_frames) frames.push_back(FrameJson(frame));
    scenario["steps"] = json::array({json{{"recorded", std::move(frames)}}});
    scenario["expect"] = json{{"prefs", finalPrefs}, {"log", log}};
    return sim::WithValidUtf8(std::move(scenario));
}

// Answers with words that follow the file's name; the error_code overloads keep a failed lookup
// from throwing.
std::string SessionRecorder::FileProblem(const std::filesystem::path& file)
{
    std::error_code ec;
    if (file.empty()) return "is not a file name";
    if (std::filesystem::is_directory(file, ec)) return "is a folder";
    std::filesystem::path parent = file.parent_path();
    if (parent.empty()) return "";
    if (!std::filesystem::exists(parent, ec)) return fmt::format("cannot be written: no folder {}", parent.string());
    if (!std::filesystem::is_directory(parent, ec))
        return fmt::format("cannot be written: {} is not a folder", parent.string());
    return "";
}

Result<void> SessionRecorder::Write(const std::filesystem::path& file, const json& scenario)
{
    // One frame a line keeps long sessions readable and diffable.
    std::string out = "{\n";
    bool first = true;
    for (auto it = scenario.begin(); it != scenario.end(); ++it) {
        // The commas are placed by hand: the first key gets a space, each later one first ends the
        // line before it. dump() quotes and escapes the key.
        out += (first ? " " : ",\n ") + json(it.key()).dump() + ": ";
        first = false;
        if (it.key() != "steps") {
            out += it.value().dump();
            continue;
        }
        out += "[\n";
        for (std::size_t s = 0; s < it.value().size(); ++s) {
            const json& step = it.value()[s];
            if (!step.contains("recorded")) {
                out += "  " + step.dump();
            } else {
                out += "  {\"recorded\": [\n";
                const json& frames = step["recorded"];
                for (std::size_t f = 0; f < frames.size(); ++f)
                    out += "   " + frames[f].dump() + (f + 1 < frames.size() ? ",\n" : "\n");
                out += "  ]}";
            }
            out += s + 1 < it.value().size() ? ",\n" : "\n";
        }
        out += " ]";
    }
    out += "\n}\n";
    if (auto written = WriteOutputFile(file, out); !written)
        return MakeError(fmt::format("cannot write the recorded session: {}", written.Message()));
    return {};
}

} // namespace spy::record
