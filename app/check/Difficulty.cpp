/*
 * Measures how well the findable objects of each level are hidden and puts a score on it. For each
 * scene it renders a colour picture and a picture of ids from the start view, then more id
 * pictures from sampled camera poses. The position of a findable in its level, plus one, is its id
 * in the renderer map, the id pictures, the counters and the annotated picture, with 0 for
 * everything else, so that order must not change on the way. Area, colour contrast and the share
 * of poses go into DifficultyScore, and the results leave as JSON or PNG files.
 */
#include "app/check/Difficulty.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include <fmt/format.h>

#include "app/check/Reachability.h"
#include "app/heatmap/TapHeatmap.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/services/PreferencesStore.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/Scripts/Core/Main/System/HiddenObj.h"
#include "game/play/HiddenObject.h"

namespace spy::check {

namespace {

using Scripts::Core::Main::System::HiddenObj;

constexpr double kPi = 3.14159265358979323846;

double Degrees(double radians) { return radians * 180.0 / kPi; }
double Radians(double degrees) { return degrees * kPi / 180.0; }

// Keeps four decimals, so 0.123456 becomes 0.1235.
double Round4(double v) { return std::round(v * 10000.0) / 10000.0; }

/// The findables of the active scene, in scene order: objects active in the hierarchy with the
/// game's or the framework's findable component.
void Collect(SceneObject& object, std::vector<SceneObject*>& out)
{
    // Leaving at an inactive object also leaves out everything below it, which cannot be active in
    // the hierarchy either. A parent is listed before its children, and MapRenderers relies on
    // that when findables are nested.
    if (!object.IsActiveInHierarchy() || object.IsDestroying()) return;
    if (object.GetComponent<HiddenObject>() || object.GetComponent<HiddenObj>()) out.push_back(&object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Collect(*object.Child(i), out);
}

/// Every renderer of the object and its descendants gets the id.
void MapRenderers(SceneObject& object, std::uint32_t id, std::unordered_map<const Renderer*, std::uint32_t>& out)
{
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        // A findable below another one is mapped later and overwrites the id of its own renderers.
        // With parent 1 and child 2, the child's renderers end at 2 and the parent keeps the rest.
        if (c->GetType().IsA(Renderer::StaticType())) out[static_cast<const Renderer*>(c)] = id;
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) MapRenderers(*object.Child(i), id, out);
}

/// The poses of all the level's findables, each pose once, in a fixed order.
std::vector<CameraPose> SamplePoses(Camera& camera, const std::vector<SceneObject*>& findables)
{
    // Depends on the order of findables and on the camera as it stands, so it is called before the
    // camera is moved.
    std::vector<CameraPose> all;
    std::set<std::array<float, 8>> seen;
    for (SceneObject* f : findables)
        for (const CameraPose& p : CameraPosesFor(camera, *f)) {
            // All eight numbers have to be equal for two poses to count as one. The set only
            // filters; the vector keeps the order in which the poses came up, as the shuffle needs
            // a fixed start.
            std::array<float, 8> key{p.position.x, p.position.y, p.position.z, p.rotation.w,
                                     p.rotation.x, p.rotation.y, p.rotation.z, p.size};
            if (seen.insert(key).second) all.push_back(p);
        }
    // A partial Fisher-Yates shuffle by a generator whose sequence the standard fixes, so every
    // build picks the same poses.
    std::mt19937_64 rng(kDifficultySeed);
    // With fewer poses than the limit all of them stay, merely reordered. With none, n is 0 and
    // the loop with its division by the remaining count is not entered.
    const std::size_t n = std::min(kDifficultyPoses, all.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Picks from the positions not yet settled: with i = 2 and ten poses, j lies between 2 and
        // 9. The remainder is taken by hand because the standard does not fix the results of its
        // own distributions.
        std::size_t j = i + static_cast<std::size_t>(rng() % (all.size() - i));
        std::swap(all[i], all[j]);
    }
    all.resize(n);
    return all;
}

/// Switches the scene's canvases off for a frame of the scene alone, and back on after.
class CanvasesOff {
public:
    // The list holds plain pointers, so the canvases must live as long as this object does; no
    // step or scene load may come in between.
    explicit CanvasesOff(World& world)
    {
        world.FindAll(m_canvases);
        for (Canvas* c : m_canvases) c->SetEnabled(false);
    }
    ~CanvasesOff()
    {
        for (Canvas* c : m_canvases) c->SetEnabled(true);
    }
    // A copy would switch the canvases on when it goes, while the first object still needs them
    // off.
    CanvasesOff(const CanvasesOff&) = delete;
    CanvasesOff& operator=(const CanvasesOff&) = delete;

private:
    std::vector<Canvas*> m_canvases;
};

// Sums in Lab and divides at the end. Without a colour it gives the zero colour instead of
// dividing by zero.
struct Mean {
    double L = 0.0, a = 0.0, b = 0.0;
    std::size_t n = 0;
    void Add(const Lab& c)
    {
        L += c.L, a += c.a, b += c.b;
        ++n;
    }
    Lab Value() const
    {
        if (n == 0) return {};
        const double k = 1.0 / static_cast<double>(n);
        return {L * k, a * k, b * k};
    }
};

/// The visible pixels of findable `id` in the start view, and their contrast with a ring around
/// them. Fills areaPx, the box and the contrast.
void MeasureStart(const std::vector<std::uint32_t>& ids, const Frame& colour, std::uint32_t id, FindableDifficulty& f)
{
    const int w = colour.width, h = colour.height;
    // The box starts inside out, with the low edges at the frame's size and the high edges at -1,
    // so the first pixel found sets all four.
    int x0 = w, y0 = h, x1 = -1, y1 = -1, count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ids[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] == id) {
                ++count;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    f.areaPx = count;
    // Without a visible pixel the box and the contrast keep their defaults, so users of the box
    // have to look at areaPx first.
    if (count == 0) return;
    // The smaller y is the bottom: rows of these pictures count upwards.
    f.left = x0, f.right = x1, f.bottom = y0, f.top = y1;
    // A square dilation of the visible pixels by kRingPixels, done as a row pass and a column pass
    // over the box around them.
    const int r = kRingPixels;
    // Grown by the ring's reach and cut at the frame. With a reach of 2 and x0 = 1, the box starts
    // at 0 and not at -1.
    const int bx0 = std::max(0, x0 - r), by0 = std::max(0, y0 - r), bx1 = std::min(w - 1, x1 + r),
              by1 = std::min(h - 1, y1 + r);
    const int bw = bx1 - bx0 + 1, bh = by1 - by0 + 1;
    auto inside = [&](int x, int y) {
        return ids[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] == id;
    };
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh), 0);
    // prefix[x] counts the object's pixels in the first x columns, so any span costs one
    // subtraction whatever the reach. For a row 0 1 1 0 it holds 0 0 1 2 2, and columns 2 to 3
    // give prefix[4] - prefix[2] = 1. Entry 0 is never written and stays 0 for every row.
    std::vector<int> prefix(static_cast<std::size_t>(bw) + 1);
    for (int y = 0; y < bh; ++y) {
        for (int x = 0; x < bw; ++x)
            prefix[static_cast<std::size_t>(x) + 1] =
                prefix[static_cast<std::size_t>(x)] + (inside(bx0 + x, by0 + y) ? 1 : 0);
        for (int x = 0; x < bw; ++x) {
            // Cutting the span at the box loses nothing, as no pixel of the object lies outside
            // it.
            const int lo = std::max(0, x - r), hi = std::min(bw - 1, x + r);
            rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(bw) + static_cast<std::size_t>(x)] =
                prefix[static_cast<std::size_t>(hi) + 1] - prefix[static_cast<std::size_t>(lo)] > 0;
        }
    }
    Mean object, ring;
    // The same counting as for the rows, now down each column of the row result. Both passes
    // together reach every pixel of a square around each object pixel.
    std::vector<int> column(static_cast<std::size_t>(bh) + 1);
    for (int x = 0; x < bw; ++x) {
        for (int y = 0; y < bh; ++y)
            column[static_cast<std::size_t>(y) + 1] =
                column[static_cast<std::size_t>(y)] +
                rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(bw) + static_cast<std::size_t>(x)];
        for (int y = 0; y < bh; ++y) {
            const int lo = std::max(0, y - r), hi = std::min(bh - 1, y + r);
            const bool near = column[static_cast<std::size_t>(hi) + 1] - column[static_cast<std::size_t>(lo)] > 0;
            if (!near) continue;
            // Back to frame coordinates. A pixel of the object is near itself, so all of them
            // enter the object's mean; the other near pixels make the ring, those of other
            // findables included.
            const int sx = bx0 + x, sy = by0 + y;
            const std::uint8_t* p =
                &colour
                     .rgba[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx)) *
                           4u];
            (inside(sx, sy) ? object : ring).Add(SrgbToLab(p[0], p[1], p[2]));
        }
    }
    // No ring is left when the object fills the whole frame, and the contrast is then 0.
    f.contrast = ring.n > 0 ? Ciede2000(object.Value(), ring.Value()) : 0.0;
}

// A 5 × 7 pixel font for the pictures' labels: upper-case letters, digits and a few signs, each
// glyph seven rows of five bits (the high bit leftmost).
constexpr std::string_view kGlyphChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ.:-/() ";
// Entries stand in the order of kGlyphChars, so a new sign has to be added to both at the same
// place. The blank has to stay last, as Text uses the last entry for signs the font lacks.
constexpr std::uint8_t kGlyphs[][7] = {
    {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},      {14, 17, 1, 2, 4, 8, 31},
    {31, 2, 4, 2, 1, 17, 14},     {2, 6, 10, 18, 31, 2, 2},     {31, 16, 30, 1, 1, 17, 14},
    {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},       {14, 17, 17, 14, 17, 17, 14},
    {14, 17, 17, 15, 1, 2, 12},   {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30},
    {14, 17, 16, 16, 16, 17, 14}, {28, 18, 17, 17, 17, 18, 28}, {31, 16, 16, 30, 16, 16, 31},
    {31, 16, 16, 30, 16, 16, 16}, {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17},
    {14, 4, 4, 4, 4, 4, 14},      {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17},
    {16, 16, 16, 16, 16, 16, 31}, {17, 27, 21, 21, 17, 17, 17}, {17, 17, 25, 21, 19, 17, 17},
    {14, 17, 17, 17, 17, 17, 14}, {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13},
    {30, 17, 17, 30, 20, 18, 17}, {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},
    {17, 17, 17, 17, 17, 17, 14}, {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10},
    {17, 17, 10, 4, 10, 17, 17},  {17, 17, 17, 10, 4, 4, 4},    {31, 1, 2, 4, 8, 16, 31},
    {0, 0, 0, 0, 0, 12, 12},      {0, 12, 12, 0, 12, 12, 0},    {0, 0, 0, 31, 0, 0, 0},
    {0, 1, 2, 4, 8, 16, 0},       {2, 4, 8, 8, 8, 4, 2},        {8, 4, 2, 2, 2, 4, 8},
    {0, 0, 0, 0, 0, 0, 0},
};
constexpr int kTextScale = 2;
// Five columns of glyph and one of gap, which is 12 pixels at this scale; the text height comes to
// 14.
constexpr int kGlyphAdvance = 6 * kTextScale;
constexpr int kTextHeight = 7 * kTextScale;

// Draws straight into the frame it is given, which has to outlive it. Coordinates have y up, with
// row 0 at the bottom.
class Painter {
public:
    explicit Painter(Frame& frame) : m_f(frame) {}

    void Put(int x, int y, std::array<std::uint8_t, 3> c)
    {
        // Clipping here lets outlines, circles and text run over the edge of the frame without
        // tests of their own.
        if (x < 0 || y < 0 || x >= m_f.width || y >= m_f.height) return;
        std::uint8_t* p = &m_f.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_f.width) +
                                     static_cast<std::size_t>(x)) *
                                    4u];
        p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    }

    void Darken(int x0, int y0, int x1, int y1)
    {
        for (int y = std::max(0, y0); y <= std::min(m_f.height - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(m_f.width - 1, x1); ++x) {
                std::uint8_t* p = &m_f.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_f.width) +
                                             static_cast<std::size_t>(x)) *
                                            4u];
                // Cuts each colour to a quarter, 200 to 50 for example, so the picture still shows
                // through the box. Alpha stays as it is.
                for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(p[k] / 4);
            }
    }

    // Counts bytes and includes the gap behind the last glyph: two letters take 24 pixels.
    static int Width(std::string_view text) { return static_cast<int>(text.size()) * kGlyphAdvance; }

    /// Text on a dark box, its bottom-left corner at (x, y) (screen pixels, y up).
    void Text(int x, int y, std::string_view text, std::array<std::uint8_t, 3> c)
    {
        // The box comes before the glyphs, or it would darken them too. It leaves a few pixels of
        // margin on each side.
        Darken(x - 3, y - 3, x + Width(text) + 1, y + kTextHeight + 2);
        for (std::size_t i = 0; i < text.size(); ++i) {
            char ch = text[i];
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            std::size_t g = kGlyphChars.find(ch);
            // A sign the font lacks becomes a blank of full width, so Width still holds for the
            // text.
            if (g == std::string_view::npos) g = kGlyphChars.size() - 1;
            // Row 0 of a glyph is its top while y grows upwards, hence 6 - row: row 0 lands 12
            // pixels above the base line and row 6 on it. Each set bit becomes a square of
            // kTextScale pixels.
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (kGlyphs[g][row] & (16 >> col))
                        for (int dy = 0; dy < kTextScale; ++dy)
                            for (int dx = 0; dx < kTextScale; ++dx)
                                Put(x + static_cast<int>(i) * kGlyphAdvance + col * kTextScale + dx,
                                    y + (6 - row) * kTextScale + dy, c);
        }
    }

    void Circle(float cx, float cy, float radius, std::array<std::uint8_t, 3> c)
    {
        for (int i = 0; i < 96; ++i) {
            // Makes the circle dashed: steps 0 to 5 are drawn, 6 to 11 skipped and so on, which
            // gives eight dashes over 96 steps. Two radii one pixel apart make the line thicker.
            if ((i / 6) % 2) continue;
            const double a = 2.0 * kPi * i / 96.0;
            for (int t = 0; t < 2; ++t)
                Put(static_cast<int>(std::lround(cx + (radius + static_cast<float>(t)) * std::cos(a))),
                    static_cast<int>(std::lround(cy + (radius + static_cast<float>(t)) * std::sin(a))), c);
        }
    }

private:
    Frame& m_f;
};

/// Green for easy, through yellow, to red for hard.
std::array<std::uint8_t, 3> ScoreColour(double score)
{
    const double s = std::clamp(score, 0.0, 1.0);
    // Red rises over the first half and green falls over the second. Score 0 gives (0, 230, 40),
    // 0.5 gives (255, 230, 40) and 1 gives (255, 0, 40).
    const double r = s < 0.5 ? 2.0 * s : 1.0, g = s < 0.5 ? 1.0 : 2.0 - 2.0 * s;
    return {static_cast<std::uint8_t>(std::lround(r * 255.0)), static_cast<std::uint8_t>(std::lround(g * 230.0)), 40};
}

// Takes the last part of the object's path to keep labels short: "Room/Shelf/Mug" with 0.4 becomes
// "Mug 0.40". A path without a slash is used whole.
std::string Label(const FindableDifficulty& f)
{
    std::string_view name = f.object;
    if (auto slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
    return fmt::format("{} {:.2f}", name, f.score);
}

// Needs the ids of the same view as the colours, and the findables in id order with their scores
// filled in. Outlines are drawn for all findables before the first label, so no outline runs
// across a text.
Frame Annotate(const Frame& colour, const std::vector<std::uint32_t>& ids,
               const std::vector<FindableDifficulty>& findables)
{
    Frame out = colour;
    Painter paint(out);
    const int w = colour.width, h = colour.height;
    auto idAt = [&](int x, int y) -> std::uint32_t {
        // Outside the frame the id is 0, so object pixels at the edge of the picture count as
        // border and get an outline.
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return ids[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    };
    for (std::size_t i = 0; i < findables.size(); ++i) {
        const FindableDifficulty& f = findables[i];
        if (f.areaPx == 0) continue;
        const auto id = static_cast<std::uint32_t>(i + 1);
        const auto c = ScoreColour(f.score);
        for (int y = f.bottom; y <= f.top; ++y)
            for (int x = f.left; x <= f.right; ++x) {
                if (idAt(x, y) != id) continue;
                // A pixel whose four neighbours all belong to the object lies inside and is left
                // alone. The others are stamped as 3 by 3 squares, so the line also covers one
                // pixel beyond the object.
                if (idAt(x + 1, y) == id && idAt(x - 1, y) == id && idAt(x, y + 1) == id && idAt(x, y - 1) == id)
                    continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) paint.Put(x + dx, y + dy, c);
            }
    }
    // Counts the findables out of view, whose labels stack up from the bottom left corner at y =
    // 8, 30, 52 and so on.
    int listed = 0;
    for (const FindableDifficulty& f : findables) {
        const auto c = ScoreColour(f.score);
        const std::string text = Label(f);
        int x = 0, y = 0;
        if (f.areaPx > 0) {
            x = f.left;
            y = f.top + 5;
            // The label goes above the object unless it would leave the top. With h = 720 and
            // f.top = 702, y is 707 and 707 + 14 exceeds 718, so the label moves below the object.
            if (y + kTextHeight > h - 2) y = f.bottom - kTextHeight - 5;
        } else if (f.projected && f.screenX >= 0.0f && f.screenY >= 0.0f && f.screenX < static_cast<float>(w) &&
                   f.screenY < static_cast<float>(h)) {
            // No pixel shows but the position falls within the frame, as when something covers the
            // object. The circle marks where it is.
            paint.Circle(f.screenX, f.screenY, 14.0f, c);
            x = static_cast<int>(f.screenX) - Painter::Width(text) / 2;
            y = static_cast<int>(f.screenY) + 20;
        } else {
            const std::string away = text + " (OUT OF VIEW)";
            paint.Text(8, 8 + listed++ * (kTextHeight + 8), away, c);
            continue;
        }
        // std::clamp requires the upper limit not to be below the lower one. The inner max sees to
        // that for a label wider than the frame, which then starts at 4.
        x = std::clamp(x, 4, std::max(4, w - Painter::Width(text) - 4));
        y = std::clamp(y, 4, std::max(4, h - kTextHeight - 4));
        paint.Text(x, y, text, c);
    }
    return out;
}

} // namespace

// Undoes the sRGB curve, goes to XYZ relative to the white point and from there to Lab. White
// (255, 255, 255) makes X, Y and Z all 1, so L is 100 and a and b are 0, up to rounding.
Lab SrgbToLab(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // A channel has just 256 values, so the power function runs once for each and not for each
    // pixel. Initialisation of a local static is also guarded between threads.
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[static_cast<std::size_t>(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    const double R = linear[r], G = linear[g], B = linear[b];
    const double X = (0.4124564 * R + 0.3575761 * G + 0.1804375 * B) / 0.95047;
    const double Y = 0.2126729 * R + 0.7151522 * G + 0.0721750 * B;
    const double Z = (0.0193339 * R + 0.1191920 * G + 0.9503041 * B) / 1.08883;
    auto f = [](double t) {
        constexpr double d = 6.0 / 29.0;
        // Near black the cube root is replaced by a straight line, as its slope grows without
        // limit towards 0. Both branches give 6/29 where they meet.
        return t > d * d * d ? std::cbrt(t) : t / (3.0 * d * d) + 4.0 / 29.0;
    };
    const double fx = f(X), fy = f(Y), fz = f(Z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// The CIEDE2000 colour difference with all weights at 1; equal colours give 0. Lightness, chroma
// and hue differences are each scaled by how large the two colours' means are.
double Ciede2000(const Lab& x, const Lab& y)
{
    const double C1 = std::hypot(x.a, x.b), C2 = std::hypot(y.a, y.b);
    const double Cbar7 = std::pow((C1 + C2) / 2.0, 7.0);
    const double p25 = std::pow(25.0, 7.0);
    // G is 0.5 for greys and goes towards 0 for strong colours, so the a axis is stretched by up
    // to 1.5 where chroma is low.
    const double G = 0.5 * (1.0 - std::sqrt(Cbar7 / (Cbar7 + p25)));
    const double a1 = (1.0 + G) * x.a, a2 = (1.0 + G) * y.a;
    const double C1p = std::hypot(a1, x.b), C2p = std::hypot(a2, y.b);
    auto hue = [](double b, double a) {
        // A grey has no hue. It gets 0, which the sum in hbar further down relies on.
        if (a == 0.0 && b == 0.0) return 0.0;
        double h = Degrees(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
    const double dL = y.L - x.L, dC = C2p - C1p;
    double dh = 0.0;
    if (C1p * C2p != 0.0) {
        // Takes the short way round the circle: from 350 to 10 degrees the difference is -340, and
        // adding 360 gives 20.
        dh = h2 - h1;
        if (dh > 180.0) dh -= 360.0;
        if (dh < -180.0) dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(C1p * C2p) * std::sin(Radians(dh / 2.0));
    const double Lbar = (x.L + y.L) / 2.0, Cbar = (C1p + C2p) / 2.0;
    // If one colour is grey its hue is 0, so the plain sum is the hue of the other and must not be
    // halved.
    double hbar = h1 + h2;
    if (C1p * C2p != 0.0) {
        // Hues more than half a circle apart are averaged across zero: 350 and 10 sum to 360, and
        // (360 - 360) / 2 gives 0, where a plain mean would give 180.
        if (std::abs(h1 - h2) <= 180.0)
            hbar = (h1 + h2) / 2.0;
        else
            hbar = h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
    }
    const double T = 1.0 - 0.17 * std::cos(Radians(hbar - 30.0)) + 0.24 * std::cos(Radians(2.0 * hbar)) +
                     0.32 * std::cos(Radians(3.0 * hbar + 6.0)) - 0.20 * std::cos(Radians(4.0 * hbar - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((hbar - 275.0) / 25.0, 2.0));
    const double Cbar7p = std::pow(Cbar, 7.0);
    const double RC = 2.0 * std::sqrt(Cbar7p / (Cbar7p + p25));
    const double SL = 1.0 + 0.015 * (Lbar - 50.0) * (Lbar - 50.0) / std::sqrt(20.0 + (Lbar - 50.0) * (Lbar - 50.0));
    const double SC = 1.0 + 0.045 * Cbar, SH = 1.0 + 0.015 * Cbar * T;
    // Couples chroma and hue differences for hues around 275 degrees, where dTheta peaks;
    // elsewhere it fades to almost nothing.
    const double RT = -std::sin(Radians(2.0 * dTheta)) * RC;
    const double l = dL / SL, c = dC / SC, hh = dH / SH;
    // The coupling term may be negative, so the sum is kept from falling below 0 before the root,
    // which would otherwise give NaN.
    return std::sqrt(std::max(0.0, l * l + c * c + hh * hh + RT * c * hh));
}

double DifficultyScore(int areaPx, double contrast, double visibleFraction)
{
    // Area counts by its logarithm: 20 pixels or fewer give 0, 200 give 0.5 and 2000 or more give
    // 1. An area of 0 is kept away from the logarithm.
    const double a = areaPx > 0 ? std::clamp(std::log10(areaPx / 20.0) / 2.0, 0.0, 1.0) : 0.0;
    const double c = std::clamp(contrast / 30.0, 0.0, 1.0);
    const double v = std::clamp(visibleFraction, 0.0, 1.0);
    // How plainly the start view shows it, helped by how often the player's other views show it
    // at all; one that the start view does not show at all is found only by looking about.
    const double ease = std::max(std::sqrt(a * c) * (0.4 + 0.6 * v), 0.25 * v);
    // With 200 pixels, contrast 15 and half of the poses, a and c are 0.5, so ease is 0.5 * 0.7 =
    // 0.35 and the score 0.65. With no pixel in the start view ease is at most 0.25, so the score
    // is 0.75 or more.
    return std::clamp(1.0 - ease, 0.0, 1.0);
}

// Takes all scenes through one world and stops at the first one that fails to load or render,
// whereas CheckContent goes on and gathers every failure.
Result<std::vector<LevelDifficulty>> MeasureDifficulty(const std::filesystem::path& content,
                                                       DifficultyRenderer& renderer, const DifficultyOptions& options)
{
    // Scenes log what they miss as they start; the content check is the place for that.
    LogCapture quiet;
    Log::SetEcho(false);
    struct EchoBack {
        ~EchoBack() { Log::SetEcho(true); }
    } echoBack;

    HeadlessConfig config;
    config.content = content;
    // Must equal the size of the renderer's pictures, since WorldToScreenPoint results are used as
    // pixel positions in them.
    config.screenWidth = kDifficultyWidth;
    config.screenHeight = kDifficultyHeight;
    // A returning player: no first-run tutorial over the first level.
    config.prefs = PreferencesStore::OpenInMemory();
    config.prefs->SetInt("TutorialCompleted", 1);
    auto made = CreateHeadlessWorld(std::move(config));
    if (!made) return made.GetError();
    HeadlessWorld hw = std::move(made).Value();
    if (!options.generatedFolder.empty()) hw.content->SetGeneratedFolder(options.generatedFolder);
    World& world = *hw.world;

    std::vector<LevelDifficulty> levels;
    // One buffer for all id pictures, overwritten by each render.
    std::vector<std::uint32_t> ids;
    const std::vector<std::string>& scenes = hw.content->SceneList();
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        auto loaded = world.LoadSceneNow(static_cast<int>(i));
        if (!loaded) return loaded.GetError();
        world.Step();
        Scene* scene = world.ActiveScene();
        Camera* camera = Camera::Main();
        // Scenes without a camera or without findables are left out, so the result may have fewer
        // entries than the scene list; each entry carries its scene name for that reason.
        if (!scene || !camera) continue;
        std::vector<SceneObject*> findables;
        for (std::size_t r = 0; r < scene->RootCount(); ++r) Collect(*scene->Root(r), findables);
        if (findables.empty()) continue;

        LevelDifficulty level;
        level.scene = scenes[i];
        // Keyed by address, so it is built anew for each scene and is of use only while that scene
        // is loaded.
        std::unordered_map<const Renderer*, std::uint32_t> idOfRenderer;
        for (std::size_t k = 0; k < findables.size(); ++k)
            MapRenderers(*findables[k], static_cast<std::uint32_t>(k + 1), idOfRenderer);
        auto idOf = [&](const Renderer& r) -> std::uint32_t {
            auto it = idOfRenderer.find(&r);
            return it == idOfRenderer.end() ? 0u : it->second;
        };

        Frame colour;
        {
            // The block ends before the ids are rendered, and the canvases are on again by then.
            // They are off for the colours so that no interface element enters the contrast.
            CanvasesOff off(world);
            auto frame = renderer.RenderColour(world);
            if (!frame) return MakeError(fmt::format("{}: {}", scenes[i], frame.Message()));
            colour = std::move(frame).Value();
        }
        if (auto r = renderer.RenderIds(world, idOf, ids); !r)
            return MakeError(fmt::format("{}: {}", scenes[i], r.Message()));
        // MeasureStart and Annotate index the ids and the colours with the same width and height.
        // Pictures that differ in size would make them read past the end.
        if (colour.width * colour.height <= 0 ||
            ids.size() != static_cast<std::size_t>(colour.width) * static_cast<std::size_t>(colour.height) ||
            colour.rgba.size() < ids.size() * 4u)
            return MakeError(fmt::format("{}: the renderer gave pictures of different sizes", scenes[i]));
        // Copied because the poses below reuse ids, while Annotate still needs the start view at
        // the end.
        const std::vector<std::uint32_t> startIds = ids;
        for (std::size_t k = 0; k < findables.size(); ++k) {
            FindableDifficulty f;
            f.object = findables[k]->Path();
            MeasureStart(startIds, colour, static_cast<std::uint32_t>(k + 1), f);
            f.areaFraction = static_cast<double>(f.areaPx) / (static_cast<double>(colour.width) * colour.height);
            // Has to be computed here, while the camera still stands at the start view. A positive
            // z means the point lies in front of the camera.
            Vec3 s = camera->WorldToScreenPoint(findables[k]->Position());
            f.projected = s.z > 0.0f;
            f.screenX = s.x, f.screenY = s.y;
            level.findables.push_back(std::move(f));
        }

        // Kept because each pose overwrites them. The world is not stepped between poses, so no
        // script moves the camera or the objects.
        const Vec3 position = camera->Owner().Position();
        const Quat rotation = camera->Owner().Rotation();
        const float size = camera->orthographicSize;
        const std::vector<CameraPose> poses = SamplePoses(*camera, findables);
        // One longer than the list, so an id is its own index. Entry 0, for pixels of no findable,
        // is not counted.
        std::vector<int> seenFrom(findables.size() + 1, 0), counts(findables.size() + 1, 0);
        for (const CameraPose& pose : poses) {
            camera->Owner().SetPosition(pose.position);
            camera->Owner().SetRotation(pose.rotation);
            if (pose.size > 0.0f) camera->orthographicSize = pose.size;
            auto r = renderer.RenderIds(world, idOf, ids);
            if (!r) return MakeError(fmt::format("{}: {}", scenes[i], r.Message()));
            std::fill(counts.begin(), counts.end(), 0);
            for (std::uint32_t id : ids)
                if (id > 0 && id < counts.size()) ++counts[id];
            // A pose counts once for a findable, and only from kVisiblePixels upwards, so a sliver
            // at an edge does not pass as seen.
            for (std::size_t k = 1; k < counts.size(); ++k)
                if (counts[k] >= kVisiblePixels) ++seenFrom[k];
        }
        // Puts the camera back to the start view, so the last sampled pose does not linger in the
        // world.
        camera->Owner().SetPosition(position);
        camera->Owner().SetRotation(rotation);
        camera->orthographicSize = size;

        // A loop of its own, because the share of poses is known only after the last one. Without
        // poses it is 0.
        for (std::size_t k = 0; k < level.findables.size(); ++k) {
            FindableDifficulty& f = level.findables[k];
            f.visibleFraction =
                poses.empty() ? 0.0 : static_cast<double>(seenFrom[k + 1]) / static_cast<double>(poses.size());
            // Keeps eight decimals, as small areas would vanish at four: 20 of 921600 pixels are
            // 0.0000217, which Round4 alone would turn into 0.
            f.areaFraction = Round4(f.areaFraction * 1e4) / 1e4;
            f.contrast = Round4(f.contrast);
            f.visibleFraction = Round4(f.visibleFraction);
            // Computed from the rounded values, so the score can be worked out again from the
            // numbers in the JSON.
            f.score = Round4(DifficultyScore(f.areaPx, f.contrast, f.visibleFraction));
            // Needs both a strong contrast and a large area. The mark shows in the printed table
            // and is not part of the JSON.
            f.trivial = f.contrast > kTrivialContrast && f.areaPx > kTrivialAreaFraction * colour.width * colour.height;
        }
        // Comes after the scores, which set the colours and the labels.
        if (options.pictures) level.picture = Annotate(colour, startIds, level.findables);
        levels.push_back(std::move(level));
    }
    return levels;
}

nlohmann::json DifficultyJson(const std::vector<LevelDifficulty>& levels)
{
    // Made an array explicitly, since a default value would be written as null and not as [] when
    // there is no level.
    nlohmann::json out = nlohmann::json::array();
    for (const LevelDifficulty& level : levels) {
        nlohmann::json list = nlohmann::json::array();
        for (const FindableDifficulty& f : level.findables)
            list.push_back({{"object", f.object},
                            {"areaPx", f.areaPx},
                            {"areaFraction", f.areaFraction},
                            {"contrast", f.contrast},
                            {"visibleFraction", f.visibleFraction},
                            {"score", f.score}});
        out.push_back({{"scene", level.scene}, {"findables", std::move(list)}});
    }
    return {{"levels", std::move(out)}};
}

Result<void> WriteDifficultyPictures(const std::vector<LevelDifficulty>& levels, const std::filesystem::path& dir)
{
    for (const LevelDifficulty& level : levels) {
        // Levels measured without pictures have an empty frame and write no file.
        if (level.picture.width <= 0) continue;
        heatmap::Picture p;
        p.width = level.picture.width;
        p.height = level.picture.height;
        p.rgba.resize(level.picture.rgba.size());
        const std::size_t row = static_cast<std::size_t>(p.width) * 4u;
        // Turns the rows over: a frame starts with its bottom row, the PNG with its top one. With
        // 720 rows, row 0 of the file is row 719 of the frame.
        for (int y = 0; y < p.height; ++y)
            std::copy_n(&level.picture.rgba[static_cast<std::size_t>(p.height - 1 - y) * row], row,
                        &p.rgba[static_cast<std::size_t>(y) * row]);
        // Every fourth byte is alpha. It is set to opaque, so whatever the renderer left there
        // does not show in the file.
        for (std::size_t k = 3; k < p.rgba.size(); k += 4) p.rgba[k] = 255;
        // The first file that fails ends the writing, and those before it stay. The folder has to
        // exist, which CheckCommand sees to beforehand.
        if (auto w = heatmap::WritePng(dir / (level.scene + ".png"), p); !w) return w.GetError();
    }
    return {};
}

} // namespace spy::check
