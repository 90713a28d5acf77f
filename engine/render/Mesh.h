#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/render/ColorSpace.h"

namespace spy {

/// Triangle geometry in an object's local space. Every three entries of `indices` make one
/// triangle, wound clockwise seen from its front (left-handed): for corners a, b, c the front
/// normal is cross(b - a, c - a). `normals`, `uvs` and `colors`, when present, have one entry per
/// position.
class Mesh : public Asset {
    SPY_TYPE(Mesh, Asset)

    Mesh() = default;

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    /// Vertex colours (RGBA 0..1), multiplied with the material's colour; none draws white.
    std::vector<Vec4> colors;
    /// How `colors` are written: Srgb (default) or Linear (as glTF files give them).
    ColorSpace colorSpace = ColorSpace::Srgb;
    std::vector<std::uint32_t> indices;
    /// Local box around `positions`, as of the last RecalculateBounds().
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};

    /// Sets boundsMin/boundsMax to the box around `positions` (both zero for an empty mesh).
    void RecalculateBounds();
    std::size_t TriangleCount() const { return indices.size() / 3; }

    /// Changes whenever MarkChanged() is called, so renderers and colliders rebuild what they made.
    std::uint32_t Version() const { return m_version; }
    /// Call after editing the arrays.
    void MarkChanged() { ++m_version; }

private:
    std::uint32_t m_version = 0;
};

/// A shared built-in mesh: "Cube" (1×1×1, centred), "Sphere" (radius 0.5), "Cylinder" and
/// "Capsule" (radius 0.5, height 2, along Y), "Plane" (10×10 in XZ, facing +Y) or "Quad" (1×1 in
/// XY, facing −Z); nullptr for any other name. Made on first use, alive until the process ends.
const Mesh* BuiltinMesh(std::string_view name);

} // namespace spy
