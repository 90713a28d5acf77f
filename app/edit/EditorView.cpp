/*
 * Builds the session's document into a world, pairs the built objects with outline keys, runs
 * play-tests in that same world and finds the object under a screen point. Sync compares the
 * session's version with the one last built and asks the world to load the scene; the world gets
 * its objects from BuildScene here, and Map then walks outline and scene side by side. StartPlay
 * and StopPlay unload everything and switch the world's edit mode, leaving the rebuild to the next
 * Sync. The two maps hold raw pointers into the active scene, so they must be cleared or refilled
 * whenever that scene goes.
 */
#include "app/edit/EditorView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "app/edit/EditSession.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/DataAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticRecord.h"
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/services/Preferences.h"
#include "engine/spatial/BoxCollider2D.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/Physics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRect.h"

namespace spy::edit {

EditorView::EditorView(World& world, ContentLibrary& library, EditSession& session)
    : m_world(world), m_library(library), m_session(session), m_name(session.File().stem().string())
{
    m_world.SetSceneSource(this);
}

EditorView::~EditorView()
{
    // Another view made later on the same world has taken over as source; putting the library back
    // then would cut that one off.
    if (m_world.GetSceneSource() == this) m_world.SetSceneSource(&m_library);
}

const std::vector<std::string>& EditorView::SceneList() const
{
    // A scene file outside the list still loads: it goes at the end.
    m_list = m_library.SceneList();
    if (std::find(m_list.begin(), m_list.end(), m_name) == m_list.end()) m_list.push_back(m_name);
    // The reference points at a member that the next call overwrites, so a caller that needs the
    // list for longer has to copy it.
    return m_list;
}

Result<std::vector<std::unique_ptr<SceneObject>>> EditorView::BuildScene(std::string_view name)
{
    if (name != m_name) return m_library.BuildScene(name);
    return m_library.BuildSceneDocument(m_session.Document().Root().ToJson(), m_session.File().string());
}

Result<void> EditorView::Sync(bool force)
{
    if (m_playing) return {};
    if (!force && m_session.Version() == m_builtVersion) return {};
    // Recorded before the load, so a document that fails to build is not tried again on each call,
    // but after the next edit or with force.
    m_builtVersion = m_session.Version();
    auto loaded = m_world.LoadSceneNow(m_name);
    // Leaving here skips Map, so both maps still describe the earlier build.
    if (!loaded) return loaded;
    // The editor draws through a camera of its own.
    if (Scene* scene = m_world.ActiveScene()) {
        // Walks the whole tree with a stack of its own, inactive objects included, since a camera
        // may sit on any of them.
        std::vector<SceneObject*> pending;
        for (std::size_t i = 0; i < scene->RootCount(); ++i) pending.push_back(scene->Root(i));
        while (!pending.empty()) {
            SceneObject* o = pending.back();
            pending.pop_back();
            for (std::size_t i = 0; i < o->ComponentCount(); ++i)
                if (auto* camera = dynamic_cast<Camera*>(o->ComponentAt(i))) camera->SetEnabled(false);
            for (std::size_t i = 0; i < o->ChildCount(); ++i) pending.push_back(o->Child(i));
        }
    }
    Map();
    return {};
}

void EditorView::Map()
{
    m_objects.clear();
    m_keys.clear();
    Scene* scene = m_world.ActiveScene();
    if (!scene) return;
    const auto& roots = m_session.Outline().Roots();
    // Pairs by position: the second child in the outline belongs to the second child built. Where
    // one side has fewer children, the extra ones stay unmapped. The lambda receives itself as an
    // argument because it cannot name itself to recurse.
    auto pair = [&](auto& self, const OutlineObject& o, SceneObject& built) -> void {
        m_objects[o.Key()] = &built;
        m_keys[&built] = o.Key();
        for (std::size_t i = 0; i < o.children.size() && i < built.ChildCount(); ++i)
            self(self, *o.children[i], *built.Child(i));
    };
    for (std::size_t i = 0; i < roots.size() && i < scene->RootCount(); ++i) pair(pair, *roots[i], *scene->Root(i));
}

SceneObject* EditorView::ObjectOf(const ObjectKey& key) const
{
    auto it = m_objects.find(key);
    return it == m_objects.end() ? nullptr : it->second;
}

std::optional<ObjectKey> EditorView::KeyOf(const SceneObject* object) const
{
    auto it = m_keys.find(object);
    if (it == m_keys.end()) return std::nullopt;
    return it->second;
}

Camera* EditorView::SceneCamera() const
{
    Scene* scene = m_world.ActiveScene();
    // The maps are empty during a play-test, so there is nothing to search.
    if (!scene || m_playing) return nullptr;
    Camera* first = nullptr;
    for (const auto& [object, key] : m_keys)
        for (std::size_t i = 0; i < object->ComponentCount(); ++i)
            if (auto* camera = dynamic_cast<Camera*>(object->ComponentAt(i))) {
                // The one the game would take: the main one named "Main Camera" first.
                if (camera->isMain && object->Name() == "Main Camera") return camera;
                // Any camera will do until a main one turns up, and that one stays. Met in the
                // order plain A, main B, main C, the result is B, unless a later one returns above
                // by its name.
                if (!first || (camera->isMain && !first->isMain)) first = camera;
            }
    return first;
}

void EditorView::ForgetRunState()
{
    // What a run keeps (stocks in data assets, app-run records, the store) starts afresh.
    if (PreferencesStore* store = &Prefs()) store->DeleteAll();
    StaticRecords::ResetAll();
    for (const std::string& path : m_library.LoadedAssets()) {
        auto asset = m_library.LoadAsset(path);
        if (asset && dynamic_cast<DataAsset*>(asset.Value())) m_library.Forget(path);
    }
    // A play-test may end while the game is paused or has asked for another screen; neither may
    // carry over into the editor or the next run.
    m_world.Time().SetTimeScale(1.0f);
    Screen::Current().ClearRequest();
}

Result<void> EditorView::StartPlay()
{
    if (m_playing) return {};
    // Unloaded while edit mode still holds, so that no hook of the game runs for the scene being
    // edited as it goes.
    m_world.UnloadAll();
    m_world.SetEditMode(false);
    ForgetRunState();
    // Set before the load because StopPlay does nothing unless it is set, and a failed load relies
    // on StopPlay to return to editing.
    m_playing = true;
    m_objects.clear();
    m_keys.clear();
    auto loaded = m_world.LoadSceneNow(m_name);
    if (!loaded) StopPlay();
    return loaded;
}

void EditorView::StopPlay()
{
    if (!m_playing) return;
    m_world.UnloadAll();
    m_world.SetEditMode(true);
    ForgetRunState();
    m_playing = false;
    // The largest value stands for "nothing built", so the next Sync builds even when no edit was
    // made since.
    m_builtVersion = static_cast<std::size_t>(-1);
}

std::optional<float> RayBox(const Ray& ray, Vec3 min, Vec3 max)
{
    // Starting at 0 drops what lies behind the origin and makes a ray that starts inside the box
    // return 0. From (0,0,-5) along (0,0,1), a box from -1 to 1 on each axis gives 4 and 6 on z,
    // so the result is 4.
    float near = 0.0f, far = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        const float d = ray.direction[i], o = ray.origin[i];
        // A ray parallel to this pair of faces never crosses them, and dividing by d would give
        // infinity or NaN; it only matters whether the origin lies between them.
        if (std::fabs(d) < 1e-9f) {
            if (o < min[i] || o > max[i]) return std::nullopt;
            continue;
        }
        float t0 = (min[i] - o) / d, t1 = (max[i] - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return std::nullopt;
    }
    return near;
}

namespace {

bool InScene(const SceneObject& object, const Scene* skip)
{
    const SceneObject* root = &object;
    while (root->Parent()) root = root->Parent();
    // The scene is asked of the topmost parent; an object whose root is in no scene counts as not
    // pickable.
    return root->GetScene() && root->GetScene() != skip;
}

} // namespace

SceneObject* PickObject(World& world, const Camera& camera, Vec2 screenPoint, const PickOptions& options)
{
    (void)world;
    // The UI over the view first: the element drawn last on the highest overlay canvas.
    if (UILayout* layout = UILayout::Find()) {
        const Canvas* best = nullptr;
        SceneObject* hit = nullptr;
        for (Canvas* canvas : layout->Canvases()) {
            if (!canvas->IsRootCanvas() || canvas->EventCamera() || !InScene(canvas->Owner(), options.skipScene))
                continue;
            // Equal orders pass, so of two canvases with the same order the later one in the list
            // wins.
            if (best && canvas->sortingOrder < best->sortingOrder) continue;
            SceneObject* top = nullptr;
            std::vector<SceneObject*> pending{&canvas->Owner()};
            while (!pending.empty()) {
                SceneObject* o = pending.back();
                pending.pop_back();
                if (!o->IsActiveInHierarchy()) continue;
                // The canvas itself covers the screen: it is no pick.
                if (o != &canvas->Owner())
                    if (UIRect* rect = o->GetComponent<UIRect>();
                        rect && rect->ContainsScreenPoint(screenPoint, nullptr))
                        top = o;
                // Pushed in reverse so that the first child is popped first. Parents come before
                // children and siblings in order, so the last match left in top is the one drawn
                // last.
                for (std::size_t i = o->ChildCount(); i-- > 0;) pending.push_back(o->Child(i));
            }
            if (top) {
                best = canvas;
                hit = top;
            }
        }
        if (hit) return hit;
    }
    const Ray ray = camera.ScreenPointToRay(screenPoint);
    SceneObject* nearest = nullptr;
    float distance = std::numeric_limits<float>::max();
    RaycastHit hit;
    if (PhysicsWorld::Current().Raycast(ray, hit, PhysicsWorld::kUnlimited, PhysicsWorld::kAllLayers) && hit.collider &&
        InScene(hit.collider->Owner(), options.skipScene)) {
        nearest = &hit.collider->Owner();
        distance = hit.distance;
    }
    if (camera.orthographic) {
        // 2D boxes take the point where the ray meets the picture; the nearest to the camera wins.
        if (BoxCollider2D* box = PhysicsWorld::Current().PickPoint2D(Vec2(ray.origin), PhysicsWorld::kAllLayers))
            if (InScene(box->Owner(), options.skipScene)) {
                // Depth along the view ray rather than straight-line distance, so that it compares
                // with the distances of the ray hits.
                const float d = glm::dot(box->Owner().Position() - ray.origin, ray.direction);
                if (!nearest || d < distance) {
                    nearest = &box->Owner();
                    distance = d;
                }
            }
    }
    for (Renderer* renderer : RenderWorld::Current().Renderers()) {
        if (!InScene(renderer->Owner(), options.skipScene)) continue;
        const Bounds b = renderer->WorldBounds();
        // Must be strictly nearer: at equal distance the collider found above keeps the pick.
        if (auto d = RayBox(ray, b.min, b.max); d && *d < distance) {
            distance = *d;
            nearest = &renderer->Owner();
        }
    }
    return nearest;
}

} // namespace spy::edit
