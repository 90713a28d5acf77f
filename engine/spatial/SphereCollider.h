#pragma once

#include "engine/spatial/Collider.h"

namespace spy {

/// A sphere around `center`; its radius scales with the object's largest absolute scale.
class SphereCollider final : public Collider {
    SPY_TYPE(SphereCollider, Collider)

    /// Local-space centre.
    Vec3 center{0.0f};
    /// Local units, before scale.
    float radius = 0.5f;

    ColliderShape LocalShape() const override;
};

} // namespace spy
