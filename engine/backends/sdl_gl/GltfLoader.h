#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/Result.h"
#include "engine/render/Mesh.h"

namespace spy {

/// Reads the first mesh of a glTF 2.0 file (.gltf with embedded or neighbouring buffers, or
/// .glb): the positions, normals, first texture coordinates and indices of all its triangle
/// primitives, merged. Node transforms, materials and images are not read. glTF is right-handed,
/// so x is mirrored (and the winding turned) into the engine's left-handed space, keeping +Y up
/// and +Z forward; v is flipped, since glTF puts texture row 0 at the top.
Result<std::unique_ptr<Mesh>> LoadGltfMesh(const std::filesystem::path& file);

/// Lets content name .gltf and .glb files where a Mesh is expected (ContentLibrary file
/// loaders). Safe to call more than once.
void RegisterGltfLoader();

} // namespace spy
