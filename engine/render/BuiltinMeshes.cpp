#include "engine/render/BuiltinMeshes.h"

#include "engine/content/ContentLibrary.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace spy {

void RegisterBuiltinMeshes()
{
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* name : {"Cube", "Sphere", "Cylinder", "Capsule", "Plane", "Quad"}) {
        // Content holds meshes through Handle<Mesh>; nothing writes to a built-in through it.
        if (const Mesh* mesh = BuiltinMesh(name)) ContentLibrary::RegisterBuiltin(name, const_cast<Mesh*>(mesh));
    }
}

} // namespace spy
