/*
 * Registers the box's fields and reports them as a ColliderShape in local space, with no scale
 * applied here.
 */
#include "engine/spatial/BoxCollider.h"

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(BoxCollider)
{
    t.Field<&BoxCollider::center>("center");
    t.Field<&BoxCollider::size>("size");
}

ColliderShape BoxCollider::LocalShape() const
{
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}

} // namespace spy
