#pragma once

#include "engine/spatial/Collider.h"

namespace spy {

/// A capsule around `center`: `height` end to end along the `direction` axis (0 X, 1 Y, 2 Z),
/// caps of `radius`. The height scales with that axis's scale, the radius with the larger of the
/// other two; a height below twice the radius makes a sphere.
class CapsuleCollider final : public Collider {
    SPY_TYPE(CapsuleCollider, Collider)

    /// Local-space centre.
    Vec3 center{0.0f};
    /// Local units, before scale.
    float radius = 0.5f;
    /// End to end, caps included, in local units before scale.
    float height = 2.0f;
    /// 0 X, 1 Y, 2 Z; anything else warns and uses Y.
    int direction = 1;

    ColliderShape LocalShape() const override;
};

} // namespace spy
