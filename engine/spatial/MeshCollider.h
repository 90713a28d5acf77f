#pragma once

#include "engine/spatial/Collider.h"

namespace spy {

/// The triangles of a mesh, fixed in the object's local space. Only front faces (clockwise seen
/// from the ray's side) are hit. The search structure is built once per mesh and shared.
class MeshCollider final : public Collider {
    SPY_TYPE(MeshCollider, Collider)

    /// The triangles; without a mesh (or with a mesh that has no valid triangles) the collider
    /// warns and is never hit. Edits to the mesh need MarkChanged() and Refresh().
    Handle<Mesh> mesh;

    ColliderShape LocalShape() const override;
};

} // namespace spy
