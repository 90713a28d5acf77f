#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/FrameRoutine.h"
#include "engine/core/GameTime.h"
#include "engine/core/Result.h"
#include "engine/core/Scene.h"

namespace spy {

class Component;
class SceneObject;

/// A platform service that takes part in the frame: input, physics, UI, audio, rendering.
/// Services are owned by the world and called in the order they were installed.
class WorldService {
public:
    virtual ~WorldService() = default;
    /// After the clock advanced, before start hooks: read input for the frame.
    virtual void BeginFrame() {}
    /// The pointer phase: deliver pointer and UI hooks.
    virtual void PointerPhase() {}
    /// After destruction and scene loads took effect: draw, mix, present.
    virtual void EndFrame() {}
    /// An object with transform listeners moved (or one of its ancestors did).
    virtual void ObjectMoved(SceneObject& object) {}
    /// A scene was loaded or unloaded.
    virtual void SceneChanged() {}
};

/// The real-time scene platform: scenes, the frame loop, the clock and routines, and the
/// installed services. One world lives at a time; game code reaches it through World::Current().
///
/// A frame, as run by Step():
///   1. the clock advances; services read input (BeginFrame)
///   2. pending OnStart hooks
///   3. pointer and UI hooks (PointerPhase)
///   4. EveryFrame hooks
///   5. frame routines whose wait is over, then due delayed calls
///   6. LateEveryFrame hooks
///   7. destruction takes effect; a requested scene load replaces the active scene
///   8. services present the frame (EndFrame)
class World {
public:
    /// Becomes the live world and resets the app-run static records (see StaticRecord.h).
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();

    GameTime& Time() { return m_time; }
    RoutineScheduler& Routines() { return m_routines; }

    /// Runs one frame; `realSeconds` is the wall-clock frame length for StepMode::RealTime.
    /// In edit mode only phases 1, 7 and 8 run.
    void Step(float realSeconds = 0.0f);
    /// Edit mode, for the level editor: scenes stand as their content describes them. Of the
    /// component hooks only those of platform types that enter a component with a service
    /// (drawing, ray casts, layout: TypeInfo::RunsInEditMode) run; no other hook, start, frame
    /// routine or delayed call does. Change it only while no scene is loaded (before the first
    /// load, or after UnloadAll).
    void SetEditMode(bool editMode) { m_editMode = editMode; }
    bool EditMode() const { return m_editMode; }
    /// True while Step() runs.
    bool InFrame() const { return m_inFrame; }

    // Services.
    template <class S>
    S& Install(std::unique_ptr<S> service)
    {
        S& ref = *service;
        SetService(ServiceIndex<S>(), service.get());
        m_services.push_back(std::move(service));
        return ref;
    }
    template <class S>
    S* Find() const
    {
        std::size_t i = ServiceIndex<S>();
        return i < m_serviceTable.size() ? static_cast<S*>(m_serviceTable[i]) : nullptr;
    }
    /// Registers an already installed service under a second type (an interface it implements).
    template <class Interface, class S>
    void Alias(S& service)
    {
        SetService(ServiceIndex<Interface>(), static_cast<Interface*>(&service));
    }

    // Scenes.
    void SetSceneSource(SceneSource* source) { m_source = source; }
    SceneSource* GetSceneSource() const { return m_source; }
    int SceneCount() const;
    /// The scene name at a build index, or empty.
    std::string SceneName(int buildIndex) const;
    /// -1 if the name is not in the scene list.
    int BuildIndexOf(std::string_view name) const;
    Scene* ActiveScene() const { return m_active.get(); }
    int ActiveBuildIndex() const { return m_active ? m_active->BuildIndex() : -1; }
    Scene& PersistentScene() { return *m_persistent; }

    /// Replaces the active scene at the end of the current frame (of the next one when asked
    /// between frames). A name or index outside the scene list, or a scene whose content fails
    /// to build, logs one error and leaves the running scene as it was.
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    /// Builds and swaps in a scene now; the error names file, object, component and field.
    Result<void> LoadSceneNow(std::string_view name);
    Result<void> LoadSceneNow(int buildIndex);
    /// The error of the last scene load requested with LoadScene that failed, until taken.
    std::optional<Error> TakeLoadError();

    /// Unloads every scene, persistent objects included (the world's end).
    void UnloadAll();

    // Lookups. Objects being destroyed are skipped.
    /// First object active in the hierarchy with the name, in the active scene then the persistent one.
    SceneObject* FindObject(std::string_view name) const;
    /// An object by path of names from a root, active or not ("Canvas/Panel").
    SceneObject* FindPath(std::string_view path) const;
    /// First enabled component of the type on an object active in the hierarchy.
    Component* FindFirst(const TypeInfo& type) const;
    template <class T>
    T* FindFirst() const
    {
        return static_cast<T*>(FindFirst(T::StaticType()));
    }
    /// Every such component, in scene order.
    void FindAll(const TypeInfo& type, std::vector<Component*>& out) const;
    template <class T>
    void FindAll(std::vector<T*>& out) const
    {
        std::vector<Component*> found;
        FindAll(T::StaticType(), found);
        for (Component* c : found) out.push_back(static_cast<T*>(c));
    }

    // Bookkeeping used by SceneObject and Component.
    /// Destruction takes effect at the end of the current frame, or at the end of the next one
    /// when requested between frames (a scene load also completes it).
    void RequestDestroy(SceneObject& object);
    void RequestDestroy(Component& component);
    void KeepAcrossSceneLoads(SceneObject& object);
    /// Takes a detached object tree that is never to be attached (a blueprint's pattern) out of
    /// the frame's bookkeeping: its components count for no hook's users.
    void Retire(SceneObject& detachedRoot);
    /// Adopts a detached root into the active scene (or persistent scene) and runs its hooks.
    void AttachRoot(std::unique_ptr<SceneObject> root, Scene* scene = nullptr);
    void HierarchyChanged(SceneObject& object);
    void ComponentEnabledChanged(Component& component);
    void ComponentAdded(Component& component);
    void ObjectMoved(SceneObject& object);
    /// Number of components with an EveryFrame hook that are registered (live or not).
    std::size_t EveryFrameCount() const { return m_everyFrame.size(); }
    /// Components alive whose class overrides the hook; lets a service skip work nobody asked for.
    std::size_t HookUsers(HookBit hook) const { return m_hookUsers[static_cast<std::size_t>(hook)]; }

private:
    friend class Component;
    static std::size_t NextServiceIndex();
    template <class S>
    static std::size_t ServiceIndex()
    {
        static const std::size_t index = NextServiceIndex();
        return index;
    }
    void SetService(std::size_t index, void* service);
    // By index: a hook may install a service while the list is walked.
    template <class F>
    void ForEachService(F&& f)
    {
        for (std::size_t i = 0; i < m_services.size(); ++i) f(*m_services[i]);
    }

    /// Whether the component's lifecycle hooks run: always, but in edit mode only for platform types.
    bool RunsHooks(const Component& component) const;
    /// Active in the hierarchy of one of this world's scenes, with nothing up to the root being destroyed.
    bool IsFindable(const SceneObject& object) const;
    SceneObject* FindObjectInSceneOrder(std::string_view name) const;
    void RunStarts();
    void RunActivationHooks(SceneObject& object);
    void RunDeactivationHooks(SceneObject& object);
    void ProcessDestroys();
    void Teardown(std::unique_ptr<SceneObject> root);
    void TeardownComponent(Component& component);
    void Unregister(Component& component);
    void CompactFrameLists();
    void ApplyPendingLoad();
    void UnloadRoots(Scene& scene);
    Result<void> Swap(std::string name, int buildIndex, std::vector<std::unique_ptr<SceneObject>> roots);
    std::unique_ptr<SceneObject> TakeFromOwner(SceneObject& object);

    GameTime m_time;
    RoutineScheduler m_routines;
    std::vector<std::unique_ptr<WorldService>> m_services;
    std::vector<void*> m_serviceTable;

    SceneSource* m_source = nullptr;
    std::unique_ptr<Scene> m_active;
    std::unique_ptr<Scene> m_persistent;

    std::size_t m_hookUsers[static_cast<std::size_t>(HookBit::Count)] = {};
    std::vector<Component*> m_everyFrame;
    std::vector<Component*> m_lateFrame;
    std::size_t m_frameListHoles = 0;
    std::vector<ObjectId> m_startQueue;
    std::vector<ObjectId> m_pendingDestroy;
    std::optional<int> m_pendingLoad;
    std::optional<Error> m_loadError;
    bool m_inFrame = false;
    bool m_hooksSuspended = false;
    bool m_editMode = false;
    std::vector<std::vector<SceneObject*>> m_activationScratch;
    std::size_t m_activationDepth = 0;
    // A deque, so a nested teardown's new list never moves the lists of the ones under way.
    std::deque<std::vector<SceneObject*>> m_teardownScratch;
    std::size_t m_teardownDepth = 0;
    std::deque<std::vector<ObjectId>> m_destroyScratch;
    std::size_t m_destroyDepth = 0;
};

/// The live world's clock.
inline GameTime& Time() { return World::Current().Time(); }

} // namespace spy
