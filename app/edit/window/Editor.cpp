/*
 * Drives an interactive scene editor that draws itself inside the world it edits. Update polls the
 * background check, syncs the built scene with the session's document, steps the world, then lays
 * out a flat list of widgets in screen coordinates and hands it to the overlay. Mouse events are
 * brought into the same coordinates and tested against the widgets of the latest layout, whose id
 * strings are the commands Click interprets. Edits go to the EditSession; a handle drag moves the
 * built objects first and is written on release. The selection holds ObjectKeys rather than
 * outline pointers, so it outlasts an outline rebuild. During a play-test the widgets are gone and
 * events go to the game, apart from F5 and the request to end the run.
 */
#include "app/edit/window/Editor.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <fmt/format.h>

#include "app/edit/NewFlatLevel.h"
#include "engine/backends/sdl_gl/ScaledOutput.h"
#include "engine/backends/sdl_gl/SdlInput.h"
#include "engine/backends/sdl_gl/SdlWindow.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/FieldJson.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/spatial/BoxCollider2D.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Collider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"

// POSIX leaves this declaration to the program. StartCheck passes it on so that the check runs
// with the editor's own environment.
extern char** environ;

namespace spy::edit {

using nlohmann::json;

namespace {

// The panel sizes are in pixels of the Screen, with the origin at the top left and y down. The
// layout functions, InView and OnWheel share them, so what is drawn and what reacts to the pointer
// stay the same area.
constexpr float kToolbar = 32.0f;
constexpr float kTreeWidth = 260.0f;
constexpr float kInspectorWidth = 360.0f;
constexpr float kBottom = 130.0f;
// The height of a line in the panels and also the unit of scrolling: a scroll offset divided by it
// gives the first row shown.
constexpr float kRow = 20.0f;
// A length on the screen, not in the world, so the handles stay equally long however far away the
// object is.
constexpr float kHandleLength = 90.0f;
// Applied to the resulting local coordinate, not to the distance moved: a drag ending at 1.1 lands
// on 1.0.
constexpr float kSnapMove = 0.25f;
// In degrees, and applied to the turn of the drag rather than to the resulting angle.
constexpr float kSnapAngle = 15.0f;

const Vec4 kPanel{0.11f, 0.12f, 0.15f, 0.94f};
const Vec4 kBar{0.16f, 0.17f, 0.21f, 0.97f};
const Vec4 kButton{0.24f, 0.26f, 0.32f, 1.0f};
const Vec4 kButtonOn{0.25f, 0.42f, 0.68f, 1.0f};
const Vec4 kSelected{0.22f, 0.36f, 0.62f, 0.95f};
const Vec4 kHeader{0.18f, 0.2f, 0.26f, 1.0f};
const Vec4 kEditing{0.3f, 0.3f, 0.12f, 1.0f};
// Zero alpha draws no background, but a widget of this colour with an id still takes clicks; the
// tree rows rely on that.
const Vec4 kNone{0.0f};
const Vec4 kMuted{0.62f, 0.65f, 0.72f, 1.0f};
const Vec4 kError{1.0f, 0.55f, 0.5f, 1.0f};
// Indexed by axis number: 0 is x, 1 is y, 2 is z.
const Vec4 kAxis[3] = {{0.95f, 0.3f, 0.3f, 1.0f}, {0.35f, 0.9f, 0.35f, 1.0f}, {0.35f, 0.55f, 1.0f, 1.0f}};

// A widget left without an id is passed over by the click search, so a label laid over a row lets
// the row below it receive the click.
Widget Box(Vec2 at, Vec2 size, Vec4 color, std::string text = {}, std::string id = {})
{
    Widget w;
    w.at = at;
    w.size = size;
    w.color = color;
    w.text = std::move(text);
    w.id = std::move(id);
    return w;
}

// Stores a line as its start, length, width and an angle in degrees, counted counterclockwise as
// seen. Screen y runs down, hence the minus sign: from (0, 0) to (0, -10), straight up, gives 90.
// Code that needs the far end must use the direction (cos, -sin) to undo this, as OnMouseDown
// does.
Widget Line(Vec2 from, Vec2 to, Vec4 color, float width, std::string id = {})
{
    Widget w;
    w.line = true;
    w.at = from;
    w.size = Vec2(glm::length(to - from), width);
    w.angle = glm::degrees(std::atan2(-(to.y - from.y), to.x - from.x));
    w.color = color;
    w.id = std::move(id);
    return w;
}

// Projects the point onto the segment and clamps to its ends. For p (3, 4) and a segment from (0,
// 0) to (10, 0), t is 0.3 and the distance 4. A segment of no length takes t = 0, which avoids the
// division by zero and measures to a.
float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b)
{
    Vec2 ab = b - a;
    float t = glm::dot(ab, ab) > 0.0f ? std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// Rounds to the nearest multiple of step, which must not be zero: 0.3 with a step of 0.25 becomes
// 0.25.
float Snap(float v, float step) { return std::round(v / step) * step; }

/// A value as the inspector shows it on one line.
std::string Short(const json& v)
{
    // Strings appear without their quotes. The replace handler keeps dump from throwing on text
    // that is not valid UTF-8.
    std::string text = v.is_string() ? v.get<std::string>() : v.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 120) text = text.substr(0, 117) + "...";
    return text;
}

// Escapes one key for use in a JSON Pointer, where "/" separates parts and "~" starts an escape:
// "a/b~c" becomes "a~1b~0c". Going character by character keeps the "~" of a fresh "~1" from being
// escaped again.
std::string Escape(const std::string& part)
{
    std::string out;
    for (char c : part) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

} // namespace

Editor::Editor(SdlWindow& window, World& world, ContentLibrary& library, SdlInput& input,
               std::unique_ptr<EditSession> session, Options options)
    : m_window(window),
      m_world(world),
      m_library(library),
      m_input(input),
      m_session(std::move(session)),
      m_options(std::move(options))
{
    // Takes *m_session and not the parameter, which has been moved from by now.
    m_view = std::make_unique<EditorView>(m_world, m_library, *m_session);
    // The palette: every blueprint and model of the content.
    std::error_code ec;
    // With an error_code a folder that is missing does not throw: the iterator is the end, the
    // loop body is skipped and the palette simply has no entries from there.
    for (const char* folder : {"blueprints", "models"})
        for (auto it = std::filesystem::recursive_directory_iterator(m_library.Root() / folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::filesystem::path p = it->path();
            const std::string ext = p.extension().string();
            if (!it->is_regular_file() || (ext != ".json" && ext != ".glb" && ext != ".gltf")) continue;
            std::string rel = std::filesystem::relative(p, m_library.Root(), ec).generic_string();
            // Blueprints are listed without their extension, "blueprints/lamp.json" as
            // "blueprints/lamp", while models keep theirs. The stored text is both the button's
            // label and the path given to the session's Add.
            if (ext == ".json") rel = rel.substr(0, rel.size() - 5);
            m_paletteItems.push_back(rel);
        }
    // Directory iteration has no defined order, so sorting keeps the palette the same from run to
    // run.
    std::sort(m_paletteItems.begin(), m_paletteItems.end());
    if (auto r = m_view->Sync(true); !r) Report(r);
    // The roots start unfolded, so the tree first shows them and their direct children.
    for (const auto& root : m_session->Outline().Roots()) m_expanded.insert(root->Key());
}

Editor::~Editor()
{
    // The test for a positive pid matters: kill with 0 or -1 would signal a whole group of
    // processes. Waiting after the signal reaps the child, so no zombie remains.
    if (m_checkPid > 0) {
        kill(m_checkPid, SIGTERM);
        waitpid(m_checkPid, nullptr, 0);
    }
    if (m_checkPipe >= 0) close(m_checkPipe);
}

// ---------------------------------------------------------------------------------------------
// Geometry.

Vec2 Editor::ScreenSize() const
{
    const Screen& s = Screen::Current();
    return Vec2(static_cast<float>(s.Width()), static_cast<float>(s.Height()));
}

// Goes from window coordinates to drawable pixels, which can be denser, then into the area the
// picture is fitted to, then to screen pixels with y down. With an 800x600 window and screen, a
// 1600x1200 drawable and an area filling it, (100, 50) becomes (200, 1100) and then (100, 50). A
// point in the margin beside the area gives a result outside the screen.
Vec2 Editor::ToScreen(Vec2 window) const
{
    const Vec2 screen = ScreenSize();
    // The lower bound of 1 avoids a division by zero when the window has no size.
    const float sx = static_cast<float>(m_window.DrawableWidth()) / static_cast<float>(std::max(1, m_window.Width()));
    const float sy = static_cast<float>(m_window.DrawableHeight()) / static_cast<float>(std::max(1, m_window.Height()));
    const Vec4 area = ScaledOutput::FitArea(static_cast<int>(screen.x), static_cast<int>(screen.y),
                                            m_window.DrawableWidth(), m_window.DrawableHeight());
    // Window coordinates run down from the top; the drawable's area up from the bottom.
    const Vec2 drawable(window.x * sx, static_cast<float>(m_window.DrawableHeight()) - window.y * sy);
    const Vec2 inFrame = (drawable - Vec2(area.x, area.y)) * Vec2(screen.x / area.z, screen.y / area.w);
    return Vec2(inFrame.x, screen.y - inFrame.y);
}

// The inverse of ToScreen, applied to a point on the first widget with this id. The result is
// empty when the latest layout has no such widget.
std::optional<Vec2> Editor::WindowPointOf(const std::string& id) const
{
    for (const Widget& w : m_widgets) {
        if (w.id != id) continue;
        // For a box this is the middle; for a line it is the point at 80 percent of its length. On
        // a 90-pixel handle that is 72 pixels out, clear of the square at the origin where the
        // axes meet.
        Vec2 centre =
            w.line ? w.at + Vec2(std::cos(glm::radians(w.angle)), -std::sin(glm::radians(w.angle))) * (w.size.x * 0.8f)
                   : w.at + w.size * 0.5f;
        const Vec2 screen = ScreenSize();
        const Vec4 area = ScaledOutput::FitArea(static_cast<int>(screen.x), static_cast<int>(screen.y),
                                                m_window.DrawableWidth(), m_window.DrawableHeight());
        // Here y is turned upward to place the point in the fitted area; the return below turns it
        // down again for the window.
        const Vec2 drawable(area.x + centre.x * area.z / screen.x, area.y + (screen.y - centre.y) * area.w / screen.y);
        const float sx =
            static_cast<float>(m_window.Width()) / static_cast<float>(std::max(1, m_window.DrawableWidth()));
        const float sy =
            static_cast<float>(m_window.Height()) / static_cast<float>(std::max(1, m_window.DrawableHeight()));
        return Vec2(drawable.x * sx, (static_cast<float>(m_window.DrawableHeight()) - drawable.y) * sy);
    }
    return std::nullopt;
}

// Gives screen pixels with y down, while the camera's own screen points have y up. It is empty
// without an editor camera, which includes a play-test, so callers must test the result.
std::optional<Vec2> Editor::ScreenOfWorld(Vec3 world) const
{
    Camera* camera = EditorCamera();
    if (!camera) return std::nullopt;
    Vec3 p = camera->WorldToScreenPoint(world);
    // A point at or behind the camera has no meaningful place on the screen.
    if (p.z <= 0.0f) return std::nullopt;
    return Vec2(p.x, ScreenSize().y - p.y);
}

// Reuses the conversion in WindowPointOf by appending a widget of zero size at the point, whose
// centre is the point itself, and removing it again before returning. WindowPointOf takes the
// first match, so no laid-out widget may use the id "probe".
std::optional<Vec2> Editor::WindowPointOfWorld(Vec3 world) const
{
    auto screen = ScreenOfWorld(world);
    if (!screen) return std::nullopt;
    Widget probe = Box(*screen, Vec2(0.0f), kNone, "", "probe");
    auto* self = const_cast<Editor*>(this);
    self->m_widgets.push_back(probe);
    auto at = WindowPointOf("probe");
    self->m_widgets.pop_back();
    return at;
}

// True for the part of the screen between the panels. The left and top edges belong to it, the
// right and bottom ones do not. The side panels take 260 + 360 pixels, so a screen 620 wide or
// less has no view at all.
bool Editor::InView(Vec2 p) const
{
    const Vec2 s = ScreenSize();
    return p.y >= kToolbar && p.y < s.y - kBottom && p.x >= kTreeWidth && p.x < s.x - kInspectorWidth;
}

// Null during a play-test even if the object still exists; this is what switches off the handles,
// picking and panning.
Camera* Editor::EditorCamera() const
{
    SceneObject* o = m_cameraObject.Get();
    return o && !Playing() ? o->GetComponent<Camera>() : nullptr;
}

// The object selected last counts as the main one. The handles stand on it, and the inspector and
// the palette also go by the back of the selection.
SceneObject* Editor::Primary() const { return m_selection.empty() ? nullptr : m_view->ObjectOf(m_selection.back()); }

// ---------------------------------------------------------------------------------------------
// The camera.

void Editor::BuildCamera()
{
    // Cheap to call each frame: nothing happens while the camera object exists. When it is gone
    // after a play-test a new one is made, but m_camera is left as it was because m_cameraPlaced
    // stays true.
    if (m_cameraObject) return;
    if (!m_cameraPlaced) {
        // The first view is the scene's own camera's.
        if (Camera* scene = m_view->SceneCamera()) {
            const SceneObject& o = scene->Owner();
            m_camera.flat = scene->orthographic;
            m_camera.fieldOfView = scene->fieldOfView;
            m_camera.nearPlane = scene->nearClipPlane;
            m_camera.farPlane = scene->farClipPlane;
            m_camera.background = scene->backgroundColor;
            m_camera.size = scene->orthographicSize;
            const Vec3 forward = o.Forward();
            const Vec3 at = o.Position();
            // The distance to the pivot is where the line of sight meets the ground at y = 0, if
            // the camera looks down enough. At height 8 with forward.y -0.4 that is 20. The clamp
            // also catches a camera below the ground, whose result would be negative.
            m_camera.distance = 10.0f;
            if (forward.y < -0.05f) m_camera.distance = std::clamp(-at.y / forward.y, 1.0f, 100.0f);
            // In 3D the pivot lies on the line of sight, so PlaceCamera, stepping back from it by
            // the same distance, arrives at the scene camera's position again.
            m_camera.pivot = m_camera.flat ? Vec3(at.x, at.y, 0.0f) : at + forward * m_camera.distance;
            // A positive pitch looks down. The clamp keeps a rounding error just beyond 1 from
            // turning asin into NaN.
            m_camera.pitch = glm::degrees(std::asin(std::clamp(-forward.y, -1.0f, 1.0f)));
            m_camera.yaw = glm::degrees(std::atan2(forward.x, forward.z));
        }
        m_cameraPlaced = true;
    }
    SceneObject* o = SceneObject::Create("Editor Camera");
    m_world.KeepAcrossSceneLoads(*o);
    o->AddComponent<Camera>();
    // The handle tells the next call that the camera stands; TogglePlay clears it to have a new
    // one made.
    m_cameraObject = o;
    PlaceCamera();
}

// Carries the state in m_camera over to the real camera object. Code that changes m_camera must
// call this afterwards, or the picture stays as it was.
void Editor::PlaceCamera()
{
    SceneObject* o = m_cameraObject.Get();
    if (!o) return;
    auto* camera = o->GetComponent<Camera>();
    camera->orthographic = m_camera.flat;
    camera->orthographicSize = m_camera.size;
    camera->fieldOfView = m_camera.fieldOfView;
    camera->nearClipPlane = m_camera.nearPlane;
    // The far plane moves out with the distance so that the pivot stays visible when zoomed out: a
    // far plane of 100 at distance 50 becomes 200.
    camera->farClipPlane = std::max(m_camera.farPlane, m_camera.distance * 4.0f);
    camera->backgroundColor = m_camera.background;
    if (m_camera.flat) {
        // The camera stands at least 10 units before z = 0 and further back by the pivot's depth:
        // a pivot z of 3 puts it at -13. Zooming changes the orthographic size instead of this
        // position.
        o->SetPosition(Vec3(m_camera.pivot.x, m_camera.pivot.y, -10.0f - std::fabs(m_camera.pivot.z)));
        o->SetRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
        camera->farClipPlane = std::max(camera->farClipPlane, 1000.0f);
        return;
    }
    const Quat rotation = EulerToQuat(Vec3(m_camera.pitch, m_camera.yaw, 0.0f));
    o->SetRotation(rotation);
    // Orbiting therefore turns the camera around the pivot, and zooming changes only how far it
    // stands from it.
    o->SetPosition(m_camera.pivot - rotation * kForward * m_camera.distance);
}

// ---------------------------------------------------------------------------------------------
// The frame.

void Editor::Update(float seconds)
{
    (void)seconds;
    // Runs during a play-test too, so the output of a check is read while the game is on and its
    // result is there on the return.
    PollCheck();
    if (!Playing()) {
        // Must come before the camera, the pruning of the selection and the layout, which all read
        // what it brings up to date. A failure is shown as a message and the frame goes on.
        if (auto r = m_view->Sync(); !r) Report(r);
        BuildCamera();
        // The selection keeps only what is still there.
        m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(),
                                         [&](const ObjectKey& k) { return !m_session->Outline().Find(k); }),
                          m_selection.end());
    }
    std::string title = fmt::format("Spyglass editor: {}{}{}", m_view->SceneName(), m_session->IsModified() ? " *" : "",
                                    Playing() ? " (play-test: F5 returns)" : "");
    // The window is asked to change its title only when the text differs, not once per frame. The
    // assignment inside the call remembers the new title for the next comparison.
    if (title != m_title) m_window.SetTitle(m_title = std::move(title));
    // The layout follows the step, so handles and outlines are placed by where the objects stand
    // in this frame.
    m_world.Step(seconds);
    if (Playing()) {
        // Clearing the list keeps WindowPointOf from finding widgets of an editor that is not on
        // the screen.
        m_widgets.clear();
        return;
    }
    Layout();
    m_overlay.Show(m_world, m_widgets, ScreenSize().y);
}

// The order is the stacking order. Later widgets lie on top, and OnMouseDown searches from the
// back of the list to meet the topmost first. The handles therefore come first, to be covered by
// the panels, and the dialog comes last.
void Editor::Layout()
{
    m_widgets.clear();
    LayoutHandles();
    LayoutTree();
    LayoutInspector();
    LayoutBottom();
    LayoutToolbar();
    LayoutDialog();
}

void Editor::LayoutToolbar()
{
    const Vec2 s = ScreenSize();
    m_widgets.push_back(Box(Vec2(0.0f), Vec2(s.x, kToolbar), kBar));
    float x = 6.0f;
    // Places a button at x and moves x past it. Without a given width it is reckoned from the
    // label's length: "Save" gets 20 + 4 * 9 = 56 pixels.
    auto button = [&](const std::string& label, const std::string& id, bool on, float width = 0.0f) {
        if (width <= 0.0f) width = 20.0f + 9.0f * static_cast<float>(label.size());
        Widget b = Box(Vec2(x, 4.0f), Vec2(width, kToolbar - 8.0f), on ? kButtonOn : kButton, label, id);
        b.align = TextAlignment::MiddleCenter;
        m_widgets.push_back(b);
        x += width + 6.0f;
    };
    button("Save", "save", false);
    button("Undo", "undo", false);
    button("Redo", "redo", false);
    button("Play (F5)", "play", false);
    x += 10.0f;
    button("Move (W)", "tool:move", m_tool == Tool::Move);
    button("Rotate (E)", "tool:rotate", m_tool == Tool::Rotate);
    button("Scale (R)", "tool:scale", m_tool == Tool::Scale);
    // The Region tool marks targets on a flat picture, so its button appears only when the scene
    // has one.
    FlatPicture picture;
    if (FindFlatPicture(*m_session, picture)) button("Region", "tool:region", m_tool == Tool::Region);
    button("Snap (G)", "snap", m_snap);
    button("Palette", "palette", m_palette);
    button("UI", "ui", m_showUi);
    button("Duplicate", "duplicate", false);
    button("Delete", "delete", false);
    // The file name takes what the buttons leave of the width, at least 10 pixels, and has no id,
    // so it does not react to clicks.
    Widget title = Box(Vec2(x + 10.0f, 4.0f), Vec2(std::max(10.0f, s.x - x - 16.0f), kToolbar - 8.0f), kNone,
                       m_session->File().filename().string() + (m_session->IsModified() ? " *" : ""));
    title.align = TextAlignment::MiddleRight;
    title.textColor = kMuted;
    m_widgets.push_back(title);
}

// Flattens the unfolded part of the outline into rows, adjusts the scrolling, and makes widgets
// just for the rows that fit. The ancestors of the selection have to be unfolded before the rows
// are collected, or the selected row could not be found and scrolled to.
void Editor::LayoutTree()
{
    const Vec2 s = ScreenSize();
    const float top = kToolbar, bottom = s.y - kBottom;
    m_widgets.push_back(Box(Vec2(0.0f, top), Vec2(kTreeWidth, bottom - top), kPanel));
    Widget head = Box(Vec2(0.0f, top), Vec2(kTreeWidth, kRow), kHeader, "Objects");
    m_widgets.push_back(head);
    // Ancestors of the selection stand open.
    for (const ObjectKey& k : m_selection)
        if (OutlineObject* o = m_session->Outline().Find(k))
            for (OutlineObject* p = o->parent; p; p = p->parent) m_expanded.insert(p->Key());
    std::vector<std::pair<OutlineObject*, int>> rows;
    // The lambda receives itself as a parameter because it has no name to call itself by; the
    // explicit return type is needed for the recursion. A folded object is listed but its children
    // are not.
    auto walk = [&](auto& self, OutlineObject& o, int depth) -> void {
        rows.emplace_back(&o, depth);
        if (m_expanded.count(o.Key()))
            for (auto& child : o.children) self(self, *child, depth + 1);
    };
    for (auto& root : m_session->Outline().Roots()) walk(walk, *root, 0);
    m_treeRows = rows.size();
    const float visible = bottom - top - kRow;
    // A selection made elsewhere (in the view, by a finding) scrolls its row into sight.
    if (!m_selection.empty() && m_selection.back() != m_scrolledTo) {
        // Remembering the key limits the scrolling to the frame in which the selection changes.
        // Otherwise the tree would jump back each time the user scrolls away from the selected
        // row.
        m_scrolledTo = m_selection.back();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].first->Key() == m_selection.back()) {
                const float y = static_cast<float>(i) * kRow;
                // A row already in sight leaves the scroll alone; another is brought to about the
                // middle. With 400 pixels visible and no scroll, row 50 lies at 1000 and sets the
                // scroll to 800.
                if (y < m_treeScroll || y + kRow > m_treeScroll + visible) m_treeScroll = y - visible / 2.0f;
            }
    }
    // OnWheel changes the scroll without limits, and folding can shorten the list, so the range is
    // restored here before the scroll is used.
    m_treeScroll = std::clamp(m_treeScroll, 0.0f, std::max(0.0f, static_cast<float>(rows.size()) * kRow - visible));
    // Scrolling moves by whole rows: an offset of 50 with rows of 20 starts at row 2.
    const std::size_t first = static_cast<std::size_t>(m_treeScroll / kRow);
    for (std::size_t i = first; i < rows.size(); ++i) {
        const float y = top + kRow + static_cast<float>(i - first) * kRow;
        if (y + kRow > bottom) break;
        OutlineObject& o = *rows[i].first;
        const bool selected = std::find(m_selection.begin(), m_selection.end(), o.Key()) != m_selection.end();
        const std::string path = m_session->Outline().PathOf(o);
        const float indent = 8.0f + 14.0f * static_cast<float>(rows[i].second);
        std::string marker = o.children.empty() ? "  " : (m_expanded.count(o.Key()) ? "▾ " : "▸ ");
        // The row spans the full width and goes in first. The fold marker laid over it has its own
        // id and wins the click there; the label has none, so a click on the name reaches the row.
        Widget row = Box(Vec2(0.0f, y), Vec2(kTreeWidth, kRow), selected ? kSelected : kNone, "", "row:" + path);
        m_widgets.push_back(row);
        if (!o.children.empty())
            m_widgets.push_back(Box(Vec2(indent - 4.0f, y), Vec2(16.0f, kRow), kNone, marker, "fold:" + path));
        Widget label = Box(Vec2(indent + 12.0f, y), Vec2(kTreeWidth - indent - 12.0f, kRow), kNone, o.name);
        label.fontSize = 13;
        // A muted name marks an object that comes from a blueprint copy and has no entry of its
        // own in the file.
        if (o.InsideCopy()) label.textColor = kMuted;
        m_widgets.push_back(label);
    }
    if (m_drag.kind == Drag::Kind::TreeRow && m_drag.moved) {
        // The ghost follows the pointer without an id, so the search for the row under a drop does
        // not find it.
        Widget ghost = Box(m_mouse + Vec2(8.0f, -8.0f), Vec2(180.0f, kRow), kSelected, "move under...");
        m_widgets.push_back(ghost);
    }
}

// Collects the lines in a list of their own with y left at 0. The last loop stacks them, applies
// the scroll and keeps those that fit, so the code in between need not know where a line ends up.
void Editor::LayoutInspector()
{
    const Vec2 s = ScreenSize();
    const float left = s.x - kInspectorWidth, top = kToolbar, bottom = s.y - kBottom;
    m_widgets.push_back(Box(Vec2(left, top), Vec2(kInspectorWidth, bottom - top), kPanel));
    OutlineObject* object = m_selection.empty() ? nullptr : m_session->Outline().Find(m_selection.back());
    std::vector<Widget> rows;
    auto row = [&](const std::string& label, const std::string& value, const std::string& id, int depth = 0,
                   Vec4 color = kNone) {
        // A deeper label starts further right and gets narrower by the same amount, so the values
        // stay in one column: at depth 2 it starts at 30, is 126 wide and ends at 156, just before
        // the value at 160.
        const float labelWidth = 150.0f - 12.0f * static_cast<float>(depth);
        // Cut to what fits on the line: a label that wraps would run into the next row.
        std::string cut = label;
        // Assumes about 7.2 pixels per character: a label 150 wide has room for 20, so a longer
        // one is cut to 19 and an ellipsis.
        const std::size_t fits = static_cast<std::size_t>(std::max(4.0f, labelWidth / 7.2f));
        if (cut.size() > fits) cut = cut.substr(0, fits - 1) + "…";
        Widget l = Box(Vec2(left + 6.0f + 12.0f * static_cast<float>(depth), 0.0f), Vec2(labelWidth, kRow), color, cut);
        l.fontSize = 13;
        l.textColor = kMuted;
        // Recognises the row being edited by rebuilding its id from the entry. The text must match
        // the ids made below part for part, including empty ones: the findable row has no
        // component, field or pointer and reads "value:findable::0::". A change to the id format
        // has to be made here and in Click too.
        const bool editing =
            m_entry.active && ("value:" + m_entry.what + ":" + m_entry.component + ":" + std::to_string(m_entry.index) +
                               ":" + m_entry.field + ":" + m_entry.pointer) == id;
        std::string shown = editing ? m_entry.text + "|" : value;
        const std::size_t room = static_cast<std::size_t>((kInspectorWidth - 166.0f) / 7.2f);
        // Long values show their end while typed, their start otherwise.
        if (shown.size() > room)
            shown = editing ? "…" + shown.substr(shown.size() - room + 1) : shown.substr(0, room - 1) + "…";
        Widget v = Box(Vec2(left + 160.0f, 0.0f), Vec2(kInspectorWidth - 166.0f, kRow),
                       editing ? kEditing : Vec4(0.15f, 0.16f, 0.2f, 1.0f), shown, id);
        v.fontSize = 13;
        rows.push_back(l);
        rows.push_back(v);
    };
    // Makes a heading over the full width, optionally with a small button at the right. The button
    // follows the heading in the list, which is what puts both on one line when the rows are
    // stacked.
    auto header = [&](const std::string& text, const std::string& id = {}, const std::string& button = {},
                      const std::string& buttonId = {}) {
        Widget h = Box(Vec2(left, 0.0f), Vec2(kInspectorWidth, kRow + 2.0f), kHeader, text, id);
        rows.push_back(h);
        if (!button.empty()) {
            Widget b = Box(Vec2(left + kInspectorWidth - 26.0f, 0.0f), Vec2(22.0f, kRow), kButton, button, buttonId);
            b.align = TextAlignment::MiddleCenter;
            rows.push_back(b);
        }
    };
    if (!object) {
        header(m_selection.empty() ? "Nothing selected" : "");
    } else {
        SceneOutline& outline = m_session->Outline();
        header(outline.PathOf(*object) +
               (m_selection.size() > 1 ? fmt::format("  (+{})", m_selection.size() - 1) : ""));
        // Findable: its kind or target entry.
        std::string findable = "no";
        // A lookup gives null when the type is not registered, and the part that depends on it is
        // then skipped.
        const TypeInfo* own = TypeRegistry::Find("HiddenObject");
        const TypeInfo* framework = TypeRegistry::Find("HiddenObj");
        if (own)
            if (OutlineComponent* c = outline.FindComponent(*object, *own, 0))
                findable = "kind " + Short(outline.ValueOf(*c, *own->FindField("objectType")));
        if (framework && outline.FindComponent(*object, *framework, 0)) {
            findable = "target";
            const TypeInfo* manager = TypeRegistry::Find("LevelManager");
            // Goes through the whole scene for managers and compares what each list item resolves
            // to with this object. The number shown is the position in that list, from 0; with
            // several matches the last one found stands.
            outline.ForEach([&](OutlineObject& o) {
                if (OutlineComponent* m = manager ? outline.FindComponent(o, *manager, 0) : nullptr) {
                    json list = outline.ValueOf(*m, *manager->FindField("TargetObjs"));
                    for (std::size_t i = 0; list.is_array() && i < list.size(); ++i)
                        if (list[i].is_string() && outline.Resolve(list[i].get<std::string>()) == object)
                            findable = fmt::format("target {}", i);
                }
            });
        }
        row("findable", findable, "value:findable::0::");
        for (const char* key : {"name", "active", "layer"})
            row(key, Short(outline.ObjectValue(*object, key)), fmt::format("value:field:object:0:{}:", key));
        for (const char* key : {"position", "rotation", "scale"})
            row(key, Short(outline.ObjectValue(*object, key)), fmt::format("value:field:transform:0:{}:", key));
        // Numbers the components per type, as the ids need it: for types A, B, A the indices are
        // 0, 0, 1.
        std::map<const TypeInfo*, std::size_t> counts;
        for (std::size_t ci = 0; ci < object->components.size(); ++ci) {
            const OutlineComponent& c = object->components[ci];
            const std::size_t index = counts[c.type]++;
            const std::string type = ContentTypeName(*c.type);
            // A component that comes from the blueprint gets no remove button; its heading says
            // where it is from instead.
            header(type + (c.pattern ? "  (blueprint)" : ""), "", c.pattern ? "" : "x",
                   fmt::format("remove:{}:{}", type, index));
            for (const FieldInfo* f : c.type->AllFields()) {
                // State fields are left out because ValueOf answers for what the scene configures.
                if (f->state) continue;
                const json value = outline.ValueOf(c, *f);
                const std::string base = fmt::format("value:field:{}:{}:{}:", type, index, f->name);
                const bool container = value.is_array() || value.is_object();
                // Leaves out the object, so a field opened here is also open on the next selected
                // object with the same type, index and field.
                const std::string openKey = fmt::format("{}:{}:{}", type, index, f->name);
                std::string shown = f->secret && !(value.is_string() && value.get<std::string>().empty())
                                        ? std::string("***")
                                        : Short(value);
                std::string label(f->name);
                if (container && !value.empty()) label = (m_openFields.count(openKey) ? "▾ " : "▸ ") + label;
                row(label, shown, base);
                // Turns the label of the pair just added into the switch that opens and closes the
                // field, while the value beside it keeps the id that starts an edit.
                if (container && !value.empty()) rows[rows.size() - 2].id = "open:" + openKey;
                if (!container || !m_openFields.count(openKey)) continue;
                // The parts of a list, a record or an event, each editable as a value of its own.
                auto parts = [&](auto& self, const json& v, const std::string& pointer, int depth) -> void {
                    // The first parts have depth 1, so up to four levels are listed below the
                    // field itself.
                    if (depth > 4) return;
                    std::vector<std::pair<std::string, const json*>> items;
                    if (v.is_array())
                        for (std::size_t i = 0; i < v.size(); ++i) items.emplace_back(fmt::format("[{}]", i), &v[i]);
                    else
                        for (auto it = v.begin(); it != v.end(); ++it) items.emplace_back(it.key(), &it.value());
                    for (const auto& [name, item] : items) {
                        // Builds the JSON Pointer to the part. A list item's "[3]" loses its
                        // brackets and adds "/3"; a key is escaped, so "x/y" adds "/x~1y".
                        const std::string p =
                            pointer + "/" + (v.is_array() ? name.substr(1, name.size() - 2) : Escape(name));
                        row(name, Short(*item), base + p, depth);
                        if ((item->is_array() || item->is_object()) && !item->empty()) self(self, *item, p, depth + 1);
                    }
                };
                parts(parts, value, "", 1);
            }
        }
        if (!object->InsideCopy() || object->overridable) header("+ component", "addcomponent");
    }
    // Rows stacked from the top, scrolled; pairs of label and value share a line.
    float y = top - m_inspectorScroll;
    float content = 0.0f;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Widget& w = rows[i];
        // A widget shares the line of the one before it when it starts further right and is not at
        // the panel's left edge. A value at left + 160 joins its label at left + 6. The next label
        // starts left of that value and opens a new line, and a label at left + 6 after a heading
        // does so through the second test.
        const bool sameLine = i > 0 && rows[i - 1].at.x < w.at.x && w.at.x > left + 10.0f;
        if (!sameLine) y += (i == 0 ? 0.0f : kRow + 2.0f);
        w.at.y = y;
        // Adding the scroll back cancels it out of y, so this is the full height of the rows
        // wherever they are scrolled to.
        content = y + kRow - top + m_inspectorScroll;
        // Rows that would stick out above or below are dropped whole, since nothing clips them at
        // the panel's edge.
        if (y >= top && y + kRow <= bottom) m_widgets.push_back(w);
    }
    // The content's height is known only now, so the limit takes effect in the next layout.
    m_inspectorScroll = std::clamp(m_inspectorScroll, 0.0f, std::max(0.0f, content - (bottom - top)));
}

// Shows either the palette or the findings of the latest check below a title. A pending message
// takes the first line in both cases and pushes the rest down.
void Editor::LayoutBottom()
{
    const Vec2 s = ScreenSize();
    const float top = s.y - kBottom;
    m_widgets.push_back(Box(Vec2(0.0f, top), Vec2(s.x, kBottom), kPanel));
    std::string title = m_palette ? "Palette: a click adds a copy at the view's centre"
                                  : "Check: " + (m_checkState.empty() ? "not run" : m_checkState);
    m_widgets.push_back(Box(Vec2(0.0f, top), Vec2(s.x, kRow), kHeader, title));
    float y = top + kRow + 2.0f;
    if (!m_message.empty()) {
        Widget m = Box(Vec2(6.0f, y), Vec2(s.x - 12.0f, kRow), kNone, m_message);
        m.textColor = m_messageIsError ? kError : kMuted;
        m.fontSize = 13;
        m_widgets.push_back(m);
        y += kRow;
    }
    if (m_palette) {
        float x = 6.0f;
        for (const std::string& item : m_paletteItems) {
            const float w = 16.0f + 7.0f * static_cast<float>(item.size());
            // The buttons flow like words: one that would cross the right edge starts a new line,
            // and the list ends at the bottom of the screen.
            if (x + w > s.x) {
                x = 6.0f;
                y += kRow + 4.0f;
            }
            if (y + kRow > s.y) break;
            Widget b = Box(Vec2(x, y), Vec2(w, kRow), kButton, item, "palette:" + item);
            b.fontSize = 13;
            m_widgets.push_back(b);
            x += w + 6.0f;
        }
        return;
    }
    // The offset is cut down to whole rows: 45 starts at finding 2. The id carries the index into
    // m_findings, which stays valid for Click as long as the list is not replaced.
    const std::size_t first = static_cast<std::size_t>(std::max(0.0f, m_bottomScroll) / kRow);
    for (std::size_t i = first; i < m_findings.size(); ++i) {
        if (y + kRow > s.y) break;
        Widget f = Box(Vec2(6.0f, y), Vec2(s.x - 12.0f, kRow), kNone, m_findings[i], fmt::format("finding:{}", i));
        f.fontSize = 13;
        m_widgets.push_back(f);
        y += kRow;
    }
}

// Draws an outline around each selected object that is active and visible, then the handles of the
// current tool on the primary object alone. The ids given here are what OnMouseDown looks for and
// what DragHandle later tells the parts apart by.
void Editor::LayoutHandles()
{
    Camera* camera = EditorCamera();
    if (!camera) return;
    // Every selected object is outlined by the box of what it draws (or its rectangle).
    for (const ObjectKey& key : m_selection) {
        SceneObject* o = m_view->ObjectOf(key);
        if (!o || !o->IsActiveInHierarchy()) continue;
        // The limits start inside out, so the first point sets both. The flag below tells whether
        // there was a point at all.
        Vec2 lo(1e9f), hi(-1e9f);
        bool any = false;
        auto extend = [&](Vec3 p) {
            if (auto sp = ScreenOfWorld(p)) {
                lo = glm::min(lo, *sp);
                hi = glm::max(hi, *sp);
                any = true;
            }
        };
        // An explicit stack walks the object and its descendants, so an object that draws nothing
        // itself is still outlined by its children.
        std::vector<SceneObject*> pending{o};
        while (!pending.empty()) {
            SceneObject* x = pending.back();
            pending.pop_back();
            auto box = [&](Vec3 min, Vec3 max) {
                // The bits of i choose the corner: 5 is max x, min y, max z. All eight are needed
                // because perspective can make any of them the outermost on the screen.
                for (int i = 0; i < 8; ++i)
                    extend(Vec3(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z));
            };
            if (auto* r = x->GetComponent<Renderer>()) box(r->WorldBounds().min, r->WorldBounds().max);
            // What takes taps shows too: a findable may draw nothing of its own.
            if (auto* c = x->GetComponent<Collider>(); c && c->IsActiveAndEnabled()) {
                Vec3 min, max;
                c->WorldBounds(min, max);
                box(min, max);
            }
            // The corners are taken in the object's own space, half the size to each side of the
            // offset, and then transformed, so a rotated collider is outlined where it really
            // lies.
            if (auto* c = x->GetComponent<BoxCollider2D>())
                for (int i = 0; i < 4; ++i) {
                    Vec2 corner = c->offset + c->size * Vec2(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f);
                    extend(x->TransformPoint(Vec3(corner, 0.0f)));
                }
            for (std::size_t i = 0; i < x->ChildCount(); ++i) pending.push_back(x->Child(i));
        }
        // Without an event camera the canvas lies directly on the screen. Its points are already
        // screen coordinates with y up and need no projection, only the flip.
        if (auto* rect = o->GetComponent<UIRect>(); rect && FindCanvas(*o) && !FindCanvas(*o)->EventCamera()) {
            UIRect::Rect r = rect->LocalRect();
            for (Vec2 c : {r.min, r.max, Vec2(r.min.x, r.max.y), Vec2(r.max.x, r.min.y)}) {
                Vec3 p = o->TransformPoint(Vec3(c, 0.0f));
                Vec2 sp(p.x, ScreenSize().y - p.y);
                lo = glm::min(lo, sp);
                hi = glm::max(hi, sp);
                any = true;
            }
        }
        if (!any) continue;
        const Vec4 c(1.0f, 0.8f, 0.2f, 0.9f);
        // Four lines without ids: the outline can be seen but not grabbed.
        m_widgets.push_back(Line(lo, Vec2(hi.x, lo.y), c, 1.5f));
        m_widgets.push_back(Line(Vec2(hi.x, lo.y), hi, c, 1.5f));
        m_widgets.push_back(Line(hi, Vec2(lo.x, hi.y), c, 1.5f));
        m_widgets.push_back(Line(Vec2(lo.x, hi.y), lo, c, 1.5f));
    }
    SceneObject* primary = Primary();
    if (!primary || m_tool == Tool::Region) return;
    auto origin = ScreenOfWorld(primary->Position());
    if (!origin) return;
    // The ring is 32 short lines of radius 70, and all share one id, so grabbing any piece starts
    // the same rotation.
    if (m_tool == Tool::Rotate) {
        const int segments = 32;
        for (int i = 0; i < segments; ++i) {
            const float a0 = glm::two_pi<float>() * static_cast<float>(i) / segments;
            const float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / segments;
            m_widgets.push_back(Line(*origin + Vec2(std::cos(a0), std::sin(a0)) * 70.0f,
                                     *origin + Vec2(std::cos(a1), std::sin(a1)) * 70.0f, Vec4(1.0f, 0.85f, 0.3f, 1.0f),
                                     3.0f, "handle:ring"));
        }
        return;
    }
    // In the flat view the z axis points along the line of sight and could not be dragged, so it
    // gets no handle.
    const int axes = m_camera.flat ? 2 : 3;
    for (int a = 0; a < axes; ++a) {
        Vec3 axis(0.0f);
        axis[a] = 1.0f;
        auto tip = ScreenOfWorld(primary->Position() + axis);
        // An axis pointing nearly at the viewer shrinks to almost nothing on the screen. Leaving
        // it out also keeps normalize from receiving a vector of zero length.
        if (!tip || glm::length(*tip - *origin) < 2.0f) continue;
        const Vec2 dir = glm::normalize(*tip - *origin);
        const std::string id = std::string("handle:") + "xyz"[a];
        m_widgets.push_back(Line(*origin, *origin + dir * kHandleLength, kAxis[a], 4.0f, id));
        Widget end = Box(*origin + dir * kHandleLength - Vec2(5.0f), Vec2(10.0f), kAxis[a]);
        m_widgets.push_back(end);
    }
    // The square has two roles: under the Scale tool it scales evenly, under Move it moves in the
    // plane.
    Widget centre = Box(*origin - Vec2(8.0f), Vec2(16.0f), Vec4(1.0f, 0.85f, 0.3f, 0.9f), "",
                        m_tool == Tool::Scale ? "handle:uniform" : "handle:plane");
    m_widgets.push_back(centre);
}

void Editor::LayoutDialog()
{
    // The rectangle being dragged out; min and max make it valid for a drag in any direction.
    if (m_drag.kind == Drag::Kind::Region && m_tool == Tool::Region) {
        Vec2 lo = glm::min(m_drag.start, m_mouse), hi = glm::max(m_drag.start, m_mouse);
        m_widgets.push_back(Box(lo, hi - lo, Vec4(1.0f, 0.9f, 0.2f, 0.25f)));
    }
    // Just these two kinds of entry have a prompt of their own. Values are typed into their row of
    // the inspector.
    if (m_entry.active && (m_entry.what == "region" || m_entry.what == "component")) {
        const Vec2 s = ScreenSize();
        Widget prompt = Box(Vec2(s.x / 2.0f - 220.0f, s.y / 2.0f - 40.0f), Vec2(440.0f, 80.0f), kBar,
                            m_entry.what == "region" ? "Name of the target:" : "Component type:");
        prompt.align = TextAlignment::UpperCenter;
        m_widgets.push_back(prompt);
        // OnMouseDown treats the id "prompt" specially: a click on the field being typed in does
        // not commit it.
        m_widgets.push_back(
            Box(Vec2(s.x / 2.0f - 200.0f, s.y / 2.0f), Vec2(400.0f, 26.0f), kEditing, m_entry.text + "|", "prompt"));
    }
    if (m_question.empty()) return;
    const Vec2 s = ScreenSize();
    // Dims the whole screen below the question. OnMouseDown enforces the modality by looking at
    // nothing but the answers while a question stands.
    m_widgets.push_back(Box(Vec2(0.0f), s, Vec4(0.0f, 0.0f, 0.0f, 0.5f), "", "modal"));
    const Vec2 size(520.0f, 130.0f);
    const Vec2 at = (s - size) * 0.5f;
    Widget box = Box(at, size, kBar, m_question);
    box.align = TextAlignment::UpperCenter;
    box.fontSize = 15;
    m_widgets.push_back(box);
    float x = at.x + 20.0f;
    // Shares out what the margins of 20 and the gaps of 10 leave: three answers get (520 - 40 -
    // 20) / 3, about 153 pixels each.
    const float width = (size.x - 40.0f - 10.0f * static_cast<float>(m_answers.size() - 1)) /
                        static_cast<float>(std::max<std::size_t>(1, m_answers.size()));
    for (const auto& [label, id] : m_answers) {
        Widget b = Box(Vec2(x, at.y + size.y - 44.0f), Vec2(width, 30.0f), kButton, label, "answer:" + id);
        b.align = TextAlignment::MiddleCenter;
        m_widgets.push_back(b);
        x += width + 10.0f;
    }
}

// ---------------------------------------------------------------------------------------------
// Input.

void Editor::HandleEvent(const SDL_Event& event)
{
    if (Playing()) {
        // Only F5 is the editor's; everything else is the game's (Escape pauses it).
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F5 && !event.key.repeat) {
            TogglePlay();
            return;
        }
        if (m_window.EndsRun(event)) {
            // Play ends first, because the question about unsaved changes can be shown only when
            // the editor lays out its widgets again.
            TogglePlay();
            RequestClose();
            return;
        }
        m_input.Feed(event);
        return;
    }
    if (m_window.EndsRun(event)) {
        RequestClose();
        return;
    }
    // SDL's mouse button events do not carry the modifier keys, so their state is asked for
    // separately.
    const SDL_Keymod mods = SDL_GetModState();
    switch (event.type) {
    case SDL_KEYDOWN: OnKey(event); break;
    case SDL_TEXTINPUT:
        if (m_entry.active) OnText(event.text.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
        m_mouse = ToScreen(Vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        OnMouseDown(m_mouse, event.button.button, (mods & KMOD_CTRL) != 0, (mods & KMOD_ALT) != 0,
                    (mods & KMOD_SHIFT) != 0);
        break;
    case SDL_MOUSEMOTION:
        // Unlike the button cases this leaves m_mouse alone: OnMouseMove needs the previous
        // position to work out the movement and stores the new one itself.
        OnMouseMove(ToScreen(Vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y))));
        break;
    case SDL_MOUSEBUTTONUP:
        m_mouse = ToScreen(Vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        OnMouseUp(m_mouse, event.button.button);
        break;
    // The wheel acts on the panel under the pointer, taken from the latest mouse event.
    case SDL_MOUSEWHEEL: OnWheel(static_cast<float>(event.wheel.y), m_mouse); break;
    default: break;
    }
}

// Keys go to the first that wants them: an open question, then the text being typed, then the
// shortcuts. This order is what lets a "w" be typed into a name without changing the tool.
void Editor::OnKey(const SDL_Event& event)
{
    const SDL_Keycode key = event.key.keysym.sym;
    const bool ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
    const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
    if (!m_question.empty()) {
        if (key == SDLK_ESCAPE) Click("answer:cancel", false);
        return;
    }
    if (m_entry.active) {
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            CommitEntry();
        } else if (key == SDLK_ESCAPE) {
            // Escape throws the typed text away without an edit; Enter and a click elsewhere
            // commit it.
            m_entry = Entry{};
            SDL_StopTextInput();
        } else if (key == SDLK_BACKSPACE && !m_entry.text.empty()) {
            // One character, not one byte, of UTF-8.
            std::size_t cut = m_entry.text.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(m_entry.text[cut]) & 0xC0) == 0x80) --cut;
            // Bytes of the form 10xxxxxx continue a character. For "ab" followed by a two-byte
            // letter, cut starts at 3, steps back to 2, and "ab" remains.
            m_entry.text.resize(cut);
        } else if (ctrl && key == SDLK_v) {
            // The clipboard text belongs to the caller and has to be released with SDL_free.
            if (char* clip = SDL_GetClipboardText()) {
                m_entry.text += clip;
                SDL_free(clip);
            }
        }
        return;
    }
    if (ctrl && key == SDLK_z) {
        shift ? Redo() : Undo();
    } else if (ctrl && key == SDLK_y) {
        Redo();
    } else if (ctrl && key == SDLK_s) {
        Save(false);
    } else if (ctrl && key == SDLK_d) {
        DuplicateSelection();
    } else if (key == SDLK_DELETE) {
        DeleteSelection();
    } else if (key == SDLK_F5 && !event.key.repeat) {
        TogglePlay();
    } else if (key == SDLK_w) {
        m_tool = Tool::Move;
    } else if (key == SDLK_e) {
        m_tool = Tool::Rotate;
    } else if (key == SDLK_r) {
        m_tool = Tool::Scale;
    } else if (key == SDLK_g) {
        m_snap = !m_snap;
    } else if (key == SDLK_f) {
        if (SceneObject* o = Primary()) {
            // Only the pivot moves, so the object comes to the middle of the view at the present
            // distance and angle.
            m_camera.pivot = o->Position();
            if (m_camera.flat) m_camera.pivot.z = 0.0f;
            PlaceCamera();
        }
    } else if (key == SDLK_ESCAPE) {
        m_drag = Drag{};
        m_selection.clear();
    }
}

void Editor::OnText(const std::string& text) { m_entry.text += text; }

// Decides in a fixed order what a press means: an answer to a question, a camera drag, a handle, a
// widget, and last the scene. The kind stored in m_drag then tells OnMouseMove and OnMouseUp how
// to go on.
void Editor::OnMouseDown(Vec2 at, int button, bool ctrl, bool alt, bool shift)
{
    m_drag = Drag{};
    m_drag.start = m_drag.last = at;
    if (!m_question.empty()) {
        // From the back, so that what was laid out last, and lies on top, is met first.
        for (auto it = m_widgets.rbegin(); it != m_widgets.rend(); ++it)
            if (it->id.starts_with("answer:") && it->Contains(at)) {
                Click(it->id, false);
                return;
            }
        return;
    }
    if (button == SDL_BUTTON_RIGHT || button == SDL_BUTTON_MIDDLE) {
        // Middle button or Shift pans and the plain right button orbits. The flat view has nothing
        // to orbit, so there both pan. A press outside the view leaves the kind at its default.
        if (InView(at))
            m_drag.kind =
                (button == SDL_BUTTON_MIDDLE || shift || m_camera.flat) ? Drag::Kind::Pan : Drag::Kind::Camera;
        return;
    }
    if (button != SDL_BUTTON_LEFT) return;
    // Handles over everything in the view; then the panels; then the scene.
    if (InView(at) && m_tool != Tool::Region) {
        std::string best;
        // A handle is caught within 9 pixels, and the nearest wins. Inside a square the distance
        // counts as 0, so the centre beats the axis lines that start there.
        float bestDistance = 9.0f;
        for (const Widget& w : m_widgets) {
            if (!w.id.starts_with("handle:")) continue;
            float d = 1e9f;
            if (w.line) {
                // Rebuilds the far end from the angle and length that Line stored.
                Vec2 to = w.at + Vec2(std::cos(glm::radians(w.angle)), -std::sin(glm::radians(w.angle))) * w.size.x;
                d = DistanceToSegment(at, w.at, to);
            } else if (w.Contains(at)) {
                d = 0.0f;
            }
            if (d < bestDistance) {
                bestDistance = d;
                best = w.id;
            }
        }
        if (!best.empty()) {
            StartHandleDrag(best.substr(7), at);
            return;
        }
    }
    for (auto it = m_widgets.rbegin(); it != m_widgets.rend(); ++it) {
        // Widgets without an id are transparent to clicks. Lines are skipped as well: handles were
        // dealt with above, by distance.
        if (it->id.empty() || it->line || !it->Contains(at)) continue;
        // A click elsewhere sets the value being typed, as Enter would.
        if (m_entry.active && it->id != "prompt") {
            const std::string id = it->id;
            // The commit has to come first, since opening another entry would replace the typed
            // text. A click on another value then opens that one, while a click on a button is
            // used up by the commit.
            CommitEntry();
            if (id.starts_with("value:")) Click(id, ctrl);
            return;
        }
        if (it->id.starts_with("row:")) {
            // A press on a row selects it at once and also prepares a move in the tree, which
            // takes place only if the pointer travels far enough before the release.
            m_drag.kind = Drag::Kind::TreeRow;
            if (OutlineObject* o = m_session->Outline().Find(it->id.substr(4))) m_drag.row = o->Key();
            Click(it->id, ctrl);
            return;
        }
        Click(it->id, ctrl);
        return;
    }
    // A click on a panel's background does nothing.
    if (!InView(at)) return;
    if (m_entry.active) CommitEntry();
    if (m_tool == Tool::Region) {
        // Nothing is picked with this tool; the rectangle is evaluated on release.
        m_drag.kind = Drag::Kind::Region;
        return;
    }
    m_drag.kind = Drag::Kind::Press;
    PickInView(at, ctrl, alt);
}

void Editor::OnMouseMove(Vec2 at)
{
    const Vec2 delta = at - m_mouse;
    m_mouse = at;
    // Up to 4 pixels count as an unsteady click. Once set, the flag stays set even if the pointer
    // returns to its start.
    if (glm::length(at - m_drag.start) > 4.0f) m_drag.moved = true;
    switch (m_drag.kind) {
    case Drag::Kind::Camera:
        // 0.3 degrees per pixel, so 100 pixels turn the view by 30 degrees.
        m_camera.yaw += delta.x * 0.3f;
        // Stopping at 89 keeps the camera from tipping over the vertical, where the yaw loses its
        // meaning.
        m_camera.pitch = std::clamp(m_camera.pitch + delta.y * 0.3f, -89.0f, 89.0f);
        PlaceCamera();
        break;
    case Drag::Kind::Pan: {
        Camera* camera = EditorCamera();
        if (!camera) break;
        // The point under the pointer stays under it.
        const float unitsPerPixel =
            m_camera.flat
                ? 2.0f * m_camera.size / ScreenSize().y
                : 2.0f * m_camera.distance * std::tan(glm::radians(m_camera.fieldOfView) / 2.0f) / ScreenSize().y;
        const SceneObject& o = camera->Owner();
        // The pivot goes against the pointer so that the scene goes with it. With a size of 5 and
        // a height of 1000 a pixel is 0.01 units, so dragging 100 pixels to the right moves the
        // pivot 1 unit to the left. The y part has the opposite sign because screen y runs down.
        m_camera.pivot -= (o.Right() * delta.x - o.Up() * delta.y) * unitsPerPixel;
        PlaceCamera();
        break;
    }
    case Drag::Kind::Handle: DragHandle(at); break;
    default: break;
    }
    m_drag.last = at;
}

// Finishes what OnMouseDown began, by the kind of drag. A tree or region drag that did not pass
// the movement threshold has no effect here, and the drag is cleared in any case.
void Editor::OnMouseUp(Vec2 at, int button)
{
    (void)button;
    if (m_drag.kind == Drag::Kind::Handle) {
        EndHandleDrag();
    } else if (m_drag.kind == Drag::Kind::TreeRow && m_drag.moved) {
        // Dropped on a row: under that object; below the rows: to the scene root.
        std::optional<ObjectKey> parent;
        // Keeps two cases apart that both leave parent empty: a drop below the rows, which means
        // the scene root, and a drop on a row whose object is not found, which must do nothing.
        bool onRow = false;
        for (const Widget& w : m_widgets)
            if (w.id.starts_with("row:") && w.Contains(at)) {
                onRow = true;
                if (OutlineObject* o = m_session->Outline().Find(w.id.substr(4))) parent = o->Key();
            }
        // The pointer has to be within the tree's width, and an object dropped on its own row
        // stays where it is.
        if (at.x < kTreeWidth && (onRow ? parent.has_value() : true) && !(parent && *parent == m_drag.row)) {
            std::size_t index = static_cast<std::size_t>(-1);
            Report(m_session->Reparent(m_drag.row, parent ? &*parent : nullptr, index), "moved");
        }
    } else if (m_drag.kind == Drag::Kind::Region && m_drag.moved) {
        // The rectangle dragged out on the picture, in its pixels.
        FlatPicture picture;
        Camera* camera = EditorCamera();
        if (camera && FindFlatPicture(*m_session, picture)) {
            const float h = ScreenSize().y;
            // The camera expects y up, hence the flip. The depth of 10 reaches z = 0 from a flat
            // camera at z = -10; without perspective x and y do not depend on it.
            Vec3 a = camera->ScreenToWorldPoint(Vec3(m_drag.start.x, h - m_drag.start.y, 10.0f));
            Vec3 b = camera->ScreenToWorldPoint(Vec3(at.x, h - at.y, 10.0f));
            // Turns a world point into pixels of the picture, whose y runs down from its top edge.
            // With the picture at (0, 0), 10 by 5 units and 1000 by 500 pixels, the point (2, 4)
            // becomes (200, 100).
            auto px = [&](Vec3 p) {
                return Vec2((p.x - picture.world.x) / picture.world.z * static_cast<float>(picture.width),
                            (1.0f - (p.y - picture.world.y) / picture.world.w) * static_cast<float>(picture.height));
            };
            Vec2 lo = glm::min(px(a), px(b)), hi = glm::max(px(a), px(b));
            // Cuts the rectangle to the picture when the drag went beyond its edge.
            lo = glm::max(lo, Vec2(0.0f));
            hi = glm::min(hi, Vec2(static_cast<float>(picture.width), static_cast<float>(picture.height)));
            Entry entry;
            entry.what = "region";
            // The rectangle waits in the entry as x, y, width and height until a name has been
            // typed; CommitEntry then adds the target.
            entry.region = Vec4(std::round(lo.x), std::round(lo.y), std::round(hi.x - lo.x), std::round(hi.y - lo.y));
            BeginEntry(entry);
        }
    }
    m_drag = Drag{};
}

void Editor::OnWheel(float amount, Vec2 at)
{
    if (!m_question.empty()) return;
    if (at.x < kTreeWidth && at.y > kToolbar && at.y < ScreenSize().y - kBottom) {
        // No limits are needed here, because the next layout clamps this scroll and the
        // inspector's.
        m_treeScroll -= amount * 3.0f * kRow;
    } else if (at.x > ScreenSize().x - kInspectorWidth && at.y > kToolbar && at.y < ScreenSize().y - kBottom) {
        m_inspectorScroll -= amount * 3.0f * kRow;
    } else if (at.y >= ScreenSize().y - kBottom) {
        // LayoutBottom does not write a limit back, so the lower bound is kept here.
        m_bottomScroll = std::max(0.0f, m_bottomScroll - amount * kRow);
    } else if (m_camera.flat) {
        // A notch multiplies by 0.9, taking 10 to 9, so zooming feels the same at every size and a
        // notch back returns to the old value, apart from rounding.
        m_camera.size = std::clamp(m_camera.size * std::pow(0.9f, amount), 0.2f, 500.0f);
        PlaceCamera();
    } else {
        m_camera.distance = std::clamp(m_camera.distance * std::pow(0.9f, amount), 0.3f, 2000.0f);
        PlaceCamera();
    }
}

// Carries out the command named by a widget's id; the part after the prefix holds its argument.
// Ids written by the layout functions are read here, so both sides have to change together. OnKey
// also calls it, to cancel a question.
void Editor::Click(const std::string& id, bool ctrl)
{
    if (id == "save") {
        Save(false);
    } else if (id == "undo") {
        Undo();
    } else if (id == "redo") {
        Redo();
    } else if (id == "play") {
        TogglePlay();
    } else if (id == "tool:move") {
        m_tool = Tool::Move;
    } else if (id == "tool:rotate") {
        m_tool = Tool::Rotate;
    } else if (id == "tool:scale") {
        m_tool = Tool::Scale;
    } else if (id == "tool:region") {
        // A second click on the button goes back to the Move tool.
        m_tool = m_tool == Tool::Region ? Tool::Move : Tool::Region;
    } else if (id == "snap") {
        m_snap = !m_snap;
    } else if (id == "palette") {
        m_palette = !m_palette;
    } else if (id == "ui") {
        m_showUi = !m_showUi;
        // The scene's overlay canvases hide, so what lies under them can be seen and picked.
        if (Scene* scene = m_world.ActiveScene())
            for (std::size_t i = 0; i < scene->RootCount(); ++i)
                if (auto* canvas = scene->Root(i)->GetComponent<Canvas>()) canvas->SetEnabled(m_showUi);
    } else if (id == "duplicate") {
        DuplicateSelection();
    } else if (id == "delete") {
        DeleteSelection();
    } else if (id.starts_with("row:")) {
        // The id holds the path as PathOf wrote it, and Find reads the same form, including the
        // "[i]" of siblings with equal names.
        if (OutlineObject* o = m_session->Outline().Find(id.substr(4))) Select(o->Key(), ctrl);
    } else if (id.starts_with("fold:")) {
        if (OutlineObject* o = m_session->Outline().Find(id.substr(5))) {
            if (m_expanded.count(o->Key()))
                m_expanded.erase(o->Key());
            else
                m_expanded.insert(o->Key());
        }
    } else if (id.starts_with("palette:")) {
        AddFromPalette(id.substr(8));
    } else if (id.starts_with("finding:")) {
        // A finding names its file and the object's path: clicking one selects the object.
        const std::size_t i = std::stoul(id.substr(8));
        // The findings may have been replaced since the widget was laid out, so the index is
        // checked.
        if (i < m_findings.size()) {
            const std::string& line = m_findings[i];
            const std::string marker = "object \"";
            std::size_t at = line.find(marker);
            // The checker names files from the folder it was given: the same file, however written.
            std::error_code ec;
            // The line has to read FILE: object "PATH". In scenes/a.json: object "Room/Lamp" the
            // word object starts at 15, so the file is the first 13 characters. With an
            // error_code, equivalent answers false for a file that does not exist instead of
            // throwing.
            const bool thisFile = at != std::string::npos && at >= 2 && line.compare(at - 2, 2, ": ") == 0 &&
                                  std::filesystem::equivalent(line.substr(0, at - 2), m_session->File(), ec);
            if (thisFile) {
                std::size_t end = line.find('"', at + marker.size());
                std::string path = line.substr(at + marker.size(), end - at - marker.size());
                if (OutlineObject* o = m_session->Outline().Resolve(path)) Select(o->Key(), false);
            } else {
                m_message = "That finding is about another file: " + line.substr(0, line.find(':'));
                m_messageIsError = false;
            }
        }
    } else if (id.starts_with("open:")) {
        const std::string key = id.substr(5);
        if (m_openFields.count(key))
            m_openFields.erase(key);
        else
            m_openFields.insert(key);
    } else if (id.starts_with("remove:")) {
        const std::string rest = id.substr(7);
        // The index follows the last colon: "Light:1" is the type "Light" and the index 1.
        const std::size_t colon = rest.rfind(':');
        if (!m_selection.empty())
            Report(m_session->RemoveComponent(m_selection.back(), rest.substr(0, colon),
                                              std::stoul(rest.substr(colon + 1))),
                   "component removed");
    } else if (id == "addcomponent") {
        Entry entry;
        entry.what = "component";
        if (!m_selection.empty()) entry.object = m_selection.back();
        BeginEntry(entry);
    } else if (id.starts_with("value:")) {
        if (m_selection.empty()) return;
        // value:WHAT:COMPONENT:INDEX:FIELD:POINTER
        std::vector<std::string> parts;
        // Starts behind "value:" and cuts four parts at colons. The remainder is the pointer,
        // which may contain colons itself because it holds keys of the data.
        // "value:field:Light:0:color:/0" gives field, Light, 0, color and /0.
        std::size_t from = 6;
        for (int k = 0; k < 4; ++k) {
            std::size_t colon = id.find(':', from);
            parts.push_back(id.substr(from, colon - from));
            from = colon + 1;
        }
        parts.push_back(id.substr(from));
        Entry entry;
        entry.what = parts[0];
        entry.object = m_selection.back();
        entry.component = parts[1];
        entry.index = parts[2].empty() ? 0 : std::stoul(parts[2]);
        entry.field = parts[3];
        entry.pointer = parts[4];
        OutlineObject* o = m_session->Outline().Find(entry.object);
        if (!o) return;
        if (entry.what == "findable") {
            // The text starts empty rather than with the present setting, so Enter without typing
            // means none, as the message says.
            entry.text = "";
            BeginEntry(entry);
            m_message = m_session->Levels() == EditSession::LevelSystem::Framework
                            ? "Findable: the place in the target list (from 0), or empty for none"
                            : "Findable: its kind, or empty for none";
            m_messageIsError = false;
            return;
        }
        json value;
        const FieldInfo* field = nullptr;
        // These two names stand for the object's own values. They are no component types and are
        // not looked up in the registry.
        if (entry.component == "transform" || entry.component == "object") {
            value = m_session->Outline().ObjectValue(*o, entry.field);
        } else if (const TypeInfo* type = TypeRegistry::Find(entry.component)) {
            OutlineComponent* c = m_session->Outline().FindComponent(*o, *type, entry.index);
            field = c ? c->type->FindField(entry.field) : nullptr;
            if (!field) return;
            value = m_session->Outline().ValueOf(*c, *field);
        }
        json part = entry.pointer.empty() ? value : value.value(json::json_pointer(entry.pointer), json());
        // A flag flips and a choice moves on at a click; the rest is typed.
        if (part.is_boolean()) {
            if (entry.pointer.empty()) {
                Report(m_session->Set(entry.object, entry.component, entry.index, entry.field, !part.get<bool>()));
            } else {
                // Set takes the whole value of the field, so for a flag inside a container the
                // part is changed in a copy and all of it is written.
                value[json::json_pointer(entry.pointer)] = !part.get<bool>();
                Report(m_session->Set(entry.object, entry.component, entry.index, entry.field, value));
            }
            return;
        }
        if (field && field->type->kind == FieldKind::Enum && entry.pointer.empty() && part.is_string()) {
            const auto& names = field->type->enumNames;
            auto it = std::find(names.begin(), names.end(), part.get<std::string>());
            // Moves on to the next name and from the last back to the first: with three names,
            // index 2 gives (2 + 1) % 3 = 0. A value that is not among the names also leads to the
            // first.
            std::size_t next =
                it == names.end() ? 0 : (static_cast<std::size_t>(it - names.begin()) + 1) % names.size();
            Report(m_session->Set(entry.object, entry.component, entry.index, entry.field, std::string(names[next])));
            return;
        }
        // Remembers that the value was text, so that typing 12 into it stays the string "12" when
        // committed.
        entry.rawString = part.is_string();
        entry.text = part.is_string() ? part.get<std::string>() : part.dump();
        BeginEntry(entry);
    } else if (id.starts_with("answer:")) {
        const std::string answer = id.substr(7);
        // Cleared before the answer is acted on, because Save can put a new question, which must
        // not be wiped out afterwards.
        m_question.clear();
        m_answers.clear();
        if (answer == "save-close") {
            // The wish to close outlives a further question: if the file changed on disk, the
            // answer "overwrite" saves and still closes. Cancelling drops it.
            m_closeAfterSave = true;
            Save(false);
        } else if (answer == "discard") {
            m_done = true;
        } else if (answer == "overwrite") {
            Save(true);
        } else if (answer == "reload") {
            Report(m_session->Reload(), "reloaded from the disk");
        } else {
            m_closeAfterSave = false;
        }
    }
}

// Starts typing and replaces an entry that is still open without committing it. SDL sends text
// events once text input is started, and CommitEntry or Escape stops it again.
void Editor::BeginEntry(Entry entry)
{
    entry.active = true;
    m_entry = std::move(entry);
    SDL_StartTextInput();
}

void Editor::CommitEntry()
{
    // The entry is taken out and cleared before anything is done with it, so no entry is active
    // whatever way the function returns, including after an error.
    Entry entry = std::move(m_entry);
    m_entry = Entry{};
    SDL_StopTextInput();
    if (entry.what == "region") {
        auto made = AddPictureTarget(*m_session, entry.text, entry.region);
        if (made) {
            m_selection = {made.Value()};
            m_message = "target " + entry.text + " added";
            m_messageIsError = false;
        } else {
            Report(made.GetError());
        }
        return;
    }
    if (entry.what == "component") {
        Report(m_session->AddComponent(entry.object, entry.text), "component added");
        return;
    }
    if (entry.what == "findable") {
        Findable findable;
        if (entry.text.empty())
            findable.off = true;
        else if (m_session->Levels() == EditSession::LevelSystem::Framework)
            try {
                // stol throws for text that does not start with a number and for one too large;
                // both end in the message below.
                findable.target = std::stol(entry.text);
            } catch (...) {
                Report(MakeError("a target entry is a place in the list, from 0"));
                return;
            }
        else
            findable.kind = entry.text;
        Report(m_session->SetFindable(entry.object, findable), "findable changed");
        return;
    }
    // A value: JSON, or a plain string where the field holds text (a name, a path, a choice).
    json typed = json::parse(entry.text, nullptr, false, true);
    // Parsing without exceptions marks bad JSON as discarded, and the text is then taken as it
    // stands: "[1, 2, 3]" becomes a list, while Lamp becomes the string "Lamp".
    if (entry.rawString || typed.is_discarded()) typed = entry.text;
    json value = typed;
    if (!entry.pointer.empty()) {
        OutlineObject* o = m_session->Outline().Find(entry.object);
        const TypeInfo* type = TypeRegistry::Find(entry.component);
        OutlineComponent* c = o && type ? m_session->Outline().FindComponent(*o, *type, entry.index) : nullptr;
        const FieldInfo* field = c ? c->type->FindField(entry.field) : nullptr;
        if (!field) return;
        // Reads the whole field afresh and replaces one part, since Set takes whole values: [1, 2,
        // 3] with pointer "/1" and 5 typed becomes [1, 5, 3].
        value = m_session->Outline().ValueOf(*c, *field);
        value[json::json_pointer(entry.pointer)] = typed;
    }
    Report(m_session->Set(entry.object, entry.component, entry.index, entry.field, value));
}

void Editor::PickInView(Vec2 at, bool ctrl, bool alt)
{
    Camera* camera = EditorCamera();
    if (!camera) return;
    PickOptions options;
    // The persistent scene is not part of the document; the editor's camera is kept across scene
    // loads and is not meant to be picked.
    options.skipScene = &m_world.PersistentScene();
    SceneObject* hit = PickObject(m_world, *camera, Vec2(at.x, ScreenSize().y - at.y), options);
    std::optional<ObjectKey> key = hit ? m_view->KeyOf(hit) : std::nullopt;
    if (!key) {
        // A click on empty space clears the selection, but not with Ctrl, so a missed click does
        // not lose a selection being put together.
        if (!ctrl) m_selection.clear();
        return;
    }
    // A click on a blueprint or model copy takes the copy; Alt takes the object inside it.
    OutlineObject* o = m_session->Outline().Find(*key);
    // An object inside a copy has no entry of its own, so the climb ends at the first ancestor
    // that has one, the root of the copy.
    if (o && !alt)
        while (o->InsideCopy() && o->parent) o = o->parent;
    Select(o ? o->Key() : *key, ctrl);
}

// With toggle the key is removed or appended. An appended key is the last one and so becomes the
// primary object.
void Editor::Select(const ObjectKey& key, bool toggle)
{
    auto it = std::find(m_selection.begin(), m_selection.end(), key);
    if (toggle) {
        if (it != m_selection.end())
            m_selection.erase(it);
        else
            m_selection.push_back(key);
        return;
    }
    m_selection = {key};
}

// Notes where each selected object starts. DragHandle works from these values on each movement
// instead of adding to the previous result, so rounding and snapping do not pile up during the
// drag.
void Editor::StartHandleDrag(const std::string& handle, Vec2 at)
{
    SceneObject* primary = Primary();
    if (!primary) return;
    m_drag.kind = Drag::Kind::Handle;
    m_drag.handle = handle;
    m_drag.worldStart = primary->Position();
    for (const ObjectKey& key : m_selection) {
        OutlineObject* o = m_session->Outline().Find(key);
        if (!o) continue;
        // All three parts are recorded whatever the tool; DragHandle uses the list that belongs to
        // it. They are local values from the outline, that is, as the document has them.
        m_drag.positions.emplace_back(key, m_session->Outline().LocalPosition(*o));
        m_drag.rotations.emplace_back(key, m_session->Outline().LocalEuler(*o));
        m_drag.scales.emplace_back(key, m_session->Outline().LocalScale(*o));
    }
    m_drag.start = at;
}

// Shows the drag on the built objects without touching the document; EndHandleDrag makes the edit.
// Where something cannot be projected it returns, and the objects stay as the previous movement
// left them.
void Editor::DragHandle(Vec2 at)
{
    Camera* camera = EditorCamera();
    if (!camera) return;
    const float h = ScreenSize().y;
    const std::string& handle = m_drag.handle;
    // Measured from where the object was at the start, so the reference does not run along with
    // the object.
    auto origin = ScreenOfWorld(m_drag.worldStart);
    if (!origin) return;
    if (m_tool == Tool::Move) {
        Vec3 delta(0.0f);
        if (handle == "plane") {
            // On the ground plane through the object (the picture's plane in 2D).
            auto onPlane = [&](Vec2 p) -> std::optional<Vec3> {
                Ray ray = camera->ScreenPointToRay(Vec2(p.x, h - p.y));
                // The axis the plane is perpendicular to: z for the picture, y for the ground.
                const int axis = m_camera.flat ? 2 : 1;
                // A ray running along the plane has no usable hit and would divide by almost zero.
                if (std::fabs(ray.direction[axis]) < 1e-5f) return std::nullopt;
                // From height 10 with a direction y of -0.5, a plane at 0 is reached at t = 20. A
                // negative t lies behind the camera and is refused below.
                const float t = (m_drag.worldStart[axis] - ray.origin[axis]) / ray.direction[axis];
                if (t < 0.0f) return std::nullopt;
                return ray.GetPoint(t);
            };
            // The difference of two hits is used, so the object keeps its distance from the
            // pointer instead of jumping to it.
            auto a = onPlane(m_drag.start), b = onPlane(at);
            if (!a || !b) return;
            delta = *b - *a;
        } else {
            const int axis = handle == "x" ? 0 : handle == "y" ? 1 : 2;
            Vec3 unit(0.0f);
            unit[axis] = 1.0f;
            auto tip = ScreenOfWorld(m_drag.worldStart + unit);
            if (!tip) return;
            const Vec2 screenAxis = *tip - *origin;
            const float length2 = glm::dot(screenAxis, screenAxis);
            if (length2 < 1e-6f) return;
            // Projects the pointer's movement onto the unit axis as seen on the screen; dividing
            // by its squared length gives world units. With the axis at (50, 0) and a movement of
            // (100, 30) that is 5000 / 2500 = 2 units.
            delta = unit * (glm::dot(at - m_drag.start, screenAxis) / length2);
        }
        for (const auto& [key, local] : m_drag.positions) {
            SceneObject* o = m_view->ObjectOf(key);
            if (!o) continue;
            // The world move as a move in the parent's space.
            Vec3 localDelta = o->Parent() ? Vec3(o->Parent()->WorldToLocal() * Vec4(delta, 0.0f)) : delta;
            // The w of 0 above applies the parent's rotation and scale to the move but not its
            // position. The result is added to the local position from the start of the drag.
            Vec3 p = local + localDelta;
            // Snapping moves what the drag moves: an axis it leaves alone keeps its value.
            if (m_snap)
                for (int i = 0; i < 3; ++i)
                    if (std::fabs(localDelta[i]) > 1e-6f) p[i] = Snap(p[i], kSnapMove);
            o->SetLocalPosition(p);
        }
    } else if (m_tool == Tool::Rotate) {
        const Vec2 a = m_drag.start - *origin, b = at - *origin;
        // The turn from the start direction to the present one around the origin, with y negated
        // so that counterclockwise is positive: from (70, 0) to (0, -70) is 90 degrees.
        float angle = glm::degrees(std::atan2(-b.y, b.x) - std::atan2(-a.y, a.x));
        // Rounds the turn, not the result: 40 becomes 45, and an object that began at 10 ends at
        // 55 in the flat view.
        if (m_snap) angle = Snap(angle, kSnapAngle);
        for (const auto& [key, euler] : m_drag.rotations) {
            SceneObject* o = m_view->ObjectOf(key);
            if (!o) continue;
            // Flat: about the view's axis; 3D: about up, as a turn on the ground.
            Vec3 e = euler;
            if (m_camera.flat)
                e.z += angle;
            else
                e.y -= angle;
            // Each object turns about its own origin; its position does not change, even with
            // several selected.
            o->SetLocalEulerAngles(e);
        }
    } else if (m_tool == Tool::Scale) {
        // Dragging right or up enlarges, left or down shrinks. The exponential gives 1 at the
        // start, about 2 after 104 pixels, and cannot reach zero or turn negative.
        float factor = std::exp((at.x - m_drag.start.x - (at.y - m_drag.start.y)) / 150.0f);
        // Snapping goes in tenths, and the lower bound keeps a small factor from being rounded to
        // 0.
        if (m_snap) factor = std::max(0.1f, Snap(factor, 0.1f));
        for (const auto& [key, scale] : m_drag.scales) {
            SceneObject* o = m_view->ObjectOf(key);
            if (!o) continue;
            Vec3 s = scale;
            if (handle == "uniform")
                s *= factor;
            else
                s[handle == "x" ? 0 : handle == "y" ? 1 : 2] *= factor;
            o->SetLocalScale(s);
        }
    }
}

void Editor::EndHandleDrag()
{
    // A mere click on a handle makes no edit and so no step to undo.
    if (!m_drag.moved) return;
    // What the drag showed becomes one step of the document.
    if (m_tool == Tool::Move) {
        std::vector<std::pair<ObjectKey, Vec3>> positions;
        // Reads the positions back from the built objects, so the document receives what was seen,
        // with snapping included.
        for (const auto& [key, local] : m_drag.positions)
            if (SceneObject* o = m_view->ObjectOf(key)) positions.emplace_back(key, o->LocalPosition());
        Report(m_session->SetPositions(positions));
        return;
    }
    // The group makes one undo step of the changes to all selected objects.
    m_session->BeginGroup();
    Result<void> r;
    for (const auto& [key, value] : m_tool == Tool::Rotate ? m_drag.rotations : m_drag.scales) {
        SceneObject* o = m_view->ObjectOf(key);
        // After the first failure the remaining objects are passed over, but the loop runs on to
        // EndGroup, so the group is closed in any case.
        if (!o || !r) continue;
        if (m_tool == Tool::Rotate) {
            Vec3 e = value;
            const Vec3 now = o->LocalEulerAngles();
            // The turn as the drag made it, in the angles the file has (not the quaternion's).
            const Vec3 was = QuatToEuler(EulerToQuat(value));
            // Both angles went through the same quaternion conversion, so their difference is the
            // turn alone and can be added to the angle as written. With 370 in the file, was is 10
            // and now 40, which gives 400.
            e += now - was;
            // Takes out full turns that come from crossing 180. From 170 to -170 the sum is -170,
            // which is 340 away, so 360 is added and 190 is written, a turn of 20.
            for (int i = 0; i < 3; ++i) {
                while (e[i] - value[i] > 180.0f) e[i] -= 360.0f;
                while (e[i] - value[i] < -180.0f) e[i] += 360.0f;
            }
            r = m_session->Set(key, "transform", 0, "rotation", Vec3Json(e));
        } else {
            r = m_session->Set(key, "transform", 0, "scale", Vec3Json(o->LocalScale()));
        }
    }
    m_session->EndGroup();
    Report(r);
}

// ---------------------------------------------------------------------------------------------
// Edits.

void Editor::Report(const Result<void>& result, const std::string& done)
{
    // An error replaces the message. A success without a text leaves the present one standing, so
    // in a series of calls an earlier error stays visible.
    if (!result) {
        m_message = result.Message();
        m_messageIsError = true;
    } else if (!done.empty()) {
        m_message = done;
        m_messageIsError = false;
    }
}

void Editor::Undo()
{
    // The session answers with the number of steps it took back, so 0 means there was none.
    if (m_session->Undo(1) == 0) Report(MakeError("nothing to undo"));
}

void Editor::Redo()
{
    if (m_session->Redo(1) == 0) Report(MakeError("nothing to redo"));
}

void Editor::DuplicateSelection()
{
    std::vector<ObjectKey> made;
    m_session->BeginGroup();
    for (const ObjectKey& key : m_selection) {
        auto copy = m_session->Duplicate(key);
        // One object that cannot be duplicated is reported and does not stop the others.
        if (!copy) {
            Report(copy.GetError());
            continue;
        }
        made.push_back(copy.Value());
    }
    m_session->EndGroup();
    // The copies become the selection, ready to be moved. If none was made, the old selection
    // stays.
    if (!made.empty()) m_selection = made;
}

void Editor::DeleteSelection()
{
    m_session->BeginGroup();
    // Called without a success text, so an error from one object is not covered up when the next
    // is deleted.
    for (const ObjectKey& key : m_selection) Report(m_session->Delete(key));
    m_session->EndGroup();
    m_selection.clear();
}

void Editor::AddFromPalette(const std::string& path)
{
    // At the middle of the view, on the ground (or the picture's plane).
    Vec3 at = m_camera.pivot;
    if (m_camera.flat) at.z = 0.0f;
    std::optional<ObjectKey> parent;
    std::vector<std::string> taken;
    // The names at the root count as taken until a parent is chosen below; then its children's
    // names replace them.
    for (const auto& r : m_session->Outline().Roots()) taken.push_back(r->name);
    // The new object becomes a sibling of the selected one if that one's parent has an entry in
    // the file. For a selected root, or a parent inside a blueprint copy, it goes to the scene
    // root.
    if (!m_selection.empty())
        if (OutlineObject* o = m_session->Outline().Find(m_selection.back());
            o && o->parent && !o->parent->InsideCopy()) {
            parent = o->parent->Key();
            // Beside the selection: the point in its parent's space, a name new among its siblings.
            if (SceneObject* built = m_view->ObjectOf(*parent)) at = built->InverseTransformPoint(at);
            taken.clear();
            for (const auto& sibling : o->parent->children) taken.push_back(sibling->name);
        }
    std::string name = std::filesystem::path(path).stem().string();
    // Paths name objects by their names, so a name that is free among the siblings keeps the path
    // without an "[i]".
    if (std::find(taken.begin(), taken.end(), name) != taken.end()) name = UniqueName(name, taken);
    auto made = m_session->Add(parent ? &*parent : nullptr, path, name, at);
    if (!made) {
        Report(made.GetError());
        return;
    }
    m_selection = {made.Value()};
    Report({}, "added " + name);
}

void Editor::Save(bool overwrite)
{
    // Asks instead of saving when the file differs from what was loaded. The answer comes back
    // through Click, which calls Save with overwrite or reloads.
    if (!overwrite && m_session->ChangedOnDisk()) {
        m_question = m_session->File().filename().string() + " changed on disk since it was loaded.";
        m_answers = {{"Overwrite it", "overwrite"}, {"Reload it", "reload"}, {"Cancel", "cancel"}};
        return;
    }
    auto r = m_session->Save(overwrite ? OnDiskChange::Overwrite : OnDiskChange::Refuse);
    Report(r, "saved " + m_session->File().filename().string());
    if (!r) {
        // A failed save also gives up closing, so the editor stays open with the changes and the
        // message.
        m_closeAfterSave = false;
        return;
    }
    StartCheck();
    if (m_closeAfterSave) m_done = true;
}

// Closes at once without changes. Otherwise it only puts the question, and closing happens later
// through Click.
void Editor::RequestClose()
{
    if (!m_session->IsModified()) {
        m_done = true;
        return;
    }
    m_question = "Save the changes to " + m_session->File().filename().string() + " before closing?";
    m_answers = {{"Save", "save-close"}, {"Don't save", "discard"}, {"Cancel", "cancel"}};
}

void Editor::TogglePlay()
{
    if (!Playing()) {
        // A drag or a half-typed value is dropped, not committed.
        m_drag = Drag{};
        m_entry = Entry{};
        auto r = m_view->StartPlay();
        m_overlay.Reset();
        // Clearing the handle makes BuildCamera create the camera anew when editing resumes, also
        // when the start of the play-test fails.
        m_cameraObject = nullptr;
        if (!r) {
            Report(r);
            return;
        }
        // A line of its own says how to get back; it survives the game's scene loads.
        SceneObject* banner = SceneObject::Create("Editor Play-test");
        m_world.KeepAcrossSceneLoads(*banner);
        banner->AddComponent<UIRect>();
        banner->AddComponent<Canvas>()->sortingOrder = EditorOverlay::kSortingOrder;
        SceneObject* text = SceneObject::Create("Text", banner);
        auto* rect = text->AddComponent<UIRect>();
        // Anchor and pivot are both the top left corner and y runs up here, so the position (6,
        // -4) means 6 pixels in and 4 down.
        rect->SetAnchors(Vec2(0.0f, 1.0f), Vec2(0.0f, 1.0f));
        rect->SetPivot(Vec2(0.0f, 1.0f));
        rect->SetSizeDelta(Vec2(420.0f, 22.0f));
        rect->SetAnchoredPosition(Vec2(6.0f, -4.0f));
        auto* label = text->AddComponent<TextLabel>();
        label->SetText("Play-test: F5 goes back to the editor");
        label->alignment = TextAlignment::MiddleLeft;
        label->color = Vec4(1.0f, 0.9f, 0.5f, 0.9f);
        // The banner lies over the game; without this it would take the taps meant for what is
        // below it.
        label->raycastTarget = false;
        m_playBanner = banner;
        return;
    }
    m_view->StopPlay();
    m_overlay.Reset();
    m_cameraObject = nullptr;
    m_playBanner = nullptr;
    // The scene is brought up before the camera. The camera returns to the view from before the
    // play-test, because m_cameraPlaced is still set.
    if (auto r = m_view->Sync(true); !r) Report(r);
    BuildCamera();
}

// ---------------------------------------------------------------------------------------------
// The check after a save, in a process of its own so the editor never waits for it.

void Editor::StartCheck()
{
    if (m_options.checkCommand.empty()) return;
    // An older check that is still running examines the content before this save. It is ended and
    // reaped, and its pipe closed, before the new one begins.
    if (m_checkPid > 0) {
        kill(m_checkPid, SIGTERM);
        waitpid(m_checkPid, nullptr, 0);
        m_checkPid = -1;
    }
    if (m_checkPipe >= 0) close(m_checkPipe);
    m_checkPipe = -1;
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes into the pipe and its error output is discarded, so the
    // findings are made of standard output alone.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    // posix_spawn wants an array of writable pointers ended by a null. They point into the strings
    // of m_options, which live longer than the call.
    for (std::string& a : m_options.checkCommand) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // argv[0] is used as a path and is not searched for in PATH. A failure comes back as the error
    // number itself rather than in errno, which is why strerror gets the return value.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its writing end. While it is open, read does not report the end of the
    // output, and PollCheck would go on waiting after the child has exited.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        m_checkState = fmt::format("could not run the check: {}", std::strerror(spawned));
        return;
    }
    // With O_NONBLOCK an empty pipe makes read return at once with EAGAIN, so polling in a frame
    // does not freeze the editor.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    m_checkPid = pid;
    m_checkPipe = fds[0];
    m_checkOutput.clear();
    m_checkState = "checking...";
}

// Works in two stages over many calls: it collects output until the pipe ends, and then fetches
// the exit status and turns the output into findings. Without a running check it does nothing.
void Editor::PollCheck()
{
    if (m_checkPipe >= 0) {
        char buffer[4096];
        for (;;) {
            ssize_t n = read(m_checkPipe, buffer, sizeof buffer);
            if (n > 0) {
                m_checkOutput.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // Zero bytes mean the end of the output. EAGAIN means nothing has arrived yet and
            // EINTR an interruption; in both cases the pipe stays open for the next poll.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                close(m_checkPipe);
                m_checkPipe = -1;
            }
            break;
        }
    }
    // The status is asked for only once the pipe is closed, so the output is complete when it is
    // split into findings.
    if (m_checkPid <= 0 || m_checkPipe >= 0) return;
    int status = 0;
    // WNOHANG returns 0 while the child is still running; the next poll tries again.
    if (waitpid(m_checkPid, &status, WNOHANG) != m_checkPid) return;
    m_checkPid = -1;
    m_findings.clear();
    std::size_t from = 0;
    while (from < m_checkOutput.size()) {
        std::size_t nl = m_checkOutput.find('\n', from);
        // A last line without a line break counts as well, while empty lines are dropped: "a", an
        // empty line and "b" give two findings.
        if (nl == std::string::npos) nl = m_checkOutput.size();
        if (nl > from) m_findings.push_back(m_checkOutput.substr(from, nl - from));
        from = nl + 1;
    }
    // A check that was ended by a signal has no exit code; -1 puts it among the failures below.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Exit code 0 means no findings and 1 means findings, with the plural left off for a single
    // one; other codes mean that the check itself failed.
    m_checkState = code == 0   ? "clean"
                   : code == 1 ? fmt::format("{} finding{}", m_findings.size(), m_findings.size() == 1 ? "" : "s")
                               : "the content could not be read";
}

// Blocks until the running check is done, polling about every 10 milliseconds, and returns at once
// when there is none. The second test spares the pause after the last poll.
void Editor::WaitForCheck()
{
    while (m_checkPid > 0) {
        PollCheck();
        if (m_checkPid > 0) SDL_Delay(10);
    }
}

} // namespace spy::edit
