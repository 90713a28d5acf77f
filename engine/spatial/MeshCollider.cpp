#include "engine/spatial/MeshCollider.h"

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(MeshCollider) { t.Field<&MeshCollider::mesh>("mesh"); }

ColliderShape MeshCollider::LocalShape() const
{
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.mesh = mesh.Get();
    return s;
}

} // namespace spy
