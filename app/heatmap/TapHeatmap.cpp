/*
 * Records where the player taps in each scene and draws those taps over a picture of the scene as
 * a heat map. AfterFrame pairs a press with its release, decides the outcome at the press and
 * stores the tap under the active scene's name. The background comes either from a frame rendered
 * after a tap or from a screenshot handed in. Render and WriteAll later turn the stored taps and
 * picture into images, and TapsJson lists the same taps as data. Tap positions keep the screen's
 * coordinates, with y up from the bottom, until RenderHeatmap converts them.
 */
#include "app/heatmap/TapHeatmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

#include <fmt/format.h>
#include <unistd.h>

#include "app/sim/ScenarioRunner.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/render/Screen.h"
#include "engine/services/OutputFile.h"
#include "engine/spatial/BoxCollider2D.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/Physics.h"
#include "engine/ui/UIEventSystem.h"
#include "game/Scripts/Core/Main/System/HiddenObj.h"
#include "game/play/HiddenObject.h"
#include "game/play/HiddenObjectManager.h"

#include <stb/stb_image.h>
// The writer's own copy, kept inside this file: the window back end has another.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace spy::heatmap {

using nlohmann::json;

namespace {

/// Whether `object` or one of its parents is a findable.
bool IsFindable(const SceneObject* object)
{
    // The walk starts at the object itself, so a collider on a child counts for the findable above
    // it. A null object gives false.
    for (; object; object = object->Parent())
        if (object->GetComponent<HiddenObject>() || object->GetComponent<Scripts::Core::Main::System::HiddenObj>())
            return true;
    return false;
}

// Tries the 3D colliders first, and their hit settles the outcome: a plain 3D collider under the
// point gives a miss even if a findable's 2D box is there too. The 2D boxes are asked only when no
// 3D collider was hit and the camera is orthographic. Nothing means that no collider was found, or
// that there is no main camera.
TapOutcome Classify(Vec2 screen)
{
    Camera* camera = Camera::Main();
    if (!camera) return TapOutcome::Nothing;
    PhysicsWorld& physics = PhysicsWorld::Current();
    RaycastHit hit;
    if (physics.Raycast(camera->ScreenPointToRay(screen), hit))
        return IsFindable(&hit.collider->Owner()) ? TapOutcome::Hit : TapOutcome::Miss;
    if (camera->orthographic)
        if (BoxCollider2D* box = physics.PickPoint2D(Vec2(camera->ScreenToWorldPoint(Vec3(screen, 0.0f)))))
            return IsFindable(&box->Owner()) ? TapOutcome::Hit : TapOutcome::Miss;
    return TapOutcome::Nothing;
}

// These words are the values of "outcome" in the JSON. The return after the switch covers a value
// outside the enumerators.
const char* OutcomeName(TapOutcome outcome)
{
    switch (outcome) {
    case TapOutcome::Hit: return "hit";
    case TapOutcome::Miss: return "miss";
    case TapOutcome::Nothing: return "nothing";
    }
    return "nothing";
}

using Colour = std::array<float, 3>;

/// The heat colour of a density from 0 to 1: blue, cyan, yellow, red.
Colour Heat(float d)
{
    static const std::array<Colour, 4> stops{{{0, 0, 255}, {0, 255, 255}, {255, 255, 0}, {255, 0, 0}}};
    float x = std::clamp(d, 0.0f, 1.0f) * 3.0f;
    // Capping at 2.999 keeps the index at 2 or less, so stops[i + 1] stays inside the table. A
    // density of 1 gives x = 3, i = 2 and t = 1, which is exactly red; 0.5 gives x = 1.5, halfway
    // between cyan and yellow.
    auto i = static_cast<std::size_t>(std::min(x, 2.999f));
    float t = x - static_cast<float>(i);
    Colour out;
    for (std::size_t c = 0; c < 3; ++c) out[c] = stops[i][c] + (stops[i + 1][c] - stops[i][c]) * t;
    return out;
}

// Mixes a colour into one pixel and makes the pixel opaque. Points outside the picture are
// ignored, so callers may draw shapes across its edge. Alpha must lie between 0 and 1 for the
// result to fit a byte: 100 mixed with 255 at 0.15 gives 123.25, stored as 123.
void Blend(Picture& p, int x, int y, const Colour& colour, float alpha)
{
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    std::uint8_t* px =
        &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4];
    for (std::size_t c = 0; c < 3; ++c)
        px[c] = static_cast<std::uint8_t>(std::lround(px[c] * (1.0f - alpha) + colour[c] * alpha));
    px[3] = 255;
}

} // namespace

Result<Picture> ReadPng(const std::filesystem::path& file)
{
    int w = 0, h = 0, channels = 0;
    // Textures load bottom row first for the GPU; a picture here is read as it is stored.
    stbi_set_flip_vertically_on_load_thread(0);
    // The last argument asks for four channels whatever the file holds, so the buffer is always
    // width * height * 4 bytes, the layout Picture uses.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) return MakeError(fmt::format("{}: cannot read the picture", file.string()));
    Picture p{w, h,
              std::vector<std::uint8_t>(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)};
    stbi_image_free(data);
    return p;
}

Result<void> WritePng(const std::filesystem::path& file, const Picture& picture)
{
    // Encoded in memory first: the file is written whole or not at all.
    std::string encoded;
    // Captures nothing, because stb takes a plain function pointer; the string to append to
    // arrives through the context argument.
    auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &encoded, picture.width, picture.height, 4, picture.rgba.data(),
                                picture.width * 4))
        return MakeError(fmt::format("{}: cannot encode the picture", file.string()));
    return WriteOutputFile(file, encoded);
}

// Works in layers on a copy of the background: darken, add up the density of all taps, colour it,
// then draw a dot for each tap on top. The picture and the screen the taps were made on may differ
// in size, since every tap is scaled by its own screen size.
Picture RenderHeatmap(const Picture& background, const std::vector<Tap>& taps)
{
    Picture out = background;
    // Without a background the canvas takes the first tap's screen size, or 640 by 360 when there
    // are no taps either. Its grey of 40 is halved to 20 by the darkening below.
    if (out.width <= 0 || out.height <= 0) {
        out.width = taps.empty() ? 640 : taps.front().screenWidth;
        out.height = taps.empty() ? 360 : taps.front().screenHeight;
        out.rgba.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 40);
    }
    const std::size_t pixels = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
    // Darkened, so the heat and the dots stand out on any picture.
    for (std::size_t i = 0; i < pixels; ++i) {
        for (std::size_t c = 0; c < 3; ++c) out.rgba[i * 4 + c] = static_cast<std::uint8_t>(out.rgba[i * 4 + c] / 2);
        out.rgba[i * 4 + 3] = 255;
    }
    // Each tap in the picture's pixels, top row first.
    std::vector<Vec2> at;
    // Scales each tap and turns y over. A tap at (640, 180) on a 1280 by 720 screen lands at (320,
    // 270) in a 640 by 360 picture: 360 - 180 * 360 / 720. The lower bound of 1 prevents a
    // division by zero. Entry i belongs to taps[i], which the dots below rely on.
    for (const Tap& t : taps)
        at.push_back(Vec2(t.position.x * static_cast<float>(out.width) / static_cast<float>(std::max(t.screenWidth, 1)),
                          static_cast<float>(out.height) - t.position.y * static_cast<float>(out.height) /
                                                               static_cast<float>(std::max(t.screenHeight, 1))));
    // The spread follows the longer side, so the map looks alike at any resolution. At 1280 pixels
    // sigma is 25.6, the reach is 77 and the bell is 155 pixels square; beyond three sigmas its
    // value is about a hundredth of the peak and is left out.
    const float sigma = static_cast<float>(std::max(out.width, out.height)) / 50.0f;
    const int reach = static_cast<int>(std::ceil(sigma * 3.0f));
    // One bell, worked out once and added at each tap's nearest pixel: thousands of taps then
    // cost additions, not exponentials (half a pixel off is nothing at a sigma of dozens).
    const int side = 2 * reach + 1;
    std::vector<float> bell(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            bell[static_cast<std::size_t>(dy + reach) * static_cast<std::size_t>(side) +
                 static_cast<std::size_t>(dx + reach)] =
                std::exp(-static_cast<float>(dx * dx + dy * dy) / (2.0f * sigma * sigma));
    std::vector<float> density(pixels, 0.0f);
    for (Vec2 p : at) {
        // Taps far off the picture (a screen that was resized) add nothing.
        if (!(std::abs(p.x) < 1e6f && std::abs(p.y) < 1e6f)) continue;
        const int cx = static_cast<int>(std::lround(p.x)), cy = static_cast<int>(std::lround(p.y));
        // The bell's square is clipped to the picture. For a tap wholly outside, the lower bound
        // passes the upper one and the loops do not run.
        const int x0 = std::max(cx - reach, 0), x1 = std::min(cx + reach, out.width - 1);
        for (int y = std::max(cy - reach, 0); y <= std::min(cy + reach, out.height - 1); ++y) {
            // The bell's centre is at (reach, reach), so the picture's offset from the tap is
            // shifted by reach to index it.
            const float* row = &bell[static_cast<std::size_t>(y - cy + reach) * static_cast<std::size_t>(side)];
            float* target = &density[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width)];
            for (int x = x0; x <= x1; ++x) target[x] += row[x - cx + reach];
        }
    }
    // Densities are divided by the highest one, so the hottest pixel is always full red, even with
    // a single tap. Colours therefore compare places within one picture, not one level with
    // another.
    const float peak = density.empty() ? 0.0f : *std::max_element(density.begin(), density.end());
    if (peak > 0.0f)
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                float d = density[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                                  static_cast<std::size_t>(x)] /
                          peak;
                // Below 2 percent of the peak the background is left alone. Above it the opacity
                // rises with the heat, from about 0.16 to 0.65 at the peak, so the scene still
                // shows through.
                if (d > 0.02f) Blend(out, x, y, Heat(d), 0.15f + 0.5f * d);
            }
    // At 1280 pixels the dot's radius is 6.4 and the white ring adds 1.5, so the square scanned
    // reaches 8 pixels each way. Small pictures keep a radius of 3.
    const float radius = std::max(3.0f, static_cast<float>(std::max(out.width, out.height)) / 200.0f);
    for (std::size_t i = 0; i < taps.size(); ++i) {
        static const Colour kHit{40, 220, 60}, kMiss{235, 40, 40}, kNothing{60, 140, 255}, kRing{255, 255, 255};
        const Colour& fill = taps[i].outcome == TapOutcome::Hit    ? kHit
                             : taps[i].outcome == TapOutcome::Miss ? kMiss
                                                                   : kNothing;
        const int r = static_cast<int>(std::ceil(radius + 1.5f));
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const float dist = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
                const int x = static_cast<int>(std::lround(at[i].x)) + dx,
                          y = static_cast<int>(std::lround(at[i].y)) + dy;
                if (dist <= radius)
                    Blend(out, x, y, fill, 1.0f);
                else if (dist <= radius + 1.5f)
                    Blend(out, x, y, kRing, 1.0f);
            }
    }
    return out;
}

// Forgets a press still waiting for its release, so a release in the new run cannot complete it.
// The taps and pictures gathered so far stay.
void TapHeatmap::BeginRun() { m_down = false; }

// Creates an empty level when the name is new, unlike TapsOf, which only looks.
TapHeatmap::Level& TapHeatmap::LevelOf(const std::string& name) { return m_levels[name]; }

const std::vector<Tap>& TapHeatmap::TapsOf(const std::string& level) const
{
    // A static empty list lets the method return a reference for an unknown level too.
    static const std::vector<Tap> kNone;
    auto it = m_levels.find(level);
    return it == m_levels.end() ? kNone : it->second.taps;
}

// Goes through a temporary PNG, as the capture writes to a file. The process id and the counter
// keep names apart between processes and between calls. The level's picture is replaced only when
// both the capture and the reading succeed; the file is removed either way, and an error in
// removing it is ignored.
Result<void> TapHeatmap::Capture(World& world, sim::FrameCapture& capture, const std::string& level)
{
    static int counter = 0;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / fmt::format("spyglass-heatmap-{}-{}.png", getpid(), counter++);
    auto done = capture.Capture(world, file);
    if (done) {
        auto picture = ReadPng(file);
        if (picture)
            LevelOf(level).picture = std::move(picture).Value();
        else
            done = picture.GetError();
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return done;
}

Result<void> TapHeatmap::CaptureLevel(World& world, sim::FrameCapture& capture)
{
    Scene* scene = world.ActiveScene();
    // Having no active scene counts as success with nothing to do.
    if (!scene) return {};
    return Capture(world, capture, scene->Name());
}

// Expects to run once after each frame, since it reads that frame's press and release. The press
// is handled first, so a press and release within one frame still make a tap. The tap is stored
// before any rendering, so an error returned from here concerns only the background picture.
Result<void> TapHeatmap::AfterFrame(World& world, const std::function<sim::FrameCapture*()>& capture)
{
    InputState& input = InputState::Current();
    Scene* scene = world.ActiveScene();
    if (input.PointerDown()) {
        // What a tap here would hit is decided now: a found object may be gone at its release.
        m_down = true;
        m_downAt = input.PointerPosition();
        UIEventSystem* ui = UIEventSystem::Current();
        m_downOverUi = ui && ui->IsPointerOverUI(m_downAt);
        m_downOutcome = Classify(m_downAt);
    }
    if (!input.PointerUp() || !m_down || !scene) return {};
    m_down = false;
    float threshold = 10.0f;
    // The manager's own limit is used when there is one, and 10 otherwise.
    if (HiddenObjectManager* manager = HiddenObjectManager::Instance.Get()) threshold = manager->clickThreshold;
    const Vec2 at = input.PointerPosition();
    // A press that began over the UI, or a pointer that moved farther than the limit, is not a
    // tap. A distance of exactly the limit still counts.
    if (m_downOverUi || glm::distance(at, m_downAt) > threshold) return {};
    const Screen& screen = Screen::Current();
    Level& level = LevelOf(scene->Name());
    // The name is added just before the level's first tap, so each level appears once and every
    // name in the order has at least one tap.
    if (level.taps.empty()) m_order.push_back(scene->Name());
    level.taps.push_back({at, screen.Width(), screen.Height(), m_downOutcome, world.Time().FrameCount()});
    // Rendered once per level: a frame costs a tenth of a second offscreen, and a session of
    // thousands of taps would otherwise spend minutes re-rendering the same picture.
    if (level.picture.width > 0) return {};
    // The renderer is asked for only when a picture is needed. If it gives none, the tap stays and
    // the next tap in this level asks again.
    if (sim::FrameCapture* renderer = capture ? capture() : nullptr) return Capture(world, *renderer, scene->Name());
    return {};
}

// Replaces any picture the level has, and AfterFrame then renders none of its own. It does not add
// the level to the order, so a scene with a screenshot but no taps gets no heat map file.
Result<void> TapHeatmap::NoteScreenshot(World& world, const std::filesystem::path& png)
{
    Scene* scene = world.ActiveScene();
    if (!scene) return {};
    auto picture = ReadPng(png);
    if (!picture) return picture.GetError();
    LevelOf(scene->Name()).picture = std::move(picture).Value();
    return {};
}

// Taps are grouped by level in the order the levels were first tapped, so frame numbers need not
// rise through the whole array when the player returns to a level. Positions are raw, with y up
// from the bottom, and "size" is the screen they refer to.
json TapHeatmap::TapsJson() const
{
    json out = json::array();
    for (const std::string& name : m_order)
        for (const Tap& t : m_levels.at(name).taps)
            out.push_back(json{{"frame", t.frame},
                               {"scene", name},
                               {"screen", json::array({t.position.x, t.position.y})},
                               {"size", json::array({t.screenWidth, t.screenHeight})},
                               {"outcome", OutcomeName(t.outcome)}});
    return out;
}

Result<Picture> TapHeatmap::Render(const std::string& level) const
{
    auto it = m_levels.find(level);
    if (it == m_levels.end() || it->second.taps.empty())
        return MakeError(fmt::format("no taps in the level \"{}\"", level));
    // The level may have no picture yet; RenderHeatmap then draws on a plain grey canvas.
    return RenderHeatmap(it->second.picture, it->second.taps);
}

// Writes one PNG per tapped level and returns the paths in order of first tap. The first failure
// ends it with that error, and files written before it remain in the folder.
Result<std::vector<std::filesystem::path>> TapHeatmap::WriteAll(const std::filesystem::path& folder) const
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that already exists sets no error, so the second test confirms that the path really
    // is a directory.
    if (ec || !std::filesystem::is_directory(folder, ec))
        return MakeError(fmt::format("cannot make the heat map folder {}", folder.string()));
    std::vector<std::filesystem::path> written;
    for (const std::string& level : m_order) {
        auto picture = Render(level);
        if (!picture) return picture.GetError();
        // A scene name is a content path; its folders become part of the file's name.
        std::string name = level;
        // Without this, a name such as "a/b" would point into a subfolder that was never created;
        // it becomes "a_b.png".
        std::replace(name.begin(), name.end(), '/', '_');
        std::replace(name.begin(), name.end(), '\\', '_');
        std::filesystem::path file = folder / (name + ".png");
        if (auto w = WritePng(file, picture.Value()); !w) return w.GetError();
        written.push_back(file);
    }
    return written;
}

} // namespace spy::heatmap
