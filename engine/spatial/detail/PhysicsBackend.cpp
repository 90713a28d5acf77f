/*
 * Turns a collider's local shape into a world-space one and answers ray queries against it.
 * PlaceShape combines the ColliderShape with the object's transform into a WorldShape, from which
 * Bounds derives the enclosing box and Intersect the exact entry point. Boxes, spheres and
 * capsules are solved here in closed form, while meshes go through Bullet's triangle tree.
 * ColliderBody mirrors the same WorldShape as a Bullet shape, so its `shape`, and `mesh` for mesh
 * colliders, must be set before RebuildBulletShape runs.
 */
#include "engine/spatial/detail/PhysicsBackend.h"

#include <cmath>
#include <limits>
#include <new>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/SceneObject.h"

namespace spy {

namespace detail {

namespace {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

float MaxComponent(Vec3 v) { return std::max({v.x, v.y, v.z}); }

/// Half extents of the world box around a box of half extents `half` turned by `rotation`.
Vec3 RotatedExtents(const glm::mat3& rotation, Vec3 half)
{
    // Each rotation column is a box axis, and its absolute components are the most it can add
    // along each world axis. Half extents (1, 1, 1) turned 45° about z give about (1.41, 1.41, 1).
    return glm::abs(rotation[0]) * half.x + glm::abs(rotation[1]) * half.y + glm::abs(rotation[2]) * half.z;
}

/// Entry distance of a ray (unit `direction`) from outside into a sphere at `centre`, or false.
/// The discriminant is r² minus the squared distance of the centre from the ray's line, worked
/// out from the perpendicular itself: b² − |oc|² + r² cancels to nothing far from the sphere.
bool EnterSphere(const Vec3& origin, const Vec3& direction, const Vec3& centre, float radius, float& t)
{
    Vec3 oc = origin - centre;
    float b = glm::dot(oc, direction);
    // With a unit direction, -b is the distance along the ray to its closest approach. If that
    // lies behind an origin outside the sphere, nothing ahead can be hit.
    if (b > 0.0f) return false;
    Vec3 perpendicular = oc - direction * b;
    float disc = radius * radius - glm::dot(perpendicular, perpendicular);
    if (disc < 0.0f) return false;
    // From 5 units in front of a unit sphere's centre, b = -5 and disc = 1, so t = 4. The clamp
    // absorbs a slightly negative result when the ray starts on the surface.
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

/// Nearest triangle crossed by the ray, in the mesh's local space: front faces only, or either
/// side for a two-sided mesh, whose normal then faces the ray.
struct TriangleHit final : btTriangleRaycastCallback {
    // Without kF_KeepUnflippedNormal Bullet negates the normal of a triangle met from behind,
    // which is what two-sided meshes rely on.
    TriangleHit(const btVector3& from, const btVector3& to, bool twoSided)
        : btTriangleRaycastCallback(
              from, to, static_cast<unsigned>(twoSided ? kF_None : kF_FilterBackfaces | kF_KeepUnflippedNormal))
    {}
    btScalar reportHit(const btVector3& normal, btScalar fraction, int, int) override
    {
        hit = true;
        localNormal = normal;
        // Bullet stores the returned value as m_hitFraction and skips triangles beyond it, so the
        // last report is the nearest hit.
        return fraction;
    }
    btVector3 localNormal{0, 0, 0};
    bool hit = false;
};

} // namespace

WorldShape PlaceShape(const ColliderShape& local, const SceneObject& object, const MeshShapeData* mesh, Vec3 meshMin,
                      Vec3 meshMax)
{
    WorldShape w;
    w.kind = local.kind;
    Quat rotation = object.Rotation();
    w.rotation = glm::mat3_cast(rotation);
    Vec3 scale = object.LossyScale();
    Vec3 absScale = glm::abs(scale);
    Vec3 position = object.Position();
    // The local offset is scaled per axis before it is turned, so a negative scale moves the
    // centre to the mirrored side.
    w.center = position + rotation * (local.center * scale);
    switch (local.kind) {
    case ColliderShape::Kind::Box: w.halfExtents = glm::abs(local.size * scale) * 0.5f; break;
    case ColliderShape::Kind::Sphere: w.radius = std::abs(local.radius) * MaxComponent(absScale); break;
    case ColliderShape::Kind::Capsule: {
        // Keeps the axis usable as an index into the scale and the rotation columns, whatever
        // value the field holds.
        int axis = std::clamp(local.direction, 0, 2);
        w.axis = axis;
        // The cross-section stays round under uneven scale by taking the larger of the two scales
        // across the axis.
        w.radius = std::abs(local.radius) * std::max(absScale[(axis + 1) % 3], absScale[(axis + 2) % 3]);
        float halfHeight = std::abs(local.height) * absScale[axis] * 0.5f;
        // The height includes both caps: height 2 and radius 0.5 at unit scale leave a half
        // segment of 0.5. A height below the diameter gives 0, which is a sphere.
        w.halfSegment = std::max(0.0f, halfHeight - w.radius);
        break;
    }
    case ColliderShape::Kind::Mesh:
        w.center = position;
        // Signs are kept, unlike for the other kinds, because Intersect divides by this scale to
        // reach the mesh's own space.
        w.scale = scale;
        w.localMin = meshMin;
        w.localMax = meshMax;
        // Not an owning pointer: the MeshShapeData must outlive the WorldShape, which ColliderBody
        // ensures by holding a shared reference.
        w.mesh = mesh;
        w.twoSided = local.twoSided;
        break;
    }
    return w;
}

void WorldShape::Bounds(Vec3& min, Vec3& max) const
{
    Vec3 centre = center;
    Vec3 extents{0.0f};
    switch (kind) {
    case ColliderShape::Kind::Box: extents = RotatedExtents(rotation, halfExtents); break;
    case ColliderShape::Kind::Sphere: extents = Vec3(radius); break;
    case ColliderShape::Kind::Capsule: extents = glm::abs(rotation[axis]) * halfSegment + Vec3(radius); break;
    case ColliderShape::Kind::Mesh:
        // Mesh bounds need not be centred on the object's origin. Local x from 0 to 2 at scale -3
        // gives centre -3 and extent 3, so the unrotated box covers -6 to 0.
        centre = center + rotation * ((localMin + localMax) * 0.5f * scale);
        extents = RotatedExtents(rotation, glm::abs((localMax - localMin) * 0.5f * scale));
        break;
    }
    min = centre - extents;
    max = centre + extents;
}

bool WorldShape::Intersect(const Vec3& origin, const Vec3& direction, float maxDistance, float& distance,
                           Vec3& normal) const
{
    switch (kind) {
    case ColliderShape::Kind::Box: {
        // The transpose of a pure rotation is its inverse; scale is already in the extents.
        // Lengths are unchanged, so local distances are world distances.
        glm::mat3 toLocal = glm::transpose(rotation);
        Vec3 o = toLocal * (origin - center);
        Vec3 d = toLocal * direction;
        float tNear = -std::numeric_limits<float>::infinity();
        float tFar = std::numeric_limits<float>::infinity();
        int face = -1;
        float faceSign = 0.0f;
        for (int i = 0; i < 3; ++i) {
            // A ray parallel to this pair of faces never crosses them, and dividing by its
            // component would give infinities or NaN. It either stays between them throughout or
            // misses the box.
            if (std::abs(d[i]) < 1e-12f) {
                if (std::abs(o[i]) > halfExtents[i]) return false;
                continue;
            }
            float inv = 1.0f / d[i];
            float t1 = (-halfExtents[i] - o[i]) * inv;
            float t2 = (halfExtents[i] - o[i]) * inv;
            if (t1 > t2) std::swap(t1, t2);
            // The ray is inside the box once it has entered all three slabs, so the latest entry
            // decides both distance and face. From x = -5 along +x into half extent 1, t1 = 4, t2
            // = 6 and the normal is -x.
            if (t1 > tNear) {
                tNear = t1;
                face = i;
                faceSign = d[i] > 0.0f ? -1.0f : 1.0f;
            }
            tFar = std::min(tFar, t2);
            if (tNear > tFar) return false;
        }
        // Entering behind the origin: the box is behind the ray, or the ray starts inside it.
        if (face < 0 || tNear < 0.0f || tNear >= maxDistance) return false;
        distance = tNear;
        normal = rotation[face] * faceSign;
        return true;
    }
    case ColliderShape::Kind::Sphere: {
        Vec3 oc = origin - center;
        // An origin inside counts as no hit, and EnterSphere relies on this having been ruled out.
        if (glm::dot(oc, oc) < radius * radius) return false;
        float t;
        if (!EnterSphere(origin, direction, center, radius, t) || t >= maxDistance) return false;
        distance = t;
        Vec3 n = origin + direction * t - center;
        // The offset from the centre has the radius as its length, so dividing normalizes it; a
        // zero radius has no such direction and faces the ray instead.
        normal = radius > 0.0f ? n / radius : -direction;
        return true;
    }
    case ColliderShape::Kind::Capsule: {
        glm::mat3 toLocal = glm::transpose(rotation);
        Vec3 o = toLocal * (origin - center);
        Vec3 d = toLocal * direction;
        const int a = axis, u = (axis + 1) % 3, v = (axis + 2) % 3;
        Vec3 onAxis{0.0f};
        // The point of the capsule's core segment nearest the origin; closer to it than the radius
        // means the ray starts inside.
        onAxis[a] = std::clamp(o[a], -halfSegment, halfSegment);
        Vec3 off = o - onAxis;
        if (glm::dot(off, off) < radius * radius) return false;

        float best = maxDistance;
        Vec3 bestNormal{0.0f};
        bool found = false;
        // The side: the infinite cylinder, kept where it lies between the caps.
        float A = d[u] * d[u] + d[v] * d[v];
        // A is the squared share of the direction across the axis. Near zero the ray runs along
        // the axis and can only enter through a cap.
        if (A > 1e-12f) {
            // As for the sphere: the discriminant from the perpendicular, in the plane across the axis.
            float B = o[u] * d[u] + o[v] * d[v];
            float closest = -B / A;
            float pu = o[u] + d[u] * closest, pv = o[v] + d[v] * closest;
            float disc = radius * radius - (pu * pu + pv * pv);
            if (disc >= 0.0f) {
                // Dividing by A turns a distance across the axis into one along the ray: with disc
                // = 1 and A = 0.25 the entry lies 2 units before the closest approach.
                float t = closest - std::sqrt(disc / A);
                float along = o[a] + t * d[a];
                if (t >= 0.0f && t < best && std::abs(along) <= halfSegment) {
                    best = t;
                    bestNormal = o + d * t;
                    // The side's normal points straight away from the axis, so the part along it
                    // is dropped.
                    bestNormal[a] = 0.0f;
                    found = true;
                }
            }
        }
        // The caps: whole spheres, since any entry through their inner halves comes after
        // an entry through the side.
        for (float end : {-halfSegment, halfSegment}) {
            Vec3 c{0.0f};
            c[a] = end;
            float t;
            if (EnterSphere(o, d, c, radius, t) && t < best) {
                best = t;
                bestNormal = o + d * t - c;
                found = true;
            }
        }
        if (!found) return false;
        distance = best;
        float len = glm::length(bestNormal);
        normal = len > 0.0f ? rotation * (bestNormal / len) : -direction;
        return true;
    }
    case ColliderShape::Kind::Mesh: {
        // A scale flattened on any axis cannot be divided out, so such a mesh is never hit.
        if (!mesh || std::abs(scale.x) < 1e-12f || std::abs(scale.y) < 1e-12f || std::abs(scale.z) < 1e-12f)
            return false;
        glm::mat3 toLocal = glm::transpose(rotation);
        // Fractions along a segment survive the affine map into the mesh's unscaled space.
        Vec3 from = toLocal * (origin - center) / scale;
        // maxDistance has to be finite here, or the segment would have no usable end point.
        Vec3 to = toLocal * (origin + direction * maxDistance - center) / scale;
        TriangleHit hit(ToBt(from), ToBt(to), twoSided);
        // Casts against the shared unscaled tree, so one tree serves every scale. Facing is tested
        // in local space too, so a mirroring scale does not swap front and back.
        mesh->shape->performRaycast(&hit, hit.m_from, hit.m_to);
        if (!hit.hit) return false;
        distance = hit.m_hitFraction * maxDistance;
        if (distance >= maxDistance) return false;
        // Normals take the inverse scale to stay perpendicular to the stretched surface: (1, 1, 0)
        // under scale (2, 1, 1) becomes (0.5, 1, 0) before normalizing.
        Vec3 n = rotation * (FromBt(hit.localNormal) / scale);
        float len = glm::length(n);
        normal = len > 0.0f ? n / len : -direction;
        return true;
    }
    }
    return false;
}

void ColliderBody::DestroyBulletShape()
{
    // The shape lives in shapeStorage, so only its destructor is run; `delete` would free memory
    // that never came from the heap. Clearing the pointer makes repeated calls harmless.
    if (bulletShape) bulletShape->~btCollisionShape();
    bulletShape = nullptr;
}

void ColliderBody::RebuildBulletShape()
{
    DestroyBulletShape();
    void* at = shapeStorage;
    switch (shape.kind) {
    case ColliderShape::Kind::Box: bulletShape = new (at) btBoxShape(ToBt(shape.halfExtents)); break;
    case ColliderShape::Kind::Sphere: bulletShape = new (at) btSphereShape(shape.radius); break;
    case ColliderShape::Kind::Capsule:
        // Bullet's capsule height is the distance between the cap centres, hence twice the half
        // segment; the plain class runs along y.
        if (shape.axis == 0)
            bulletShape = new (at) btCapsuleShapeX(shape.radius, 2.0f * shape.halfSegment);
        else if (shape.axis == 2)
            bulletShape = new (at) btCapsuleShapeZ(shape.radius, 2.0f * shape.halfSegment);
        else
            bulletShape = new (at) btCapsuleShape(shape.radius, 2.0f * shape.halfSegment);
        break;
    case ColliderShape::Kind::Mesh:
        // Refers to the shared tree without owning it, so `mesh` must be non-null and stay held
        // while this shape exists.
        bulletShape = new (at) btScaledBvhTriangleMeshShape(mesh->shape.get(), ToBt(shape.scale));
        break;
    }
    setCollisionShape(bulletShape);
}

} // namespace detail

} // namespace spy
