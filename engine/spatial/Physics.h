#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/spatial/Ray.h"

class btCollisionWorld;

namespace spy {

class Collider;
class BoxCollider2D;
class Mesh;

namespace detail {
struct PhysicsBackend;
struct MeshShapeData;
} // namespace detail

/// The nearest thing a ray met.
struct RaycastHit {
    Collider* collider = nullptr;
    /// Where the ray met the collider's surface, in world space.
    Vec3 point{0.0f};
    /// The surface's outward unit normal there, in world space.
    Vec3 normal{0.0f};
    /// World units from the ray's origin to `point`.
    float distance = 0.0f;
};

/// Ray casts against the 3D colliders (BoxCollider, SphereCollider, CapsuleCollider, MeshCollider)
/// and point picks against the BoxCollider2Ds of the live world. Only enabled colliders on objects
/// active in the hierarchy take part; moves, scale and layer changes count from the next query.
class PhysicsWorld : public WorldService {
public:
    static constexpr std::uint32_t kAllLayers = 0xffffffffu;
    /// Every layer except SceneObject::kIgnoreRaysLayer.
    static constexpr std::uint32_t kDefaultRaycastLayers = kAllLayers & ~(1u << SceneObject::kIgnoreRaysLayer);
    /// No distance limit.
    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The live world's physics; installed on first use.
    static PhysicsWorld& Current();

    /// The nearest collider on a layer in `layerMask` that the ray enters within `maxDistance`
    /// world units (at most 1,000,000). Colliders that contain the ray's origin, and the back
    /// faces of mesh colliders, are not hit. On a miss `hit` is reset and the result is false.
    /// Allocates nothing unless colliders were enabled since the last query.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kUnlimited,
                 std::uint32_t layerMask = kDefaultRaycastLayers);

    /// The enabled BoxCollider2D on an active object, on a layer in `layerMask`, that contains
    /// the world point and whose object has the smallest world z (the nearest to a camera looking
    /// along +Z); among equals the one enabled last. nullptr if none does.
    BoxCollider2D* PickPoint2D(Vec2 worldPoint, std::uint32_t layerMask = kDefaultRaycastLayers) const;

    /// Number of enabled 3D colliders on active objects.
    std::size_t ColliderCount() const { return m_colliders.size(); }

    /// The underlying collision world, for measurement against plain Bullet; objects in it belong
    /// to this physics world and must not be added or removed from outside.
    btCollisionWorld& BulletWorld();

    void ObjectMoved(SceneObject& object) override;

private:
    friend class Collider;
    friend class BoxCollider2D;

    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void Add2D(BoxCollider2D& collider);
    void Remove2D(BoxCollider2D& collider);
    /// Inserts newly enabled colliders and brings moved ones up to date in the broadphase.
    void Flush();
    void InsertQueued();
    /// Places the collider's shape where its object is now.
    void PlaceBody(Collider& collider);
    /// Gives the broadphase the placed shape's box and the object's layer.
    void UpdateBroadphase(Collider& collider);
    /// The shared search tree for the mesh's current version, or nullptr (logged) if it has no
    /// usable triangles.
    std::shared_ptr<detail::MeshShapeData> MeshShape(const Mesh& mesh, const Collider& user);

    std::unique_ptr<detail::PhysicsBackend> m_backend;
    /// Every enabled 3D collider; each collider knows its place in each list it is on.
    std::vector<Collider*> m_colliders;
    /// Enabled since the last query, not yet in the broadphase.
    std::vector<Collider*> m_queued;
    /// Moved since the last query.
    std::vector<Collider*> m_moved;
    std::vector<BoxCollider2D*> m_colliders2D;
    std::uint64_t m_enableSerial2D = 0;
    /// By mesh id; colliders keep their own reference, so replacing an entry is safe.
    std::unordered_map<std::uint64_t, std::shared_ptr<detail::MeshShapeData>> m_meshShapes;
};

} // namespace spy
