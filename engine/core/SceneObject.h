#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace spy {

class Component;
class Scene;

/// A node of the scene graph: a name, an active flag, a layer, a transform and components.
/// Objects belong to a scene (roots) or to their parent (children) and die with it.
class SceneObject final : public Object {
    SPY_TYPE(SceneObject, Object)
    static constexpr TypeCategory kCategory = TypeCategory::SceneObject;

    /// Layer of objects that physics ray casts ignore unless asked for explicitly.
    static constexpr int kIgnoreRaysLayer = 2;

    /// Creates an active object under `parent`, or as a root of the active scene.
    static SceneObject* Create(std::string name, SceneObject* parent = nullptr);
    /// An object in no scene: inactive in the hierarchy (no hooks run) until it is attached
    /// with AttachTo or by the scene loader.
    static std::unique_ptr<SceneObject> CreateDetached(std::string name);

    ~SceneObject() override;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name);
    /// Every object alive in the process with this name, in no particular order, whatever its
    /// state or scene: the index behind World::FindObject. Valid until an object is created,
    /// renamed or freed.
    static std::span<SceneObject* const> Named(std::string_view name);
    /// Names from the scene root to this object, joined by "/".
    std::string Path() const;

    bool IsActiveSelf() const { return m_activeSelf; }
    /// Active, with every ancestor active, in a loaded scene.
    bool IsActiveInHierarchy() const { return m_activeInHierarchy; }
    /// Activates or deactivates the object; runs the enable/disable hooks of every component
    /// below whose state changes, and stops the frame routines of deactivated components.
    void SetActive(bool active);
    /// True from Destroy() until destruction takes effect at the end of the frame.
    bool IsDestroying() const { return m_destroying; }
    /// How many times the object has become active in the hierarchy; 0 before the first time.
    std::uint32_t ActivationCount() const { return m_activationCount; }

    /// Collision layer 0..31.
    int Layer() const { return m_layer; }
    void SetLayer(int layer);

    Scene* GetScene() const;

    // Transform. Local values are relative to the parent; world values to the scene.
    Vec3 LocalPosition() const { return m_localPosition; }
    Quat LocalRotation() const { return m_localRotation; }
    Vec3 LocalScale() const { return m_localScale; }
    void SetLocalPosition(Vec3 position);
    void SetLocalRotation(Quat rotation);
    void SetLocalScale(Vec3 scale);
    /// Local rotation as Euler degrees (z, then x, then y).
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(EulerToQuat(degrees)); }
    Vec3 LocalEulerAngles() const { return QuatToEuler(m_localRotation); }

    Vec3 Position() const;
    void SetPosition(Vec3 position);
    Quat Rotation() const;
    void SetRotation(Quat rotation);
    /// The product of the local scales up the hierarchy, ignoring rotation.
    Vec3 LossyScale() const;
    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 Forward() const { return Rotation() * kForward; }
    Vec3 Right() const { return Rotation() * kRight; }
    Vec3 Up() const { return Rotation() * kUp; }
    Vec3 TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1.0f)); }
    Vec3 InverseTransformPoint(Vec3 world) const { return Vec3(WorldToLocal() * Vec4(world, 1.0f)); }
    /// Increases whenever the world transform of this object changes.
    std::uint32_t TransformVersion() const { return m_transformVersion; }
    /// Engine systems (colliders, UI layout) that need WorldService::ObjectMoved for this object.
    void AddTransformListener() { ++m_transformListeners; }
    void RemoveTransformListener()
    {
        if (m_transformListeners) --m_transformListeners;
    }

    SceneObject* Parent() const { return m_parent; }
    SceneObject* Root();
    /// Moves the object under `parent` (nullptr: a root of its scene). With keepWorld the
    /// object stays where it is in the world; otherwise its local transform is kept.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    /// Takes ownership of a detached object as the last child; its hooks run if it becomes
    /// active in the hierarchy. For builders (content loading, blueprint copies).
    SceneObject* AdoptChild(std::unique_ptr<SceneObject> child);
    std::size_t ChildCount() const { return m_children.size(); }
    SceneObject* Child(std::size_t index) const { return m_children[index].get(); }
    /// First direct child with the name, or nullptr.
    SceneObject* FindChild(std::string_view name) const;
    /// A descendant by a path of names relative to this object ("Panel/Label").
    SceneObject* FindPath(std::string_view path) const;
    bool IsDescendantOf(const SceneObject& ancestor) const;

    /// Adds a component; on an object active in the hierarchy its OnCreate and OnEnable run at once.
    template <class T>
    T* AddComponent()
    {
        return static_cast<T*>(AddComponent(T::StaticType()));
    }
    Component* AddComponent(const TypeInfo& type);
    /// Room for components and children about to be added; for builders.
    void Reserve(std::size_t components, std::size_t children);

    /// First component of type T on this object, or nullptr (components being destroyed count).
    template <class T>
    T* GetComponent() const
    {
        // A class with a type table is told by it: a walk up a short chain of pointers, where
        // a dynamic_cast would search the class hierarchy by name.
        if constexpr (requires { T::StaticType(); }) {
            // Component is complete where this is instantiated, not where it is written.
            using Complete = std::conditional_t<sizeof(T) != 0, Component, void>;
            static const TypeInfo& wanted = T::StaticType();
            for (const auto& c : m_components) {
                const Complete* component = c.get();
                if (component->m_type->IsA(wanted)) return static_cast<T*>(c.get());
            }
        } else {
            for (const auto& c : m_components)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    Component* GetComponent(const TypeInfo& type) const;
    /// First component of type T on this object, then on its active descendants, depth first.
    template <class T>
    T* GetComponentInChildren() const
    {
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : m_children) {
            if (!child->m_activeInHierarchy) continue;
            if (T* t = child->GetComponentInChildren<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const
    {
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    /// First component of type T on this object or its ancestors.
    template <class T>
    T* GetComponentInParent() const
    {
        for (const SceneObject* o = this; o; o = o->m_parent)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    std::size_t ComponentCount() const { return m_components.size(); }
    Component* ComponentAt(std::size_t index) const { return m_components[index].get(); }

private:
    friend class World;
    friend class Scene;
    friend class Component;

    explicit SceneObject(std::string name);
    void AddToNameIndex();
    void RemoveFromNameIndex();
    void InvalidateTransform();
    void UpdateWorldCache() const;

    std::string m_name;
    /// Position in the name index's list for m_name.
    std::size_t m_nameSlot = 0;
    SceneObject* m_parent = nullptr;
    Scene* m_scene = nullptr; // set on roots only
    std::vector<std::unique_ptr<SceneObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;

    Vec3 m_localPosition{0.0f};
    Quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 m_localScale{1.0f};
    mutable Mat4 m_localToWorld{1.0f};
    mutable Quat m_worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool m_worldDirty = true;
    std::uint32_t m_transformVersion = 0;
    // Components that asked to hear of transform changes (colliders, UI rectangles).
    std::uint32_t m_transformListeners = 0;

    int m_layer = 0;
    std::uint32_t m_activationCount = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroying = false;
};

/// Destroys the object with its children and components at the end of the frame.
void Destroy(SceneObject* object);
/// Destroys one component at the end of the frame.
void Destroy(Component* component);
/// Keeps the object's whole tree (from its root) alive across scene loads.
void KeepAcrossSceneLoads(SceneObject* object);

} // namespace spy
