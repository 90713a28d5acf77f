#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Mesh.h"

namespace spy {

class PhysicsWorld;

namespace detail {
struct ColliderBody;
} // namespace detail

/// A collider's shape in its object's local space, before the object's scale is applied.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 center{0.0f};
    /// Box: edge lengths.
    Vec3 size{1.0f};
    /// Sphere and capsule.
    float radius = 0.5f;
    /// Capsule: end to end, caps included.
    float height = 2.0f;
    /// Capsule: the axis along its height, 0 X, 1 Y, 2 Z.
    int direction = 1;
    /// Mesh: the triangles; the collider keeps what it built from them.
    const Mesh* mesh = nullptr;
};

/// A solid that PhysicsWorld ray casts can hit. It takes part while it is enabled on an object
/// active in the hierarchy, follows its object's moves, rotation and scale (LossyScale) and uses
/// the object's layer. Scene-configured shape fields are read when it is enabled; call Refresh()
/// after changing them at run time.
class Collider : public Component {
    SPY_TYPE(Collider, Component)

    ~Collider() override;

    /// The world-space box around the shape as it is now.
    void WorldBounds(Vec3& min, Vec3& max) const;
    /// Re-reads the shape fields (and the mesh) so the next cast sees them; moves need no call.
    void Refresh();
    /// Whether ray casts can hit this collider now.
    bool InPhysicsWorld() const { return m_world != nullptr; }

    /// The configured shape.
    virtual ColliderShape LocalShape() const = 0;

protected:
    Collider();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    static constexpr std::uint32_t kNotListed = 0xffffffffu;

    std::unique_ptr<detail::ColliderBody> m_body;
    PhysicsWorld* m_world = nullptr;
    // Places in the physics world's lists.
    std::uint32_t m_index = kNotListed;
    std::uint32_t m_queuedIndex = kNotListed;
    std::uint32_t m_movedIndex = kNotListed;
};

/// A box in the object's local space, scaled with the object.
class BoxCollider final : public Collider {
    SPY_TYPE(BoxCollider, Collider)

    /// Local-space centre.
    Vec3 center{0.0f};
    /// Local-space edge lengths.
    Vec3 size{1.0f};

    ColliderShape LocalShape() const override;
};

/// A sphere around `center`; its radius scales with the object's largest absolute scale.
class SphereCollider final : public Collider {
    SPY_TYPE(SphereCollider, Collider)

    /// Local-space centre.
    Vec3 center{0.0f};
    /// Local units, before scale.
    float radius = 0.5f;

    ColliderShape LocalShape() const override;
};

/// A capsule around `center`: `height` end to end along the `direction` axis (0 X, 1 Y, 2 Z),
/// caps of `radius`. The height scales with that axis's scale, the radius with the larger of the
/// other two; a height below twice the radius makes a sphere.
class CapsuleCollider final : public Collider {
    SPY_TYPE(CapsuleCollider, Collider)

    /// Local-space centre.
    Vec3 center{0.0f};
    /// Local units, before scale.
    float radius = 0.5f;
    /// End to end, caps included, in local units before scale.
    float height = 2.0f;
    /// 0 X, 1 Y, 2 Z; anything else warns and uses Y.
    int direction = 1;

    ColliderShape LocalShape() const override;
};

/// The triangles of a mesh, fixed in the object's local space. Only front faces (clockwise seen
/// from the ray's side) are hit. The search structure is built once per mesh and shared.
class MeshCollider final : public Collider {
    SPY_TYPE(MeshCollider, Collider)

    /// The triangles; without a mesh (or with a mesh that has no valid triangles) the collider
    /// warns and is never hit. Edits to the mesh need MarkChanged() and Refresh().
    Handle<Mesh> mesh;

    ColliderShape LocalShape() const override;
};

} // namespace spy
