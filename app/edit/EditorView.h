#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/edit/SceneOutline.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/core/Scene.h"
#include "engine/spatial/Ray.h"

namespace spy {
class Camera;
class ContentLibrary;
class SceneObject;
class World;
} // namespace spy

namespace spy::edit {

class EditSession;

/// The edited scene built in a world from the session's document: in edit mode while editing
/// (no hook of the game runs, so it stands as the file says), and as the game runs it during a
/// play-test. Scene loads of the edited scene take the document, unsaved edits included; the
/// other scenes come from their files.
class EditorView : public SceneSource {
public:
    /// `world` must have `library` installed; the view becomes its scene source.
    EditorView(World& world, ContentLibrary& library, EditSession& session);
    ~EditorView() override;

    /// The edited scene's name (its file's name without ".json").
    const std::string& SceneName() const { return m_name; }

    /// Builds the scene again when the document changed since the last build (or `force`); the
    /// scene's cameras are switched off, the editor draws through its own. The error says why a
    /// build failed; the last good build stays.
    Result<void> Sync(bool force = false);
    /// The built object of an object of the outline, or nullptr.
    SceneObject* ObjectOf(const ObjectKey& key) const;
    /// The outline key of a built object, if it is one of the scene's.
    std::optional<ObjectKey> KeyOf(const SceneObject* object) const;
    /// The scene's main camera as the file has it (switched off in the view), or nullptr.
    Camera* SceneCamera() const;

    /// A play-test: every scene is unloaded, the world leaves edit mode and the edited scene
    /// loads as the game loads it, with a fresh preferences store, the app-run records and the
    /// shared data assets as at the start of a run.
    Result<void> StartPlay();
    /// Back to editing: the play-test's scenes go (persistent ones too) and the next Sync builds
    /// the edited scene again in edit mode.
    void StopPlay();
    bool Playing() const { return m_playing; }

    // SceneSource
    const std::vector<std::string>& SceneList() const override;
    Result<std::vector<std::unique_ptr<SceneObject>>> BuildScene(std::string_view name) override;

private:
    void Map();
    void ForgetRunState();

    World& m_world;
    ContentLibrary& m_library;
    EditSession& m_session;
    std::string m_name;
    mutable std::vector<std::string> m_list;
    std::size_t m_builtVersion = static_cast<std::size_t>(-1);
    bool m_playing = false;
    std::map<ObjectKey, SceneObject*> m_objects;
    std::map<const SceneObject*, ObjectKey> m_keys;
};

/// What a click in the view picks among the built objects.
struct PickOptions {
    /// Objects the pick passes by (the editor's own).
    const Scene* skipScene = nullptr;
};

/// The object under a screen point seen through `camera`: of the UI elements of overlay canvases
/// under it (by their rectangles), the one drawn last on the highest canvas; else the nearest of
/// the colliders the ray hits (2D boxes on an orthographic view) and the renderers' bounds it
/// passes through. Canvases that stand in front of a camera are not picked. nullptr when the
/// point shows nothing.
SceneObject* PickObject(World& world, const Camera& camera, Vec2 screenPoint, const PickOptions& options = {});

/// Where a ray meets an axis-aligned box, in units along it; nothing when it misses.
std::optional<float> RayBox(const Ray& ray, Vec3 min, Vec3 max);

} // namespace spy::edit
