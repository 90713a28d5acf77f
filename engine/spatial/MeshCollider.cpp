/*
 * Registers the mesh collider's fields and passes the mesh pointer and the two-sided flag on as a
 * ColliderShape.
 */
#include "engine/spatial/MeshCollider.h"

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(MeshCollider)
{
    t.Field<&MeshCollider::mesh>("mesh");
    t.Field<&MeshCollider::twoSided>("twoSided");
}

ColliderShape MeshCollider::LocalShape() const
{
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.mesh = mesh.Get();
    s.twoSided = twoSided;
    return s;
}

} // namespace spy
