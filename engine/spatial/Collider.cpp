/*
 * Ties a collider's enabled state to membership of a PhysicsWorld: enabling adds it, and disabling
 * or destroying takes it out through m_world, which is null while it belongs to none.
 */
#include "engine/spatial/Collider.h"

#include <cmath>
#include <new>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/spatial/Physics.h"
#include "engine/spatial/detail/PhysicsBackend.h"

namespace spy {

SPY_DEFINE_TYPE(Collider) { t.EditModeHooks(); }

Collider::Collider() = default;

Collider::~Collider()
{
    if (m_world) m_world->RemoveCollider(*this);
}

void Collider::OnEnable() { PhysicsWorld::Current().AddCollider(*this); }

void Collider::OnDisable()
{
    if (m_world) m_world->RemoveCollider(*this);
}

void Collider::Refresh()
{
    // AddCollider ignores a collider that already belongs to a world, so it has to leave before
    // its fields can be read again.
    if (m_world) m_world->RemoveCollider(*this);
    if (IsActiveAndEnabled()) PhysicsWorld::Current().AddCollider(*this);
}

void Collider::WorldBounds(Vec3& min, Vec3& max) const
{
    detail::WorldShape shape;
    if (m_world) {
        // What the casts use: the shape as added, at the object's current place.
        const detail::MeshShapeData* mesh = m_body->mesh.get();
        shape = detail::PlaceShape(m_body->local, Owner(), mesh, mesh ? mesh->localMin : Vec3(0.0f),
                                   mesh ? mesh->localMax : Vec3(0.0f));
    } else {
        // Outside a world the configured fields are read afresh, and a missing mesh gets zero
        // bounds.
        ColliderShape local = LocalShape();
        shape = detail::PlaceShape(local, Owner(), nullptr, local.mesh ? local.mesh->boundsMin : Vec3(0.0f),
                                   local.mesh ? local.mesh->boundsMax : Vec3(0.0f));
    }
    shape.Bounds(min, max);
}

} // namespace spy
