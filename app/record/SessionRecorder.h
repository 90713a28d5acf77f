#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/record/RecordedFrame.h"
#include "engine/core/Result.h"
#include "engine/input/InputState.h"

namespace spy {
class Screen;
}

namespace spy::record {

/// What a session starts from: everything a scenario needs to begin where the window began.
struct SessionStart {
    /// The content folder; empty for the shipped content.
    std::filesystem::path content;
    /// The start scene: a name, or build index 0.
    nlohmann::json scene = 0;
    std::uint64_t seed = 0;
    std::int64_t deviceUtcMilliseconds = 0;
    int localOffsetMinutes = 0;
    int screenWidth = 1280, screenHeight = 720;
    int nativeWidth = 1280, nativeHeight = 720;
    bool mouseDriven = false;
    /// The preferences store's contents at the start, as a scenario's `prefs` object.
    nlohmann::json prefs = nlohmann::json::object();
};

/// Records a play session in the window as a scenario: it stands between the window's input
/// source and the game, keeping each frame's input, length and screen. Holds every frame until
/// the end (about 100 bytes a frame).
class SessionRecorder : public InputSource {
public:
    SessionRecorder(InputSource& source, SessionStart start);

    /// Before each frame: the length handed to the frame loop, the screen as it stands and the
    /// window's size.
    void BeginFrame(float seconds, const Screen& screen, int windowWidth, int windowHeight);
    /// Passes the source's input to the game and keeps it with the frame begun.
    void Poll(InputFrame& frame) override;

    std::size_t FrameCount() const { return m_frames.size(); }

    /// The scenario that replays the session, with its end (the store's final contents and
    /// the log, as the report shows them) as its `expect`.
    nlohmann::json Scenario(const nlohmann::json& finalPrefs, const nlohmann::json& log) const;

    /// Writes a scenario to `file` whole or not at all (a temporary file beside it, renamed).
    static Result<void> Write(const std::filesystem::path& file, const nlohmann::json& scenario);
    /// Why a session could not be saved to `file`, or empty: a folder in its place, a parent
    /// that does not exist or is not a folder.
    static std::string FileProblem(const std::filesystem::path& file);

private:
    InputSource& m_source;
    SessionStart m_start;
    std::vector<RecordedFrame> m_frames;
    int m_lastWidth = 0, m_lastHeight = 0;
    float m_lastDpi = 0.0f;
    int m_windowWidth = 0, m_windowHeight = 0;
};

} // namespace spy::record
