/*
 * Registers the mesh field and answers bounds queries from the mesh's stored box, without walking
 * vertices.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(MeshRenderer) { t.Field<&MeshRenderer::mesh>("mesh"); }

Bounds MeshRenderer::LocalBounds() const
{
    const Mesh* m = mesh.Get();
    return m ? Bounds{m->boundsMin, m->boundsMax} : Bounds{};
}

} // namespace spy
