/*
 * Registers the capsule's fields and copies them, still unscaled, into a ColliderShape. An
 * out-of-range direction passes through here unchanged; PhysicsWorld::AddCollider replaces it with
 * 1 (Y).
 */
#include "engine/spatial/CapsuleCollider.h"

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(CapsuleCollider)
{
    t.Field<&CapsuleCollider::center>("center");
    t.Field<&CapsuleCollider::radius>("radius");
    t.Field<&CapsuleCollider::height>("height");
    t.Field<&CapsuleCollider::direction>("direction");
}

ColliderShape CapsuleCollider::LocalShape() const
{
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

} // namespace spy
