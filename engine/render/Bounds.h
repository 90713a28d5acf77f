#pragma once

#include <cmath>

#include "engine/core/Math.h"

namespace spy {

/// An axis-aligned box between two corners; an empty box (min == max) is a point.
struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};

    /// A box of `size` edge lengths around `center`.
    static Bounds FromCenterSize(Vec3 center, Vec3 size) { return {center - size * 0.5f, center + size * 0.5f}; }

    /// Midpoint of the two corners.
    Vec3 Center() const { return (min + max) * 0.5f; }
    /// Edge lengths.
    Vec3 Size() const { return max - min; }
    /// Half the edge lengths.
    Vec3 Extents() const { return (max - min) * 0.5f; }
    /// Whether the point lies inside or on the faces.
    bool Contains(Vec3 p) const
    {
        return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max));
    }
    /// Whether the two boxes overlap or touch.
    bool Intersects(const Bounds& o) const
    {
        return glm::all(glm::lessThanEqual(min, o.max)) && glm::all(glm::lessThanEqual(o.min, max));
    }
    /// The smallest axis-aligned box around this box carried through `m` (any affine matrix).
    Bounds Transformed(const Mat4& m) const
    {
        Vec3 center = Vec3(m * Vec4(Center(), 1.0f));
        Vec3 e = Extents();
        // Each world axis gathers the absolute contribution of every local axis.
        Vec3 half{0.0f};
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) half[row] += std::abs(m[col][row]) * e[col];
        return {center - half, center + half};
    }
};

} // namespace spy
