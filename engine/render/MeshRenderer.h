#pragma once

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace spy {

/// Draws a mesh in its object's local space with its material.
class MeshRenderer final : public Renderer {
    SPY_TYPE(MeshRenderer, Renderer)

    /// The triangles to draw, e.g. "builtin/Cube"; none draws nothing.
    Handle<Mesh> mesh;

    /// The mesh's bounds (Mesh::boundsMin/boundsMax); an empty box at the origin without a mesh.
    Bounds LocalBounds() const override;
};

} // namespace spy
