#include "engine/spatial/BoxCollider2D.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/spatial/Physics.h"

namespace spy {

SPY_DEFINE_TYPE(BoxCollider2D)
{
    t.EditModeHooks();
    t.Field<&BoxCollider2D::offset>("offset");
    t.Field<&BoxCollider2D::size>("size");
}

BoxCollider2D::~BoxCollider2D()
{
    if (m_world) m_world->Remove2D(*this);
}

void BoxCollider2D::OnEnable() { PhysicsWorld::Current().Add2D(*this); }

void BoxCollider2D::OnDisable()
{
    if (m_world) m_world->Remove2D(*this);
}

bool BoxCollider2D::OverlapPoint(Vec2 worldPoint) const
{
    if (!m_world) return false;
    const SceneObject& o = Owner();
    // Only the turn about Z counts: it is where the object's right axis points in the XY plane.
    Vec3 right = o.Right();
    Vec2 axis(right.x, right.y);
    float length = glm::length(axis);
    axis = length > 1e-12f ? axis / length : Vec2(1.0f, 0.0f);
    Vec2 d = worldPoint - Vec2(o.Position());
    Vec2 local(axis.x * d.x + axis.y * d.y, -axis.y * d.x + axis.x * d.y);
    // Compared in world units, so a zero scale makes an empty box rather than a division by zero.
    Vec2 scale(o.LossyScale());
    Vec2 centre = offset * scale;
    Vec2 half = glm::abs(size * scale) * 0.5f;
    return std::abs(local.x - centre.x) <= half.x && std::abs(local.y - centre.y) <= half.y;
}

} // namespace spy
