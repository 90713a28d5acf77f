#pragma once

#include "engine/core/Math.h"

namespace spy {

/// A half-line in world space.
struct Ray {
    Vec3 origin{0.0f};
    /// Unit length.
    Vec3 direction{0.0f, 0.0f, 1.0f};

    /// The point `distance` world units along the ray.
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace spy
