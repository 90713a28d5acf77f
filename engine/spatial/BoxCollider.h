#pragma once

#include "engine/spatial/Collider.h"

namespace spy {

/// A box in the object's local space, scaled with the object.
class BoxCollider final : public Collider {
    SPY_TYPE(BoxCollider, Collider)

    /// Local-space centre.
    Vec3 center{0.0f};
    /// Local-space edge lengths.
    Vec3 size{1.0f};

    ColliderShape LocalShape() const override;
};

} // namespace spy
