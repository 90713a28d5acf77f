#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace spy {

class PhysicsWorld;

/// A rectangle in its object's local XY plane for 2D point picks (PhysicsWorld::PickPoint2D):
/// `size` around `offset`, turned with the object's rotation about Z and scaled by its X and Y
/// scale. It takes part while enabled on an object active in the hierarchy.
class BoxCollider2D final : public Component {
    SPY_TYPE(BoxCollider2D, Component)

    ~BoxCollider2D() override;

    Vec2 offset{0.0f};
    Vec2 size{1.0f};

    /// Whether the world point (x, y) lies inside the rectangle, edges included; false while the
    /// collider is disabled or its object inactive.
    bool OverlapPoint(Vec2 worldPoint) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    PhysicsWorld* m_world = nullptr;
    std::uint32_t m_index = 0;
    std::uint64_t m_enableSerial = 0;
};

} // namespace spy
