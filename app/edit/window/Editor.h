#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/edit/EditSession.h"
#include "app/edit/EditorView.h"
#include "app/edit/window/EditorOverlay.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

union SDL_Event;

namespace spy {
class Camera;
class ContentLibrary;
class SdlInput;
class SdlWindow;
class World;
} // namespace spy

namespace spy::edit {

/// The level editor in the game's window: the scene through a camera of its own, the object tree,
/// the inspector, handles, the palette, findings, undo and redo, the save and the play-test.
/// The window's loop hands it every event and runs Update once a frame.
class Editor {
public:
    enum class Tool { Move, Rotate, Scale, Region };

    struct Options {
        /// The command that checks the content after a save (its findings are listed); empty
        /// checks nothing.
        std::vector<std::string> checkCommand;
    };

    Editor(SdlWindow& window, World& world, ContentLibrary& library, SdlInput& input,
           std::unique_ptr<EditSession> session, Options options);
    ~Editor();

    /// Takes one SDL event (in a play-test most go to the game).
    void HandleEvent(const SDL_Event& event);
    /// Runs the frame: the view built from the document, the world stepped, the overlay drawn.
    void Update(float seconds);
    /// Whether the editor is done (closed, and nothing unsaved left or the loss accepted).
    bool Done() const { return m_done; }

    // What tests and the window look at.
    EditSession& Session() { return *m_session; }
    EditorView& View() { return *m_view; }
    World& GetWorld() { return m_world; }
    const std::vector<ObjectKey>& Selection() const { return m_selection; }
    bool Playing() const { return m_view->Playing(); }
    Tool CurrentTool() const { return m_tool; }
    /// The camera the editor draws through (nullptr in a play-test).
    Camera* EditorCamera() const;
    /// The question of the dialog open now, or empty.
    const std::string& Question() const { return m_question; }
    /// Lines of the last check, and the state of checking ("checking", "clean", "N findings").
    const std::vector<std::string>& Findings() const { return m_findings; }
    const std::string& CheckState() const { return m_checkState; }
    /// The last message the editor showed (an error, a save).
    const std::string& Message() const { return m_message; }
    /// Where a widget with this id is drawn, its centre in SDL window coordinates.
    std::optional<Vec2> WindowPointOf(const std::string& id) const;
    /// A world point in SDL window coordinates, seen through the editor's camera.
    std::optional<Vec2> WindowPointOfWorld(Vec3 world) const;
    /// The widgets of the last frame.
    const std::vector<Widget>& Widgets() const { return m_widgets; }
    /// Waits for a check to end (tests).
    void WaitForCheck();
    /// Selects an object, or with `toggle` adds it to the selection (or takes it out).
    void Select(const ObjectKey& key, bool toggle);

private:
    struct CameraState {
        bool flat = false;
        Vec3 pivot{0.0f};
        float yaw = 0.0f, pitch = 30.0f, distance = 10.0f;
        float size = 5.0f;
        float fieldOfView = 60.0f, nearPlane = 0.3f, farPlane = 1000.0f;
        Vec4 background{0.2f, 0.2f, 0.25f, 1.0f};
    };
    struct Drag {
        enum class Kind { None, Camera, Pan, Handle, TreeRow, Region, Press } kind = Kind::None;
        Vec2 start{0.0f};
        Vec2 last{0.0f};
        /// Handle: "x", "y", "z", "plane", "ring", "uniform".
        std::string handle;
        Vec3 worldStart{0.0f};
        /// The selection's local values at the start.
        std::vector<std::pair<ObjectKey, Vec3>> positions, rotations, scales;
        ObjectKey row;
        bool moved = false;
    };
    struct Entry {
        bool active = false;
        std::string text;
        /// What Enter commits: "field" (a value), "findable", "region", "component".
        std::string what;
        ObjectKey object;
        std::string component;
        std::size_t index = 0;
        std::string field;
        /// Inside the field's value: the JSON pointer of the part edited ("" for all of it).
        std::string pointer;
        bool rawString = false;
        Vec4 region{0.0f};
    };
    struct InspectorRow {
        std::string label, value;
        int depth = 0;
        std::string id;
    };

    // Frame.
    void BuildCamera();
    void PlaceCamera();
    void Layout();
    void LayoutToolbar();
    void LayoutTree();
    void LayoutInspector();
    void LayoutBottom();
    void LayoutHandles();
    void LayoutDialog();
    void PollCheck();

    // Input.
    void OnKey(const SDL_Event& event);
    void OnMouseDown(Vec2 at, int button, bool ctrl, bool alt, bool shift);
    void OnMouseMove(Vec2 at);
    void OnMouseUp(Vec2 at, int button);
    void OnWheel(float amount, Vec2 at);
    void OnText(const std::string& text);
    void Click(const std::string& id, bool ctrl);
    void PickInView(Vec2 at, bool ctrl, bool alt);
    void StartHandleDrag(const std::string& handle, Vec2 at);
    void DragHandle(Vec2 at);
    void EndHandleDrag();
    void CommitEntry();
    void BeginEntry(Entry entry);

    // Edits.
    void Report(const Result<void>& result, const std::string& done = {});
    void Save(bool overwrite);
    void RequestClose();
    void TogglePlay();
    void Undo();
    void Redo();
    void DuplicateSelection();
    void DeleteSelection();
    void AddFromPalette(const std::string& path);
    void StartCheck();

    // Geometry.
    Vec2 ToScreen(Vec2 window) const;
    std::optional<Vec2> ScreenOfWorld(Vec3 world) const;
    bool InView(Vec2 screen) const;
    Vec2 ScreenSize() const;
    SceneObject* Primary() const;

    SdlWindow& m_window;
    World& m_world;
    ContentLibrary& m_library;
    SdlInput& m_input;
    std::unique_ptr<EditSession> m_session;
    std::unique_ptr<EditorView> m_view;
    Options m_options;
    EditorOverlay m_overlay;
    std::vector<Widget> m_widgets;
    Handle<SceneObject> m_cameraObject;
    Handle<SceneObject> m_playBanner;
    CameraState m_camera;
    bool m_cameraPlaced = false;
    std::vector<ObjectKey> m_selection;
    std::set<ObjectKey> m_expanded;
    Tool m_tool = Tool::Move;
    bool m_snap = false;
    bool m_palette = false;
    bool m_showUi = true;
    Drag m_drag;
    Entry m_entry;
    Vec2 m_mouse{0.0f};
    float m_treeScroll = 0.0f, m_inspectorScroll = 0.0f, m_bottomScroll = 0.0f;
    std::set<std::string> m_openFields;
    std::vector<std::string> m_paletteItems;
    std::string m_message;
    bool m_messageIsError = false;
    std::string m_question;
    std::vector<std::pair<std::string, std::string>> m_answers;
    std::vector<std::string> m_findings;
    std::string m_checkState;
    int m_checkPid = -1;
    int m_checkPipe = -1;
    std::string m_checkOutput;
    bool m_done = false;
    bool m_closeAfterSave = false;
    std::size_t m_treeRows = 0;
    ObjectKey m_scrolledTo;
    std::string m_title;
};

} // namespace spy::edit
