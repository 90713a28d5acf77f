#pragma once

#include "engine/spatial/Collider.h"

namespace spy {

/// The triangles of a mesh, fixed in the object's local space. Unless `twoSided` is set only
/// front faces (clockwise seen from the ray's side) are hit: a ray from behind passes through,
/// as a room's wall lets taps from outside reach what is inside. The search structure is built
/// once per mesh and shared.
class MeshCollider final : public Collider {
    SPY_TYPE(MeshCollider, Collider)

    /// The triangles; without a mesh (or with a mesh that has no valid triangles) the collider
    /// warns and is never hit. Edits to the mesh need MarkChanged() and Refresh().
    Handle<Mesh> mesh;
    /// Back faces are hit too (default false: front faces only).
    bool twoSided = false;

    ColliderShape LocalShape() const override;
};

} // namespace spy
