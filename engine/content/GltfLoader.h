#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/content/GltfBlueprint.h"
#include "engine/core/Result.h"
#include "engine/render/Mesh.h"

namespace spy {

// glTF 2.0 files (.gltf with embedded or neighbouring buffers and images, or .glb).
//
// glTF is right-handed, so x is mirrored (and the winding turned) into the engine's left-handed
// space, keeping +Y up and +Z forward: a model that faces +Z in the file faces an object's
// forward here. v is flipped, since glTF puts texture row 0 at the top. Node transforms are
// mirrored the same way.
//
// Files a glTF names (buffers, images) are content paths relative to the glTF file's folder and
// never leave it: a URI with "..", an absolute one, or one with a backslash is refused. Every
// accessor is checked against its buffer before it is read, in 64-bit arithmetic that cannot
// overflow. Errors are one line that names the file.

/// What a glTF file's scene reads as: geometry, node hierarchy, materials (base colour factor
/// and texture, alpha mode, KHR_materials_unlit), vertex colours and sparse accessors, with
/// KHR_mesh_quantization (integer attributes, as packers such as gltfpack write them) and the
/// base colour texture's KHR_texture_transform (applied to the primitive's texture coordinates).
/// A file that requires any other extension is refused with one line naming it. Triangle
/// lists, strips and fans are read; points and lines are left out with a warning. Colours are
/// linear (Material and Mesh colorSpace), as glTF defines them.
/// `contentPath` names the file in errors and gives its parts paths ("models/car.glb#mesh0").
Result<std::unique_ptr<GltfBlueprint>> LoadGltfBlueprint(const std::filesystem::path& file,
                                                         std::string_view contentPath);

/// The same from bytes in memory (a .glb when they start with "glTF", else .gltf text). Buffers
/// and images that are not in the bytes are read from `folder`; with an empty folder they are
/// refused.
Result<std::unique_ptr<GltfBlueprint>> LoadGltfBlueprintFromMemory(std::span<const std::uint8_t> bytes,
                                                                   std::string_view contentPath,
                                                                   const std::filesystem::path& folder = {});

/// The first mesh of a glTF file with its triangle primitives merged, in the mesh's own space
/// (node transforms, materials and images are not applied).
Result<std::unique_ptr<Mesh>> LoadGltfMesh(const std::filesystem::path& file);

/// Lets content name .gltf and .glb files where a Mesh is expected (the first mesh, as
/// LoadGltfMesh reads it) and where a Blueprint is expected (the whole scene). Safe to call
/// more than once.
void RegisterGltfLoader();

} // namespace spy
