#pragma once

// The Bullet side of the physics world, shared by Physics.cpp and Collider.cpp only: public
// headers stay free of Bullet.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletCollisionCommon.h>

#include "engine/core/Math.h"
#include "engine/spatial/Collider.h"

namespace spy::detail {

/// Marks the collision objects that are collider bodies (btCollisionObject user index).
inline constexpr int kColliderBodyTag = 0x53505943;

/// A mesh's triangles copied once, with Bullet's search tree over them; shared by every mesh
/// collider of that mesh version.
struct MeshShapeData {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    Vec3 localMin{0.0f};
    Vec3 localMax{0.0f};
    std::uint32_t version = 0;
};

/// A collider's shape placed in the world, in world units.
struct WorldShape {
    ColliderShape::Kind kind = ColliderShape::Kind::Box;
    /// Box, sphere and capsule centre; the mesh's object origin.
    Vec3 center{0.0f};
    /// World rotation, columns the local axes.
    glm::mat3 rotation{1.0f};
    Vec3 halfExtents{0.0f};
    float radius = 0.0f;
    /// Capsule: half the distance between its cap centres.
    float halfSegment = 0.0f;
    int axis = 1;
    /// Mesh: the object's lossy scale, signs kept, and its local bounds.
    Vec3 scale{1.0f};
    Vec3 localMin{0.0f};
    Vec3 localMax{0.0f};
    const MeshShapeData* mesh = nullptr;
    /// Mesh: back faces are hit too.
    bool twoSided = false;

    void Bounds(Vec3& min, Vec3& max) const;
    /// The entry of the ray (unit `direction`) into the shape before `maxDistance`; false when
    /// the origin is inside, or for a one-sided mesh when only back faces are met.
    bool Intersect(const Vec3& origin, const Vec3& direction, float maxDistance, float& distance, Vec3& normal) const;
};

/// The shape of `local` on `object` as the object is now.
WorldShape PlaceShape(const ColliderShape& local, const SceneObject& object, const MeshShapeData* mesh, Vec3 meshMin,
                      Vec3 meshMax);

inline constexpr std::size_t kShapeStorageSize =
    std::max({sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShape), sizeof(btCapsuleShapeX),
              sizeof(btCapsuleShapeZ), sizeof(btScaledBvhTriangleMeshShape)});

/// A collider's presence in the collision world. Made at its first enable and kept for the
/// collider's life; its Bullet shape is rebuilt in place, so moves allocate nothing.
struct ColliderBody : btCollisionObject {
    explicit ColliderBody(Collider& owner) : collider(&owner) { setUserIndex(kColliderBodyTag); }
    ~ColliderBody() override { DestroyBulletShape(); }
    ColliderBody(const ColliderBody&) = delete;
    ColliderBody& operator=(const ColliderBody&) = delete;

    /// Rebuilds the Bullet shape in place to match `shape`.
    void RebuildBulletShape();
    void DestroyBulletShape();

    Collider* collider;
    /// The shape read when the collider was last added.
    ColliderShape local;
    std::shared_ptr<MeshShapeData> mesh;
    WorldShape shape;
    btCollisionShape* bulletShape = nullptr;
    alignas(16) unsigned char shapeStorage[kShapeStorageSize];
};

struct PendingNode {
    const btDbvtNode* node;
    float entry;
};

struct PhysicsBackend {
    PhysicsBackend();

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    // Ray casts need no overlapping pairs, so none are kept.
    btNullPairCache pairs;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    std::vector<PendingNode> stack;
};

} // namespace spy::detail
