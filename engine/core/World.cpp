/*
 * Runs the object tree through its life: a frame step, activation and deactivation hooks, delayed
 * destruction, scene swaps and lookups. Hooks may call back into nearly all of it, so state flags
 * are set before the hook they guard, loops go by index, and destroys and loads asked for in a
 * frame wait in a queue until its end. Changes to the hierarchy come in through HierarchyChanged,
 * which updates the active flags first and then runs hooks. Scenes own roots, objects own children
 * and components, while the frame lists hold plain pointers that Unregister must blank before a
 * component goes.
 */
#include "engine/core/World.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticRecord.h"

namespace spy {
namespace {
// Set by the constructor and cleared at the very end of the destructor, so hooks that run during
// the final unload can still reach the world through Current().
World* g_world = nullptr;

// Lists a parent before its children, and children in sibling order. Teardown and Swap run their
// hooks in this order.
void CollectPreOrder(SceneObject& object, std::vector<SceneObject*>& out)
{
    out.push_back(&object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectPreOrder(*object.Child(i), out);
}

} // namespace

World::World() : m_routines(m_time)
{
    SPY_ASSERT_MSG(!g_world, "one world at a time");
    g_world = this;
    // Every run starts from the app's initial state, however many worlds came before.
    StaticRecords::ResetAll();
    // Build index -1 lies outside the range LoadScene accepts, so this scene can't be asked for by
    // index. Swap replaces m_active alone and leaves this one in place.
    m_persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
}

World::~World()
{
    // Objects go while the routines and services still exist, because their disable and destroy
    // hooks may use both, and UnloadAll itself notifies the services.
    UnloadAll();
    m_routines.Clear();
    // Services go in reverse order of installation: later ones may use earlier ones.
    while (!m_services.empty()) m_services.pop_back();
    m_serviceTable.clear();
    g_world = nullptr;
}

World& World::Current()
{
    SPY_ASSERT_MSG(g_world, "no live world");
    return *g_world;
}

World* World::CurrentOrNull() { return g_world; }

// The counter belongs to the process, not to a world, so an index handed out once stays valid for
// the worlds that come later.
std::size_t World::NextServiceIndex()
{
    static std::size_t next = 0;
    return next++;
}

void World::SetService(std::size_t index, void* service)
{
    // Grows the table on demand and fills the gap with null: storing index 5 in a table of size 2
    // makes it 6 long, with slots 2 to 4 empty. The table doesn't own what it points to;
    // m_services does.
    if (m_serviceTable.size() <= index) m_serviceTable.resize(index + 1, nullptr);
    m_serviceTable[index] = service;
}

// The order within a frame is fixed: start hooks, pointer phase, every-frame hooks, routines, late
// hooks, destroys, scene load, list compaction. In edit mode the phases from start hooks to late
// hooks are left out, but destroys and loads still happen.
void World::Step(float realSeconds)
{
    m_inFrame = true;
    m_time.BeginFrame(realSeconds);
    ForEachService([](WorldService& s) { s.BeginFrame(); });
    if (m_editMode) {
        m_startQueue.clear();
    } else {
        RunStarts();
        ForEachService([](WorldService& s) { s.PointerPhase(); });

        // Components added during a phase are not started yet, so the size at entry is enough.
        for (std::size_t i = 0, n = m_everyFrame.size(); i < n; ++i) {
            // The slot is null if the component was unregistered since the last compaction,
            // possibly by a hook earlier in this same loop. The component's own m_inFrame flag
            // filters out those that are listed but not currently due a call.
            Component* c = m_everyFrame[i];
            if (c && c->m_inFrame) c->EveryFrame();
        }
        m_routines.RunPhase();
        for (std::size_t i = 0, n = m_lateFrame.size(); i < n; ++i) {
            Component* c = m_lateFrame[i];
            if (c && c->m_inFrame) c->LateEveryFrame();
        }
    }

    // Runs with m_inFrame still set, so a destroy hook that calls LoadSceneNow merely queues the
    // load, which ApplyPendingLoad then picks up below.
    ProcessDestroys();
    // Must be cleared before ApplyPendingLoad: with the flag still set, LoadSceneNow would put the
    // request back in the queue instead of loading, and no load would ever happen.
    m_inFrame = false;
    ApplyPendingLoad();
    CompactFrameLists();
    ForEachService([](WorldService& s) { s.EndFrame(); });
}

// Decides about the hook call alone. Callers update m_created and m_enableCalled whether or not
// the hook runs, so the state stays consistent in edit mode too.
bool World::RunsHooks(const Component& component) const { return !m_editMode || component.GetType().RunsInEditMode(); }

void World::RunStarts()
{
    // Start hooks may enable further components; they start in this same pass.
    for (std::size_t i = 0; i < m_startQueue.size(); ++i) {
        // The queue holds ids, so a component freed after it was queued resolves to null. The cast
        // relies on nothing but component ids being pushed here.
        auto* c = static_cast<Component*>(ObjectRegistry::Resolve(m_startQueue[i]));
        if (!c) continue;
        // Cleared before the checks, so a component that was disabled before it could start is
        // dropped now and can be queued again when it is next enabled.
        c->m_startQueued = false;
        if (c->m_started || !c->m_enableCalled || c->m_destroying) continue;
        // Set before the hook runs: if OnStart disables and re-enables its own component, it isn't
        // queued for a second start.
        c->m_started = true;
        c->RefreshFrameFlag();
        c->OnStart();
    }
    m_startQueue.clear();
}

void World::HierarchyChanged(SceneObject& object)
{
    // First bring every flag below up to date, so hooks see a consistent hierarchy...
    // Hooks may change the hierarchy again, so each nesting depth has its own scratch list.
    if (m_activationScratch.size() <= m_activationDepth) m_activationScratch.emplace_back();
    std::vector<SceneObject*>& changed = m_activationScratch[m_activationDepth];
    changed.clear();
    auto refresh = [&](auto& self, SceneObject& o) -> void {
        // A root counts as having an active parent when it is in a scene. A detached tree is
        // therefore inactive throughout, whatever its own flags say.
        bool parentActive = o.m_parent ? o.m_parent->m_activeInHierarchy : o.m_scene != nullptr;
        bool now = o.m_activeSelf && parentActive && !o.m_destroying;
        // An unchanged flag ends the descent, since the children's flags depend on this one and on
        // their own state. Switching off a child of an already inactive parent thus touches
        // nothing below it.
        if (now == o.m_activeInHierarchy) return;
        o.m_activeInHierarchy = now;
        if (now) ++o.m_activationCount;
        changed.push_back(&o);
        for (auto& child : o.m_children) self(self, *child);
    };
    refresh(refresh, object);
    // While hooks are suspended the flags are still brought up to date; Swap runs the activation
    // hooks itself once the whole scene is attached.
    if (m_hooksSuspended) return;
    // ...then run the hooks, each object checked again since earlier hooks may have moved it.
    ++m_activationDepth;
    // The list is looked up by depth on each turn, because a hook that changes the hierarchy
    // re-enters this method and may add another scratch list. The depth was raised first so that
    // the nested call doesn't clear this one.
    for (std::size_t i = 0; i < m_activationScratch[m_activationDepth - 1].size(); ++i) {
        SceneObject* o = m_activationScratch[m_activationDepth - 1][i];
        // Goes by the flag as it is now, not as it was when the object was listed. If a nested
        // call has already run the hooks, m_created and m_enableCalled keep them from running
        // twice.
        if (o->m_activeInHierarchy)
            RunActivationHooks(*o);
        else
            RunDeactivationHooks(*o);
    }
    --m_activationDepth;
}

void World::RunActivationHooks(SceneObject& object)
{
    // The size is read again on each turn, so a component added by a hook is reached as well; the
    // flags skip it if ComponentAdded has already run its hooks.
    for (std::size_t i = 0; i < object.m_components.size(); ++i) {
        if (!object.m_activeInHierarchy || object.m_destroying) return;
        Component* c = object.m_components[i].get();
        if (c->m_destroying) continue;
        if (!c->m_created) {
            c->m_created = true;
            if (RunsHooks(*c)) c->OnCreate();
            // OnCreate may have deactivated or destroyed the object, or just this component, so
            // both are checked again before it is enabled.
            if (!object.m_activeInHierarchy || object.m_destroying) return;
            if (c->m_destroying) continue;
        }
        if (c->m_enabled && !c->m_enableCalled) {
            c->m_enableCalled = true;
            c->RefreshFrameFlag();
            // A start happens once in a component's life, so enabling it again later queues
            // nothing. m_startQueued prevents a second entry when it is toggled before the queue
            // has run.
            if (!c->m_started && !c->m_startQueued) {
                c->m_startQueued = true;
                m_startQueue.push_back(c->Id());
            }
            if (RunsHooks(*c)) c->OnEnable();
        }
    }
}

void World::RunDeactivationHooks(SceneObject& object)
{
    for (std::size_t i = 0; i < object.m_components.size(); ++i) {
        // A disable hook may have switched the object back on; the remaining components then stay
        // enabled.
        if (object.m_activeInHierarchy) return;
        Component* c = object.m_components[i].get();
        if (c->m_enableCalled) {
            c->m_enableCalled = false;
            c->RefreshFrameFlag();
            if (RunsHooks(*c)) c->OnDisable();
        }
    }
    if (object.m_activeInHierarchy) return;
    // Deactivating the object stops the routines of all its components, disabled ones included.
    // ComponentEnabledChanged makes no such call when a single component is disabled.
    for (std::size_t i = 0; i < object.m_components.size(); ++i) m_routines.StopAll(*object.m_components[i]);
}

void World::ComponentEnabledChanged(Component& c)
{
    // A component not yet created needs nothing here: RunActivationHooks reads m_enabled when its
    // object becomes active. The same pass covers changes made while hooks are suspended.
    if (c.m_destroying || !c.m_created || m_hooksSuspended) return;
    if (c.m_enabled && !c.m_enableCalled && c.m_owner->m_activeInHierarchy) {
        c.m_enableCalled = true;
        c.RefreshFrameFlag();
        if (!c.m_started && !c.m_startQueued) {
            c.m_startQueued = true;
            m_startQueue.push_back(c.Id());
        }
        if (RunsHooks(c)) c.OnEnable();
    } else if (!c.m_enabled && c.m_enableCalled) {
        c.m_enableCalled = false;
        c.RefreshFrameFlag();
        if (RunsHooks(c)) c.OnDisable();
    }
}

void World::ComponentAdded(Component& c)
{
    const TypeInfo& type = c.GetType();
    // Kept on the component: its destructor unregisters it when its type is no longer known.
    c.m_hookMask = type.hooks;
    // Keeps a count, per hook bit, of the registered components that have it. A mask of 5 (binary
    // 101) raises counters 0 and 2, and Unregister lowers the same ones from the stored mask.
    for (std::size_t b = 0; b < static_cast<std::size_t>(HookBit::Count); ++b)
        if ((c.m_hookMask >> b) & 1u) ++m_hookUsers[b];
    // Listed even when inactive or disabled; the component's m_inFrame flag decides in Step. The
    // stored index lets Unregister find the slot without a search.
    if (type.hasEveryFrame) {
        c.m_everyFrameIndex = static_cast<std::uint32_t>(m_everyFrame.size());
        m_everyFrame.push_back(&c);
    }
    if (type.hasLateEveryFrame) {
        c.m_lateFrameIndex = static_cast<std::uint32_t>(m_lateFrame.size());
        m_lateFrame.push_back(&c);
    }
    SceneObject& o = *c.m_owner;
    // On an inactive object the creation hook waits: m_created stays false and RunActivationHooks
    // makes up for it on activation.
    if (!o.m_activeInHierarchy || m_hooksSuspended || c.m_destroying) return;
    c.m_created = true;
    if (RunsHooks(c)) c.OnCreate();
    if (!o.m_activeInHierarchy || c.m_destroying) return;
    if (c.m_enabled && !c.m_enableCalled) {
        c.m_enableCalled = true;
        c.RefreshFrameFlag();
        c.m_startQueued = true;
        m_startQueue.push_back(c.Id());
        if (RunsHooks(c)) c.OnEnable();
    }
}

// May be called twice for one component, by Retire and later by its destructor. The mask and both
// indices are reset on the first call, so the second neither lowers a counter nor blanks a slot
// again.
void World::Unregister(Component& c)
{
    for (std::size_t b = 0; b < static_cast<std::size_t>(HookBit::Count); ++b)
        if (((c.m_hookMask >> b) & 1u) && m_hookUsers[b] > 0) --m_hookUsers[b];
    c.m_hookMask = 0;
    if (c.m_everyFrameIndex != Component::kNoIndex) {
        // Blanked rather than erased, because Step may be walking this list by index and erasing
        // would shift the later components and put their stored indices wrong.
        m_everyFrame[c.m_everyFrameIndex] = nullptr;
        c.m_everyFrameIndex = Component::kNoIndex;
        ++m_frameListHoles;
    }
    if (c.m_lateFrameIndex != Component::kNoIndex) {
        m_lateFrame[c.m_lateFrameIndex] = nullptr;
        c.m_lateFrameIndex = Component::kNoIndex;
        ++m_frameListHoles;
    }
    if (c.m_routineCount) m_routines.StopAll(c);
    m_routines.CancelCalls(c, nullptr);
}

// Closes the gaps left by Unregister, keeping the order: [A, null, B] becomes [A, B], with B's
// stored index going from 2 to 1. Step calls it after its loops over the lists have finished.
void World::CompactFrameLists()
{
    if (m_frameListHoles == 0) return;
    auto compact = [](std::vector<Component*>& list, std::uint32_t Component::*index) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;
            list[i]->*index = static_cast<std::uint32_t>(out);
            list[out++] = list[i];
        }
        list.resize(out);
    };
    compact(m_everyFrame, &Component::m_everyFrameIndex);
    compact(m_lateFrame, &Component::m_lateFrameIndex);
    m_frameListHoles = 0;
}

void World::ObjectMoved(SceneObject& object)
{
    ForEachService([&](WorldService& s) { s.ObjectMoved(object); });
}

void World::RequestDestroy(SceneObject& object)
{
    // Being marked isn't enough to skip the request, since a child is also marked through its
    // parent. If P and then its child C are requested, C gets its own entry; once P's teardown has
    // freed C, that id resolves to null and is passed over.
    if (object.m_destroying &&
        std::find(m_pendingDestroy.begin(), m_pendingDestroy.end(), object.Id()) != m_pendingDestroy.end())
        return;
    auto mark = [](auto& self, SceneObject& o) -> void {
        o.m_destroying = true;
        for (auto& c : o.m_components) {
            c->m_destroying = true;
            c->RefreshFrameFlag();
        }
        for (auto& child : o.m_children) self(self, *child);
    };
    mark(mark, object);
    m_pendingDestroy.push_back(object.Id());
}

void World::RequestDestroy(Component& component)
{
    if (component.m_destroying) return;
    component.m_destroying = true;
    component.RefreshFrameFlag();
    m_pendingDestroy.push_back(component.Id());
}

// Moves ownership out of the parent's child list or the scene's root list and cuts the links to
// both. The result is null for an object that is in neither, which is how ProcessDestroys
// recognises a detached one.
std::unique_ptr<SceneObject> World::TakeFromOwner(SceneObject& object)
{
    std::unique_ptr<SceneObject> taken;
    auto take = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &object; });
        if (it == list.end()) return;
        taken = std::move(*it);
        list.erase(it);
    };
    if (object.m_parent)
        take(object.m_parent->m_children);
    else if (object.m_scene)
        take(object.m_scene->m_roots);
    object.m_parent = nullptr;
    object.m_scene = nullptr;
    return taken;
}

void World::ProcessDestroys()
{
    // Destroy hooks may request more (handled by the next turn of the loop) or run a whole scene
    // load, which comes back here: each nesting depth has a batch list of its own, and both lists
    // keep their storage, so steady destruction allocates nothing.
    if (m_destroyScratch.size() <= m_destroyDepth) m_destroyScratch.emplace_back();
    std::vector<ObjectId>& batch = m_destroyScratch[m_destroyDepth];
    ++m_destroyDepth;
    // Lowers the depth on every way out, including an exception thrown by a hook.
    struct Leave {
        std::size_t& depth;
        ~Leave() { --depth; }
    } leave{m_destroyDepth};
    while (!m_pendingDestroy.empty()) {
        batch.clear();
        // Swapping leaves m_pendingDestroy empty, so requests made by hooks during this batch
        // collect there for the next turn and the batch isn't changed while it is walked.
        batch.swap(m_pendingDestroy);
        for (ObjectId id : batch) {
            Object* o = ObjectRegistry::Resolve(id);
            if (!o) continue;
            if (auto* so = dynamic_cast<SceneObject*>(o)) {
                std::unique_ptr<SceneObject> owned = TakeFromOwner(*so);
                // A detached object is owned by its builder, which frees it itself.
                if (owned) Teardown(std::move(owned));
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                TeardownComponent(*c);
            }
        }
    }
}

// Works in passes over the whole tree: mark, disable hooks, stop routines, destroy hooks, free. No
// object is freed until the last destroy hook has run, so hooks can still reach the other objects
// of the tree.
void World::Teardown(std::unique_ptr<SceneObject> root)
{
    // Hooks may tear down more in the middle of this (a scene load from a destroy hook), so each
    // nesting depth has a list of its own; steady destruction then allocates nothing here.
    if (m_teardownScratch.size() <= m_teardownDepth) m_teardownScratch.emplace_back();
    std::vector<SceneObject*>& all = m_teardownScratch[m_teardownDepth];
    all.clear();
    CollectPreOrder(*root, all);
    ++m_teardownDepth;
    struct Leave {
        std::size_t& depth;
        ~Leave() { --depth; }
    } leave{m_teardownDepth};
    for (SceneObject* o : all) {
        o->m_destroying = true;
        o->m_activeInHierarchy = false;
        for (auto& c : o->m_components) {
            c->m_destroying = true;
            c->RefreshFrameFlag();
        }
    }
    for (SceneObject* o : all)
        for (std::size_t i = 0; i < o->m_components.size(); ++i) {
            Component* c = o->m_components[i].get();
            if (c->m_enableCalled) {
                c->m_enableCalled = false;
                if (RunsHooks(*c)) c->OnDisable();
            }
        }
    // Comes after the disable hooks so that routines started by one of them are stopped too.
    for (SceneObject* o : all)
        for (std::size_t i = 0; i < o->m_components.size(); ++i) {
            Component* c = o->m_components[i].get();
            m_routines.StopAll(*c);
            m_routines.CancelCalls(*c, nullptr);
        }
    for (SceneObject* o : all)
        for (std::size_t i = 0; i < o->m_components.size(); ++i) {
            Component* c = o->m_components[i].get();
            // A component whose object was never active has had no creation hook, so it gets no
            // destroy hook either.
            if (c->m_created) {
                c->m_created = false;
                if (RunsHooks(*c)) c->OnDestroy();
            }
        }
    root.reset();
}

void World::TeardownComponent(Component& c)
{
    if (c.m_enableCalled) {
        c.m_enableCalled = false;
        if (RunsHooks(c)) c.OnDisable();
    }
    m_routines.StopAll(c);
    m_routines.CancelCalls(c, nullptr);
    if (c.m_created) {
        c.m_created = false;
        if (RunsHooks(c)) c.OnDestroy();
    }
    // Erasing from the owner's list frees the component, so c must not be used after this.
    auto& list = c.m_owner->m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

// Moves the whole tree that the object belongs to, not just the object. No hooks run and no active
// flag changes, as the root is in a scene both before and after. A detached tree or one already
// kept is left alone.
void World::KeepAcrossSceneLoads(SceneObject& object)
{
    SceneObject* root = object.Root();
    if (!root->m_scene || root->m_scene == m_persistent.get()) return;
    auto& roots = root->m_scene->m_roots;
    auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& p) { return p.get() == root; });
    if (it == roots.end()) return;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    roots.erase(it);
    root->m_scene = m_persistent.get();
    m_persistent->m_roots.push_back(std::move(owned));
}

// With no source the count is 0, so the range checks in the load methods reject every index before
// m_source is used.
int World::SceneCount() const { return m_source ? static_cast<int>(m_source->SceneList().size()) : 0; }

std::string World::SceneName(int buildIndex) const
{
    if (!m_source || buildIndex < 0 || buildIndex >= SceneCount()) return {};
    return m_source->SceneList()[static_cast<std::size_t>(buildIndex)];
}

// With duplicate names the first entry wins; -1 means not found.
int World::BuildIndexOf(std::string_view name) const
{
    if (!m_source) return -1;
    const auto& list = m_source->SceneList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<int>(i);
    return -1;
}

// Takes the components out of the frame lists and hook counts and cancels their routines, but runs
// no hooks and frees nothing: the caller still owns the tree.
void World::Retire(SceneObject& detachedRoot)
{
    SPY_ASSERT_MSG(!detachedRoot.m_parent && !detachedRoot.m_scene, "only a detached tree can be retired");
    std::vector<SceneObject*> all;
    CollectPreOrder(detachedRoot, all);
    for (SceneObject* o : all)
        for (auto& c : o->m_components) Unregister(*c);
}

void World::AttachRoot(std::unique_ptr<SceneObject> root, Scene* scene)
{
    // Without an active scene, as before the first load, the root goes to the persistent scene and
    // so survives later loads.
    if (!scene) scene = m_active ? m_active.get() : m_persistent.get();
    SceneObject* raw = root.get();
    raw->m_parent = nullptr;
    raw->m_scene = scene;
    scene->m_roots.push_back(std::move(root));
    HierarchyChanged(*raw);
}

void World::LoadScene(std::string_view name)
{
    int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error(fmt::format("Scene \"{}\" is not in the scene list", name));
        return;
    }
    LoadScene(index);
}

void World::LoadScene(int buildIndex)
{
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        Log::Error(fmt::format("No scene with build index {} in the scene list", buildIndex));
        return;
    }
    // Always at the end of a frame, never inside the hook that asked: that hook's own object
    // would be gone under it.
    m_pendingLoad = buildIndex;
}

void World::ApplyPendingLoad()
{
    if (!m_pendingLoad) return;
    int index = *m_pendingLoad;
    // Cleared before loading, so a LoadScene call made by a hook of the incoming scene is kept for
    // the next frame rather than wiped.
    m_pendingLoad.reset();
    Result<void> r = LoadSceneNow(index);
    if (!r) {
        Log::Error(r.Message());
        // Nobody is waiting for a result at the end of a frame, so the error is kept for
        // TakeLoadError.
        m_loadError = r.GetError();
    }
}

Result<void> World::LoadSceneNow(std::string_view name)
{
    int index = BuildIndexOf(name);
    if (index < 0) return MakeError(fmt::format("Scene \"{}\" is not in the scene list", name));
    return LoadSceneNow(index);
}

Result<void> World::LoadSceneNow(int buildIndex)
{
    if (buildIndex < 0 || buildIndex >= SceneCount())
        return MakeError(fmt::format("No scene with build index {} in the scene list", buildIndex));
    // Within a frame, success means just that the load was queued, replacing any earlier request.
    // A later failure to build is reported through TakeLoadError.
    if (m_inFrame) {
        m_pendingLoad = buildIndex;
        return {};
    }
    std::string name = SceneName(buildIndex);
    // The new scene is built before the old one is touched, so on failure the current scene
    // carries on.
    auto built = m_source->BuildScene(name);
    if (!built) return built.GetError();
    return Swap(std::move(name), buildIndex, std::move(built).Value());
}

Result<void> World::Swap(std::string name, int buildIndex, std::vector<std::unique_ptr<SceneObject>> roots)
{
    // Settles outstanding destroys first, so they run while the old scene is still in place.
    ProcessDestroys();
    if (m_active) {
        UnloadRoots(*m_active);
        m_active.reset();
    }
    m_active = std::make_unique<Scene>(std::move(name), buildIndex);

    // Attach everything before any hook runs, so creation hooks can find the whole scene.
    std::vector<SceneObject*> all;
    m_hooksSuspended = true;
    for (auto& root : roots) {
        SceneObject* raw = root.get();
        raw->m_parent = nullptr;
        raw->m_scene = m_active.get();
        m_active->m_roots.push_back(std::move(root));
        HierarchyChanged(*raw);
        CollectPreOrder(*raw, all);
    }
    m_hooksSuspended = false;
    // Checks each object's flag at its turn, because the hooks of an earlier one may have
    // deactivated it.
    for (SceneObject* o : all)
        if (o->m_activeInHierarchy) RunActivationHooks(*o);
    // Objects that destroyed themselves on creation (a second single instance) go now,
    // before any of them could start.
    ProcessDestroys();
    ForEachService([](WorldService& s) { s.SceneChanged(); });
    return {};
}

void World::UnloadRoots(Scene& scene)
{
    // The scene stays the active one while it goes, so objects its hooks create land in it
    // and go with it; the roots are taken out in one move rather than erased one by one.
    while (!scene.m_roots.empty()) {
        std::vector<std::unique_ptr<SceneObject>> roots = std::move(scene.m_roots);
        scene.m_roots.clear();
        for (auto& root : roots) {
            root->m_scene = nullptr;
            Teardown(std::move(root));
        }
        ProcessDestroys();
    }
}

void World::UnloadAll()
{
    ProcessDestroys();
    for (Scene* scene : {m_active.get(), m_persistent.get()})
        if (scene) UnloadRoots(*scene);
    m_active.reset();
    ForEachService([](WorldService& s) { s.SceneChanged(); });
}

std::optional<Error> World::TakeLoadError()
{
    std::optional<Error> e = std::move(m_loadError);
    // Moving from an optional leaves it holding a moved-from value, so without the reset the next
    // call would return an empty error as if it were new.
    m_loadError.reset();
    return e;
}

namespace {

// Depth first, parent before children; true from the visitor ends the whole walk. An inactive or
// dying object hides everything below it.
template <class Visit>
bool VisitActive(SceneObject& o, Visit& visit)
{
    if (!o.IsActiveInHierarchy() || o.IsDestroying()) return false;
    if (visit(o)) return true;
    for (std::size_t i = 0; i < o.ChildCount(); ++i)
        if (VisitActive(*o.Child(i), visit)) return true;
    return false;
}

template <class Visit>
void VisitScenes(const Scene* active, const Scene* persistent, Visit visit)
{
    for (const Scene* s : {active, persistent}) {
        if (!s) continue;
        for (std::size_t i = 0; i < s->RootCount(); ++i)
            if (VisitActive(*s->Root(i), visit)) return;
    }
}

} // namespace

SceneObject* World::FindObject(std::string_view name) const
{
    // The name index answers at once when one live object has the name, as in a by-name check
    // every frame; several live ones are put in scene order by the walk below.
    SceneObject* only = nullptr;
    for (SceneObject* o : SceneObject::Named(name)) {
        if (!IsFindable(*o)) continue;
        if (only) return FindObjectInSceneOrder(name);
        only = o;
    }
    return only;
}

// Applies the conditions of the VisitScenes walk to a single object. The active flag already
// covers the ancestors, but each ancestor's destroying flag must be checked on the way up, and the
// root must be in one of the two scenes.
bool World::IsFindable(const SceneObject& object) const
{
    if (!object.IsActiveInHierarchy()) return false;
    const SceneObject* root = &object;
    for (;;) {
        if (root->IsDestroying()) return false;
        if (!root->Parent()) break;
        root = root->Parent();
    }
    Scene* scene = root->GetScene();
    return scene && (scene == m_active.get() || scene == m_persistent.get());
}

SceneObject* World::FindObjectInSceneOrder(std::string_view name) const
{
    SceneObject* found = nullptr;
    VisitScenes(m_active.get(), m_persistent.get(), [&](SceneObject& o) {
        if (o.Name() != name) return false;
        found = &o;
        return true;
    });
    return found;
}

SceneObject* World::FindPath(std::string_view path) const
{
    for (const Scene* s : {m_active.get(), m_persistent.get()})
        if (s)
            if (SceneObject* o = s->FindPath(path)) return o;
    return nullptr;
}

Component* World::FindFirst(const TypeInfo& type) const
{
    Component* found = nullptr;
    VisitScenes(m_active.get(), m_persistent.get(), [&](SceneObject& o) {
        for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
            Component* c = o.ComponentAt(i);
            if (c->IsEnabled() && !c->IsDestroying() && c->GetType().IsA(type)) {
                found = c;
                return true;
            }
        }
        return false;
    });
    return found;
}

// Appends to out without clearing it, in scene order with the active scene first. The visitor
// returns false throughout so that the walk isn't cut short.
void World::FindAll(const TypeInfo& type, std::vector<Component*>& out) const
{
    VisitScenes(m_active.get(), m_persistent.get(), [&](SceneObject& o) {
        for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
            Component* c = o.ComponentAt(i);
            if (c->IsEnabled() && !c->IsDestroying() && c->GetType().IsA(type)) out.push_back(c);
        }
        return false;
    });
}

} // namespace spy
