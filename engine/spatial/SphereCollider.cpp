/*
 * Exposes the sphere's two serialized fields and hands them over unscaled as a ColliderShape;
 * PlaceShape applies the object's scale later.
 */
#include "engine/spatial/SphereCollider.h"

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(SphereCollider)
{
    t.Field<&SphereCollider::center>("center");
    t.Field<&SphereCollider::radius>("radius");
}

ColliderShape SphereCollider::LocalShape() const
{
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

} // namespace spy
