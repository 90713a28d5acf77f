/*
 * Keeps the scene tree: ownership runs down through unique_ptr lists, while parent and scene
 * pointers are plain back links. Local transform values are the source; their setters call
 * InvalidateTransform, which marks the subtree dirty, and the world matrix and rotation are
 * recomputed on the next read. A name index shared by the whole process runs beside the tree and
 * is updated on construction, renaming and destruction. World is told of new links and active
 * flags once they are set. Building a detached tree does not depend on a current World, since
 * AdoptChild skips the report when there is none.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

namespace spy {

SPY_DEFINE_TYPE(SceneObject) {}

namespace {

// Together with equal_to<>, is_transparent lets find take a string_view without first building a
// std::string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

/// Objects by name, so a look-up by name costs the same in a scene of ten objects or of ten
/// thousand. Never freed: objects may outlive every other static.
using NameIndex = std::unordered_map<std::string, std::vector<SceneObject*>, NameHash, std::equal_to<>>;
NameIndex& Names()
{
    static NameIndex* index = new NameIndex;
    return *index;
}

} // namespace

void SceneObject::AddToNameIndex()
{
    auto& list = Names()[m_name];
    m_nameSlot = list.size();
    list.push_back(this);
}

// The object must be listed under its present m_name, because the look-up result is used
// unchecked.
void SceneObject::RemoveFromNameIndex()
{
    auto it = Names().find(m_name);
    auto& list = it->second;
    // Swap-and-pop keeps removal constant-time; the list has no order to keep.
    list[m_nameSlot] = list.back();
    // The moved object must learn its new slot: removing A from [A, B, C] puts C at 0, so C's
    // m_nameSlot becomes 0. When this object is itself last, both writes change nothing.
    list[m_nameSlot]->m_nameSlot = m_nameSlot;
    list.pop_back();
    // A name's entry lives while some object has it, so a level's unique names go with the level.
    if (list.empty()) Names().erase(it);
}

SceneObject::SceneObject(std::string name) : m_name(std::move(name)) { AddToNameIndex(); }

void SceneObject::SetName(std::string name)
{
    if (name == m_name) return;
    // The index finds the entry by m_name, so removal has to come before the rename and insertion
    // after it.
    RemoveFromNameIndex();
    m_name = std::move(name);
    AddToNameIndex();
}

std::span<SceneObject* const> SceneObject::Named(std::string_view name)
{
    // Uses find rather than operator[], which would leave an empty entry behind for each unknown
    // name.
    auto it = Names().find(name);
    if (it == Names().end()) return {};
    return it->second;
}

SceneObject::~SceneObject()
{
    // Goes first so that Named no longer returns this object while its children and components are
    // torn down.
    RemoveFromNameIndex();
    // Children first, then components, so no component outlives the objects below it.
    m_children.clear();
    m_components.clear();
}

SceneObject* SceneObject::Create(std::string name, SceneObject* parent)
{
    std::unique_ptr<SceneObject> object(new SceneObject(std::move(name)));
    SceneObject* raw = object.get();
    if (parent) {
        raw->m_parent = parent;
        // An object created under a parent that is being destroyed shares its fate, so it carries
        // the flag from the start.
        if (parent->m_destroying) raw->m_destroying = true;
        parent->m_children.push_back(std::move(object));
        World::Current().HierarchyChanged(*raw);
    } else {
        World::Current().AttachRoot(std::move(object));
    }
    return raw;
}

std::unique_ptr<SceneObject> SceneObject::CreateDetached(std::string name)
{
    return std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
}

std::string SceneObject::Path() const
{
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = this; o; o = o->m_parent) chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->m_name;
    }
    return path;
}

void SceneObject::SetActive(bool active)
{
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    World::Current().HierarchyChanged(*this);
}

// Out-of-range layers are clamped, so 40 becomes 31. Listeners hear of the change through
// ObjectMoved, though the transform version stays the same.
void SceneObject::SetLayer(int layer)
{
    m_layer = std::clamp(layer, 0, 31);
    if (m_transformListeners)
        if (World* w = World::CurrentOrNull()) w->ObjectMoved(*this);
}

// Only roots store the scene, so this climbs to the root first; a detached tree gives nullptr.
Scene* SceneObject::GetScene() const
{
    const SceneObject* o = this;
    while (o->m_parent) o = o->m_parent;
    return o->m_scene;
}

SceneObject* SceneObject::Root()
{
    SceneObject* o = this;
    while (o->m_parent) o = o->m_parent;
    return o;
}

// Visits the whole subtree even where it is already dirty, because each object's version must rise
// and its listeners must be told. The dirty flag is set before ObjectMoved, so a listener that
// reads this object's world transform gets the new one.
void SceneObject::InvalidateTransform()
{
    m_worldDirty = true;
    ++m_transformVersion;
    if (m_transformListeners)
        if (World* w = World::CurrentOrNull()) w->ObjectMoved(*this);
    for (auto& child : m_children) child->InvalidateTransform();
}

// Reading the parent's matrix refreshes any dirty ancestors first, so a clean cache implies clean
// ancestors. Rotation is cached apart from the matrix, whose axes also carry scale.
void SceneObject::UpdateWorldCache() const
{
    Mat4 local = ComposeTrs(m_localPosition, m_localRotation, m_localScale);
    if (m_parent) {
        m_localToWorld = m_parent->LocalToWorld() * local;
        m_worldRotation = glm::normalize(m_parent->Rotation() * m_localRotation);
    } else {
        m_localToWorld = local;
        m_worldRotation = m_localRotation;
    }
    m_worldDirty = false;
}

const Mat4& SceneObject::LocalToWorld() const
{
    if (m_worldDirty) UpdateWorldCache();
    return m_localToWorld;
}

// Inverted afresh on each call; a zero scale on any axis up the hierarchy leaves the matrix
// without an inverse.
Mat4 SceneObject::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

void SceneObject::SetLocalPosition(Vec3 position)
{
    m_localPosition = position;
    InvalidateTransform();
}

void SceneObject::SetLocalRotation(Quat rotation)
{
    m_localRotation = glm::normalize(rotation);
    InvalidateTransform();
}

void SceneObject::SetLocalScale(Vec3 scale)
{
    m_localScale = scale;
    InvalidateTransform();
}

Vec3 SceneObject::Position() const { return Vec3(LocalToWorld()[3]); }

void SceneObject::SetPosition(Vec3 position)
{
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(position) : position);
}

Quat SceneObject::Rotation() const
{
    if (m_worldDirty) UpdateWorldCache();
    return m_worldRotation;
}

void SceneObject::SetRotation(Quat rotation)
{
    // World rotation is parent * local, so the local one is inverse(parent) * world.
    SetLocalRotation(m_parent ? glm::inverse(m_parent->Rotation()) * rotation : rotation);
}

Vec3 SceneObject::LossyScale() const
{
    Vec3 s = m_localScale;
    for (const SceneObject* o = m_parent; o; o = o->m_parent) s *= o->m_localScale;
    return s;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld)
{
    if (parent == m_parent) return;
    // Refuse cycles: an object cannot move under itself or its own descendants.
    if (parent && (parent == this || parent->IsDescendantOf(*this))) return;
    // World values and the scene are read before unlinking, since all of them depend on the links
    // changed below.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();

    World& world = World::Current();
    Scene* scene = GetScene();
    std::unique_ptr<SceneObject> self;
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
        // Ownership is moved out before the erase; erasing a slot that still held the pointer
        // would delete this object.
        self = std::move(*it);
        siblings.erase(it);
    } else if (m_scene) {
        auto& roots = m_scene->m_roots;
        auto it = std::find_if(roots.begin(), roots.end(), [this](const auto& c) { return c.get() == this; });
        self = std::move(*it);
        roots.erase(it);
        m_scene = nullptr;
    } else {
        // A detached root is owned by whoever created it; it cannot be re-homed from here.
        return;
    }
    m_parent = parent;
    if (parent) {
        parent->m_children.push_back(std::move(self));
    } else {
        // The scene is null when the object came out of a detached tree; it then becomes a root of
        // the active scene.
        m_scene = scene ? scene : world.ActiveScene();
        m_scene->m_roots.push_back(std::move(self));
    }
    if (keepWorld) {
        m_localPosition = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
        m_localRotation = parent ? glm::normalize(glm::inverse(parent->Rotation()) * worldRot) : worldRot;
        Vec3 ps = parent ? parent->LossyScale() : Vec3(1.0f);
        // A world scale of 6 under a parent scale of 3 gives a local 2; a zero parent scale cannot
        // be divided by, so the world value is stored as it is. Fields are written directly so
        // that one InvalidateTransform covers all three.
        for (int i = 0; i < 3; ++i) m_localScale[i] = ps[i] != 0.0f ? worldScale[i] / ps[i] : worldScale[i];
    }
    InvalidateTransform();
    world.HierarchyChanged(*this);
}

SceneObject* SceneObject::AdoptChild(std::unique_ptr<SceneObject> child)
{
    SceneObject* raw = child.get();
    SPY_ASSERT(raw && !raw->m_parent && !raw->m_scene);
    raw->m_parent = this;
    if (m_destroying) raw->m_destroying = true;
    m_children.push_back(std::move(child));
    // Anything cached while the child was detached lacks this parent's transform.
    raw->InvalidateTransform();
    if (World* w = World::CurrentOrNull()) w->HierarchyChanged(*raw);
    return raw;
}

SceneObject* SceneObject::FindChild(std::string_view name) const
{
    for (const auto& c : m_children)
        if (c->m_name == name) return c.get();
    return nullptr;
}

// "Panel/Label" looks up Panel here, then Label under it. An empty path gives this object, a
// trailing slash is ignored, and a missing part ends the loop with nullptr. Where siblings share a
// name only the first is followed, with no backtracking.
SceneObject* SceneObject::FindPath(std::string_view path) const
{
    const SceneObject* o = this;
    while (!path.empty() && o) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        o = o->FindChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(o);
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const
{
    for (const SceneObject* o = m_parent; o; o = o->m_parent)
        if (o == &ancestor) return true;
    return false;
}

Component* SceneObject::AddComponent(const TypeInfo& type)
{
    SPY_ASSERT_MSG(type.category == TypeCategory::Component && type.create, "not a component type");
    std::unique_ptr<Component> component(static_cast<Component*>(type.create()));
    Component* raw = component.get();
    // Owner and type are set before ComponentAdded, so World receives a component that is already
    // linked; GetComponent relies on the stored m_type.
    raw->m_owner = this;
    raw->m_type = &raw->GetType();
    if (m_destroying) raw->m_destroying = true;
    m_components.push_back(std::move(component));
    World::Current().ComponentAdded(*raw);
    return raw;
}

void SceneObject::Reserve(std::size_t components, std::size_t children)
{
    m_components.reserve(components);
    m_children.reserve(children);
}

// IsA also accepts derived types, so the earliest added match wins, even over a later exact one.
Component* SceneObject::GetComponent(const TypeInfo& type) const
{
    for (const auto& c : m_components)
        if (c->m_type->IsA(type)) return c.get();
    return nullptr;
}

void Destroy(SceneObject* object)
{
    if (object) World::Current().RequestDestroy(*object);
}

void Destroy(Component* component)
{
    if (component) World::Current().RequestDestroy(*component);
}

void KeepAcrossSceneLoads(SceneObject* object)
{
    if (object) World::Current().KeepAcrossSceneLoads(*object);
}

} // namespace spy
