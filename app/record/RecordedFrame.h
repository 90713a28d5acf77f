#pragma once

#include <array>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "engine/input/InputState.h"

namespace spy::record {

/// One frame of a play session in the window, as a scenario's `recorded` step replays it (see
/// docs/scenarios.md).
struct RecordedFrame {
    /// The frame's length in seconds: the wall clock's, as the real-time frame clock caps it.
    float seconds = 0.0f;
    /// What the window's input source gave the frame.
    InputFrame input;
    /// The screen's size and pixel density at the frame; none where they did not change since
    /// the frame before.
    std::optional<int> width, height;
    std::optional<float> dpi;
    /// The window's own size in window coordinates, where it changed: the game sees the screen
    /// (the window's drawable, or a size it asked for) and input already in screen pixels, so
    /// this says what the player did, for whoever reads the file.
    std::optional<std::array<int, 2>> window;
};

/// The frame as the `recorded` step writes it: `{"dt": 0.0167, "mouse": [x, y], "held": 1, ...}`.
nlohmann::json FrameJson(const RecordedFrame& frame);
/// Reads a frame of a `recorded` step; the error names the key that is wrong.
Result<RecordedFrame> ReadFrame(const nlohmann::json& value);

} // namespace spy::record
