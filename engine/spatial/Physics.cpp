/*
 * Keeps the enabled colliders in lists and a Bullet broadphase tree, and answers ray casts and 2D
 * point picks from them. Adding a collider or moving its object only puts it on a list; the next
 * Raycast or BulletWorld call runs Flush, which places the shapes and updates the tree, so
 * repeated moves between queries cost one update. Bullet supplies the tree, while Raycast walks it
 * itself and tests the engine's own placed shapes. 2D colliders sit in a plain list that
 * PickPoint2D scans without a flush. Colliders store their list indices, which adding and removing
 * must keep in step.
 */
#include "engine/spatial/Physics.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/spatial/BoxCollider2D.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/detail/PhysicsBackend.h"

namespace spy {

namespace detail {
namespace {

btDefaultCollisionConstructionInfo SmallPools()
{
    // Nothing here collides pairs, so the contact pools only need to exist.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 16;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 16;
    return info;
}

} // namespace

PhysicsBackend::PhysicsBackend()
    : config(SmallPools()), dispatcher(&config), broadphase(&pairs), world(&dispatcher, &broadphase, &config)
{
    // Pairs are never asked for; finding them on every insert and move would only cost.
    broadphase.m_deferedcollide = true;
    stack.reserve(256);
}

} // namespace detail

namespace {

/// An unlimited cast is a segment this long: far beyond any scene, short enough for floats.
constexpr float kLongestRay = 1.0e6f;

/// A batch of inserts this large, and a quarter of the world or more, is followed by a rebuild
/// of the broadphase tree from scratch (a few tens of milliseconds for 100,000 colliders).
constexpr std::size_t kRebuildMinInserts = 256;

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }

// One bit per layer, as in the cast masks. Layer 31 sets the sign bit of the int Bullet stores, so
// Raycast casts the group back to unsigned before it tests the mask.
int LayerBit(const SceneObject& object) { return static_cast<int>(1u << static_cast<unsigned>(object.Layer())); }

/// Distance at which the ray enters the box, within [0, limit).
inline bool EnterBox(const btDbvtVolume& box, const Vec3& origin, const Vec3& inverse, float limit, float& entry)
{
    const btVector3& lo = box.Mins();
    const btVector3& hi = box.Maxs();
    float tx1 = (lo.x() - origin.x) * inverse.x, tx2 = (hi.x() - origin.x) * inverse.x;
    float ty1 = (lo.y() - origin.y) * inverse.y, ty2 = (hi.y() - origin.y) * inverse.y;
    float tz1 = (lo.z() - origin.z) * inverse.z, tz2 = (hi.z() - origin.z) * inverse.z;
    // The ray is inside the box between the last entry and the first exit over the three axes; the
    // 0 makes a ray that starts inside enter at 0. With limit 10, axes entered at 2, 4 and 1 and
    // left at 9, 6 and 8 give entry 4 and exit 6, a hit.
    float tmin = std::max({std::min(tx1, tx2), std::min(ty1, ty2), std::min(tz1, tz2), 0.0f});
    float tmax = std::min({std::max(tx1, tx2), std::max(ty1, ty2), std::max(tz1, tz2), limit});
    entry = tmin;
    return tmin <= tmax;
}

std::uint64_t MeshKey(const Mesh& mesh)
{
    ObjectId id = mesh.Id();
    return (static_cast<std::uint64_t>(id.slot) << 32) | id.generation;
}

} // namespace

PhysicsWorld::PhysicsWorld() : m_backend(std::make_unique<detail::PhysicsBackend>()) {}

PhysicsWorld::~PhysicsWorld()
{
    // Detached by hand, since RemoveCollider would shrink m_colliders during this walk. With
    // m_world null, a collider that outlives the world does not call back into it.
    for (Collider* c : m_colliders) {
        if (c->m_body->getBroadphaseHandle()) m_backend->world.removeCollisionObject(c->m_body.get());
        c->Owner().RemoveTransformListener();
        c->m_world = nullptr;
        c->m_index = c->m_queuedIndex = c->m_movedIndex = Collider::kNotListed;
    }
    for (BoxCollider2D* c : m_colliders2D) c->m_world = nullptr;
}

PhysicsWorld& PhysicsWorld::Current()
{
    World& world = World::Current();
    if (PhysicsWorld* p = world.Find<PhysicsWorld>()) return *p;
    return world.Install(std::make_unique<PhysicsWorld>());
}

btCollisionWorld& PhysicsWorld::BulletWorld()
{
    Flush();
    return m_backend->world;
}

namespace {

/// Adds `item` to `list`, remembering where it went.
template <class T>
void Push(std::vector<T*>& list, T* item, std::uint32_t T::*index)
{
    item->*index = static_cast<std::uint32_t>(list.size());
    list.push_back(item);
}

/// Removes `item` from `list` in constant time by moving the last entry into its place.
template <class T>
void SwapOut(std::vector<T*>& list, T* item, std::uint32_t T::*index, std::uint32_t none)
{
    // The item's own index is cleared last, so removing the final entry works too: there `last` is
    // `item`, and it must end up with `none`. Removing index 1 of four entries moves entry 3 to
    // index 1.
    T* last = list.back();
    last->*index = item->*index;
    list[item->*index] = last;
    list.pop_back();
    item->*index = none;
}

} // namespace

void PhysicsWorld::AddCollider(Collider& c)
{
    if (c.m_world) return;
    ColliderShape local = c.LocalShape();
    std::shared_ptr<detail::MeshShapeData> mesh;
    if (local.kind == ColliderShape::Kind::Mesh) {
        if (!local.mesh) {
            Log::Warning(fmt::format("{} on \"{}\" has no mesh; rays will not hit it", c.GetType().name, c.Name()));
            return;
        }
        mesh = MeshShape(*local.mesh, c);
        // An unusable mesh leaves m_world null, so the collider is not counted and a later
        // Refresh() tries again.
        if (!mesh) return;
    }
    if (local.kind == ColliderShape::Kind::Capsule && (local.direction < 0 || local.direction > 2)) {
        Log::Warning(fmt::format("{} on \"{}\": direction {} is not 0 (X), 1 (Y) or 2 (Z); using 1 (Y)",
                                 c.GetType().name, c.Name(), local.direction));
        local.direction = 1;
    }
    if (!c.m_body) c.m_body = std::make_unique<detail::ColliderBody>(c);
    c.m_body->local = local;
    c.m_body->mesh = std::move(mesh);
    c.m_world = this;
    Push(m_colliders, &c, &Collider::m_index);
    // Into the broadphase at the next query, where a whole scene's worth goes in at once.
    Push(m_queued, &c, &Collider::m_queuedIndex);
    c.Owner().AddTransformListener();
}

void PhysicsWorld::RemoveCollider(Collider& c)
{
    if (c.m_world != this) return;
    // The lists hold raw pointers, so a collider must leave them before it is destroyed, or the
    // next Flush would touch freed memory. One still queued was never given to Bullet, hence the
    // handle check.
    if (c.m_queuedIndex != Collider::kNotListed) SwapOut(m_queued, &c, &Collider::m_queuedIndex, Collider::kNotListed);
    if (c.m_movedIndex != Collider::kNotListed) SwapOut(m_moved, &c, &Collider::m_movedIndex, Collider::kNotListed);
    if (c.m_body->getBroadphaseHandle()) m_backend->world.removeCollisionObject(c.m_body.get());
    SwapOut(m_colliders, &c, &Collider::m_index, Collider::kNotListed);
    c.Owner().RemoveTransformListener();
    c.m_world = nullptr;
}

void PhysicsWorld::Add2D(BoxCollider2D& c)
{
    if (c.m_world) return;
    c.m_world = this;
    c.m_enableSerial = ++m_enableSerial2D;
    Push(m_colliders2D, &c, &BoxCollider2D::m_index);
}

void PhysicsWorld::Remove2D(BoxCollider2D& c)
{
    if (c.m_world != this) return;
    SwapOut(m_colliders2D, &c, &BoxCollider2D::m_index, 0u);
    c.m_world = nullptr;
}

std::shared_ptr<detail::MeshShapeData> PhysicsWorld::MeshShape(const Mesh& mesh, const Collider& user)
{
    std::uint64_t key = MeshKey(mesh);
    auto found = m_meshShapes.find(key);
    // A tree is reused only while the mesh's version is the one it was built from. After an edit a
    // new one replaces the entry, and colliders holding the old one keep it until they are
    // refreshed.
    if (found != m_meshShapes.end() && found->second->version == mesh.Version()) return found->second;
    // Building is rare, so this is the time to drop the trees of meshes that are gone.
    std::erase_if(m_meshShapes, [](const auto& entry) {
        // Splits the key the way MeshKey packed it: slot 3 with generation 7 is
        // 0x0000000300000007.
        return ObjectRegistry::Resolve(
                   {static_cast<std::uint32_t>(entry.first >> 32), static_cast<std::uint32_t>(entry.first)}) == nullptr;
    });

    std::size_t triangles = mesh.indices.size() / 3;
    auto where = [&] {
        return fmt::format("{} on \"{}\": mesh{}", user.GetType().name, user.Name(),
                           mesh.Path().empty() ? std::string() : fmt::format(" \"{}\"", mesh.Path()));
    };
    if (triangles == 0) {
        Log::Warning(where() + " has no triangles; rays will not hit it");
        return nullptr;
    }
    if (mesh.indices.size() % 3 != 0)
        Log::Warning(fmt::format("{} has {} indices, not a multiple of 3; the last {} are ignored", where(),
                                 mesh.indices.size(), mesh.indices.size() % 3));
    auto data = std::make_shared<detail::MeshShapeData>();
    data->version = mesh.Version();
    data->indices.reserve(triangles * 3);
    for (std::size_t i = 0; i < triangles * 3; ++i) {
        // Checked before anything is built, because an index past the positions would make Bullet
        // read outside the vertex array. Passing also proves there is at least one position, which
        // front() below needs.
        std::uint32_t index = mesh.indices[i];
        if (index >= mesh.positions.size()) {
            Log::Error(fmt::format("{} has index {} at {}, beyond its {} positions; rays will not hit it", where(),
                                   index, i, mesh.positions.size()));
            return nullptr;
        }
        data->indices.push_back(static_cast<int>(index));
    }
    data->vertices.reserve(mesh.positions.size() * 3);
    data->localMin = data->localMax = mesh.positions.front();
    for (const Vec3& p : mesh.positions) {
        data->vertices.insert(data->vertices.end(), {p.x, p.y, p.z});
        data->localMin = glm::min(data->localMin, p);
        data->localMax = glm::max(data->localMax, p);
    }
    // Bullet keeps pointers into these two vectors instead of copying them, so they must not be
    // resized and have to live as long as the shape; `data` holds all of them together.
    data->triangles = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(triangles), data->indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(mesh.positions.size()), data->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    data->shape = std::make_unique<btBvhTriangleMeshShape>(data->triangles.get(), true, true);
    m_meshShapes[key] = data;
    return data;
}

void PhysicsWorld::ObjectMoved(SceneObject& object)
{
    // Most objects that move have no collider (UI elements): the look-up by type says so without
    // a virtual call per component.
    if (!object.GetComponent<Collider>()) return;
    const TypeInfo& colliderType = Collider::StaticType();
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* component = object.ComponentAt(i);
        if (!component->GetType().IsA(colliderType)) continue;
        auto* c = static_cast<Collider*>(component);
        // Queued colliders are placed when they go in.
        if (c->m_world != this || c->m_queuedIndex != Collider::kNotListed || c->m_movedIndex != Collider::kNotListed)
            continue;
        // Listed once however often the object moves before the next query, as m_movedIndex blocks
        // a second push. Queued colliders are never on this list, so what Flush finds here already
        // has a broadphase proxy.
        Push(m_moved, c, &Collider::m_movedIndex);
    }
}

void PhysicsWorld::Flush()
{
    if (!m_queued.empty()) InsertQueued();
    for (Collider* c : m_moved) {
        c->m_movedIndex = Collider::kNotListed;
        PlaceBody(*c);
        UpdateBroadphase(*c);
    }
    m_moved.clear();
}

void PhysicsWorld::InsertQueued()
{
    detail::PhysicsBackend& b = *m_backend;
    // Inserted in scene order, a grid or a row of shelves grows the tree into long chains that
    // every later insert and ray has to walk; a fixed shuffle keeps it shallow, the same each run.
    std::uint32_t seed = 0x2545f491u;
    // Swapping leaves the stored m_queuedIndex values out of step with the list, so nothing may be
    // removed from it until the loop below has reset them. The low bits of such a generator repeat
    // quickly, so the pick uses the bits above them.
    for (std::size_t i = m_queued.size(); i > 1; --i) {
        seed = seed * 1664525u + 1013904223u;
        std::swap(m_queued[i - 1], m_queued[(seed >> 8) % i]);
    }
    // m_colliders already counts the queued ones. With 300 queued, a world of 1200 is rebuilt,
    // since 300 * 4 reaches 1200, and one of 1300 is not.
    bool rebuild = m_queued.size() >= kRebuildMinInserts && m_queued.size() * 4 >= m_colliders.size();
    for (Collider* c : m_queued) {
        c->m_queuedIndex = Collider::kNotListed;
        // Placing comes first because addCollisionObject works out its first box from the body's
        // shape and transform; UpdateBroadphase then replaces that box with the placed shape's
        // own.
        PlaceBody(*c);
        b.world.addCollisionObject(c->m_body.get(), LayerBit(c->Owner()), -1);
        UpdateBroadphase(*c);
    }
    m_queued.clear();
    if (rebuild)
        for (btDbvt& set : b.broadphase.m_sets) set.optimizeTopDown(2);
}

void PhysicsWorld::PlaceBody(Collider& c)
{
    detail::ColliderBody& body = *c.m_body;
    const SceneObject& owner = c.Owner();
    // Raycast tests body.shape; the Bullet shape and transform follow it so that BulletWorld()
    // shows the same placement.
    body.shape = detail::PlaceShape(body.local, owner, body.mesh.get(), body.mesh ? body.mesh->localMin : Vec3(0.0f),
                                    body.mesh ? body.mesh->localMax : Vec3(0.0f));
    body.RebuildBulletShape();
    Quat q = owner.Rotation();
    body.setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(body.shape.center)));
}

void PhysicsWorld::UpdateBroadphase(Collider& c)
{
    detail::ColliderBody& body = *c.m_body;
    Vec3 min, max;
    body.shape.Bounds(min, max);
    btBroadphaseProxy* proxy = body.getBroadphaseHandle();
    m_backend->broadphase.setAabb(proxy, ToBt(min), ToBt(max), &m_backend->dispatcher);
    proxy->m_collisionFilterGroup = LayerBit(c.Owner());
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask)
{
    hit = RaycastHit{};
    float lengthSquared = glm::dot(ray.direction, ray.direction);
    if (!(lengthSquared > 1e-12f) || !std::isfinite(lengthSquared)) {
        Log::Warning("PhysicsWorld::Raycast: the ray has no direction");
        return false;
    }
    Vec3 direction = ray.direction;
    // A unit direction makes distances world units: (0, 0, 2) has squared length 4, is divided by
    // 2 and becomes (0, 0, 1).
    if (std::abs(lengthSquared - 1.0f) > 1e-5f) direction /= std::sqrt(lengthSquared);
    float limit = std::min(maxDistance, kLongestRay);
    // A zero, negative or NaN distance ends here, before the flush; infinity has become
    // kLongestRay.
    if (!(limit > 0.0f)) return false;

    Flush();
    detail::PhysicsBackend& b = *m_backend;

    const Vec3 origin = ray.origin;
    Vec3 inverse;
    // A zero component gets a huge finite inverse, as infinity times a zero offset would be NaN in
    // EnterBox. For origin x 0 and a box from 1 to 2 the entry is 1e30, beyond the limit, so the
    // box is missed.
    for (int i = 0; i < 3; ++i) inverse[i] = direction[i] != 0.0f ? 1.0f / direction[i] : 1e30f;

    // Nearest first through the tree, skipping every box that starts beyond the best hit so far.
    float best = limit;
    detail::ColliderBody* bestBody = nullptr;
    Vec3 bestNormal{0.0f};
    auto& stack = b.stack;
    stack.clear();
    for (const btDbvt& set : b.broadphase.m_sets) {
        float entry;
        if (set.m_root && EnterBox(set.m_root->volume, origin, inverse, best, entry))
            stack.push_back({set.m_root, entry});
    }
    while (!stack.empty()) {
        detail::PendingNode pending = stack.back();
        stack.pop_back();
        // `best` may have shrunk since this node was pushed: one entered at 7 is dropped once
        // something was hit at 5.
        if (pending.entry >= best) continue;
        const btDbvtNode* node = pending.node;
        if (node->isleaf()) {
            auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
            if (!(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & layerMask)) continue;
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            // The tag marks the object as a ColliderBody, which the downcast below relies on.
            if (object->getUserIndex() != detail::kColliderBodyTag) continue;
            auto* body = static_cast<detail::ColliderBody*>(object);
            float distance;
            Vec3 normal;
            // Objects being destroyed are gone for queries, though still in the tree until the frame ends.
            if (body->shape.Intersect(origin, direction, best, distance, normal) && !body->collider->IsDestroying()) {
                best = distance;
                bestBody = body;
                bestNormal = normal;
            }
            continue;
        }
        detail::PendingNode first{node->childs[0], 0.0f}, second{node->childs[1], 0.0f};
        bool hitFirst = EnterBox(first.node->volume, origin, inverse, best, first.entry);
        bool hitSecond = EnterBox(second.node->volume, origin, inverse, best, second.entry);
        if (hitFirst && hitSecond) {
            // The nearer child goes on top, to be searched first.
            if (first.entry < second.entry) std::swap(first, second);
            // For entries 3 and 8 the swap puts 8 in `first`, so 3 is pushed last and popped next.
            // A near hit there can rule out the far child unopened.
            stack.push_back(first);
            stack.push_back(second);
        } else if (hitFirst) {
            stack.push_back(first);
        } else if (hitSecond) {
            stack.push_back(second);
        }
    }
    if (!bestBody) return false;
    hit.collider = bestBody->collider;
    hit.distance = best;
    hit.point = origin + direction * best;
    hit.normal = bestNormal;
    return true;
}

BoxCollider2D* PhysicsWorld::PickPoint2D(Vec2 worldPoint, std::uint32_t layerMask) const
{
    BoxCollider2D* best = nullptr;
    float bestZ = 0.0f;
    for (BoxCollider2D* c : m_colliders2D) {
        const SceneObject& owner = c->Owner();
        if (!((1u << static_cast<unsigned>(owner.Layer())) & layerMask) || c->IsDestroying() ||
            !c->OverlapPoint(worldPoint))
            continue;
        float z = owner.Position().z;
        // Add2D hands out a higher serial at each enable, so of two boxes at z 0 with serials 4
        // and 7 the second is picked, whatever their order in the list.
        if (!best || z < bestZ || (z == bestZ && c->m_enableSerial > best->m_enableSerial)) {
            best = c;
            bestZ = z;
        }
    }
    return best;
}

} // namespace spy
