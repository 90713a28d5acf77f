#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace spy {
class Renderer;
class World;
} // namespace spy

namespace spy::check {

/// The screen the difficulty is measured on.
inline constexpr int kDifficultyWidth = 1280;
inline constexpr int kDifficultyHeight = 720;
/// Camera poses sampled per level (besides the start view), and the seed that picks them.
inline constexpr std::size_t kDifficultyPoses = 24;
inline constexpr std::uint64_t kDifficultySeed = 21;
/// Pixels of a findable that make it count as visible from a pose.
inline constexpr int kVisiblePixels = 16;
/// The width of the ring of surrounding pixels its contrast is measured against.
inline constexpr int kRingPixels = 6;
/// Trivially visible: more contrast than this (CIEDE2000) and a larger share of the screen.
inline constexpr double kTrivialContrast = 25.0;
inline constexpr double kTrivialAreaFraction = 0.0002;

/// An RGBA8 frame, rows from the bottom up like screen pixels.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// What the measure needs drawn, at the world's screen size: implemented over the offscreen
/// OpenGL renderer (app/window/DifficultyCapture) and, in tests, by hand.
class DifficultyRenderer {
public:
    virtual ~DifficultyRenderer() = default;
    /// The frame the live world shows now (its canvases are switched off by the caller).
    virtual Result<Frame> RenderColour(World& world) = 0;
    /// The main camera's view as one number per pixel (rows bottom up): `idOf` of the renderer
    /// seen there, 0 where none is (see ObjectIdPass).
    virtual Result<void> RenderIds(World& world, const std::function<std::uint32_t(const Renderer&)>& idOf,
                                   std::vector<std::uint32_t>& ids) = 0;
};

/// Makes the renderer once, for a screen of width × height.
using DifficultyRendererFactory = std::function<Result<std::unique_ptr<DifficultyRenderer>>(int width, int height)>;

struct FindableDifficulty {
    /// The object's path from the scene root, joined by "/".
    std::string object;
    /// Pixels of it the start view shows (what is in front of it left out), and their share of
    /// the screen.
    int areaPx = 0;
    double areaFraction = 0.0;
    /// CIEDE2000 between the mean colour of those pixels and of a ring kRingPixels wide around
    /// them; 0 when none show.
    double contrast = 0.0;
    /// Share of the sampled poses from which at least kVisiblePixels of it show.
    double visibleFraction = 0.0;
    /// 0 (plain to see) to 1 (hardest); see DifficultyScore.
    double score = 0.0;
    /// Trivially visible from the start view: contrast above kTrivialContrast on more than
    /// kTrivialAreaFraction of the screen.
    bool trivial = false;
    /// Where its visible pixels are in the start view (for the pictures): first and last
    /// column and row, or -1 without any; and its position projected, when in front of the camera.
    int left = -1, bottom = -1, right = -1, top = -1;
    bool projected = false;
    float screenX = 0.0f, screenY = 0.0f;
};

struct LevelDifficulty {
    std::string scene;
    std::vector<FindableDifficulty> findables;
    /// The start view with each findable outlined and scored (rows bottom up); empty unless asked.
    Frame picture;
};

struct DifficultyOptions {
    /// As CheckOptions::generatedFolder.
    std::filesystem::path generatedFolder;
    /// Draw the pictures of LevelDifficulty.
    bool pictures = false;
};

/// The difficulty of every findable object (the game's HiddenObject and the framework's targets)
/// of every scene of the content's scene list that has any, in scene-list order, findables in
/// scene order. Each scene is loaded on a 1280 × 720 screen with a returning player's store
/// and stepped once; the start view is the camera where the scene put it, the sampled poses
/// are kDifficultyPoses of the reachability check's poses (see FindUnreachable), picked with
/// a fixed seed, so the result is the same every run. The error is content that cannot be read
/// or a renderer that fails.
Result<std::vector<LevelDifficulty>> MeasureDifficulty(const std::filesystem::path& content,
                                                       DifficultyRenderer& renderer,
                                                       const DifficultyOptions& options = {});

/// {"levels": [{"scene": NAME, "findables": [{"object", "areaPx", "areaFraction", "contrast",
/// "visibleFraction", "score"}]}]}, numbers rounded to 4 decimals.
nlohmann::json DifficultyJson(const std::vector<LevelDifficulty>& levels);

/// Writes DIR/SCENE.png for each level with a picture (DIR must exist); the error names the file.
Result<void> WriteDifficultyPictures(const std::vector<LevelDifficulty>& levels, const std::filesystem::path& dir);

/// A colour in CIELAB (D65 white).
struct Lab {
    double L = 0.0, a = 0.0, b = 0.0;
};
/// An 8-bit sRGB colour in CIELAB.
Lab SrgbToLab(std::uint8_t r, std::uint8_t g, std::uint8_t b);
/// The CIEDE2000 colour difference (kL = kC = kH = 1).
double Ciede2000(const Lab& x, const Lab& y);

/// The score from the three measures: 1 − max(√(a × c) × (0.4 + 0.6 × v), 0.25 × v), where
/// a = log10(areaPx / 20) / 2 (20 pixels give 0, 2000 give 1) and c = contrast / 30, each limited
/// to 0..1, and v is the visible fraction: a findable the start view does not show scores at
/// least 0.75, a large one in strong contrast seen from every pose 0.
double DifficultyScore(int areaPx, double contrast, double visibleFraction);

} // namespace spy::check
