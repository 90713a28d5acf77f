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
    /// Mesh: rays that meet a triangle from behind hit it too.
    bool twoSided = false;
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

} // namespace spy
