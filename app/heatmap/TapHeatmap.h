#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace spy {
class World;
}

namespace spy::sim {
class FrameCapture;
}

namespace spy::heatmap {

/// What a tap landed on, as the search sees it.
enum class TapOutcome {
    /// A findable object.
    Hit,
    /// Scenery: the tap costs a click.
    Miss,
    /// Nothing at all (sky, empty picture).
    Nothing,
};

struct Tap {
    /// Screen pixels from the bottom-left, and the screen's size at the tap.
    Vec2 position{0.0f};
    int screenWidth = 1;
    int screenHeight = 1;
    TapOutcome outcome = TapOutcome::Nothing;
    std::uint64_t frame = 0;
};

/// An RGBA8 picture, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// Reads a PNG file; the error names the file.
Result<Picture> ReadPng(const std::filesystem::path& file);
/// Writes a PNG file (top row first); the error names the file.
Result<void> WritePng(const std::filesystem::path& file, const Picture& picture);

/// The taps of one or more runs, per level, and each level's picture: the last screenshot step
/// taken in it, else the frame shown after its first tap, rendered once. Taps over UI elements
/// are not taps on the level and are left out. See docs/tools.md.
class TapHeatmap {
public:
    /// After each frame of a run: notes a tap that ended in this frame (pointer up within the
    /// search's click threshold of where it went down), classified by what a ray through the
    /// point hit when it went down; renders the level's picture through `capture` after its
    /// first tap, when it has none yet.
    /// The error is a capture that failed.
    Result<void> AfterFrame(World& world, const std::function<sim::FrameCapture*()>& capture);
    /// Renders the active scene now as its level's picture (a screenshot step without a
    /// screenshot folder).
    Result<void> CaptureLevel(World& world, sim::FrameCapture& capture);
    /// A screenshot step rendered `png` in the active scene: the level's picture from now on.
    Result<void> NoteScreenshot(World& world, const std::filesystem::path& png);
    /// Forgets the pointer's press: a new run starts.
    void BeginRun();

    /// Levels with taps, in the order they were first tapped (a level is a scene).
    const std::vector<std::string>& Levels() const { return m_order; }
    const std::vector<Tap>& TapsOf(const std::string& level) const;
    /// Every tap, as the report's "taps" list shows them.
    nlohmann::json TapsJson() const;

    /// The heat map of a level: its picture darkened, the taps' density as heat over it and
    /// each tap as a dot (hits green, misses red, taps on nothing blue), scaled to the picture.
    Result<Picture> Render(const std::string& level) const;
    /// Renders every level into DIR/<level>.png; returns the files written.
    Result<std::vector<std::filesystem::path>> WriteAll(const std::filesystem::path& folder) const;

private:
    struct Level {
        std::vector<Tap> taps;
        Picture picture;
    };
    Level& LevelOf(const std::string& name);
    Result<void> Capture(World& world, sim::FrameCapture& capture, const std::string& level);

    std::map<std::string, Level> m_levels;
    std::vector<std::string> m_order;
    bool m_down = false;
    Vec2 m_downAt{0.0f};
    TapOutcome m_downOutcome = TapOutcome::Nothing;
    bool m_downOverUi = false;
};

/// The picture of taps over a background (see TapHeatmap::Render); an empty background gives a
/// dark one of the first tap's screen size.
Picture RenderHeatmap(const Picture& background, const std::vector<Tap>& taps);

} // namespace spy::heatmap
