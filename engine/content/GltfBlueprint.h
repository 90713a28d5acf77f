#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Blueprint.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace spy {

/// The scene of a glTF file, placed like any blueprint: its nodes become a hierarchy of scene
/// objects with their transforms, and every primitive of a node's mesh a MeshRenderer with the
/// file's material. It owns the meshes, materials and textures read from the file, which every
/// copy shares (like any asset, they live until the world ends).
///
/// A copy's root is an object named after the file (its transform is the placing entry's); the
/// scene's root nodes are its children. A node whose mesh has one primitive carries that
/// primitive's renderer itself; a node with more gets one child per primitive, "Primitive 0",
/// "Primitive 1", ...
class GltfBlueprint final : public Blueprint {
    SPY_TYPE(GltfBlueprint, Blueprint)

    /// One drawn primitive: its mesh and material (both owned by the blueprint).
    struct Part {
        Mesh* mesh = nullptr;
        Material* material = nullptr;
    };
    /// One object of a copy. nodes[0] is the root; children come after their parent.
    struct Node {
        std::string name;
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 scale{1.0f};
        std::vector<Part> parts;
        std::vector<std::uint32_t> children;
    };

    GltfBlueprint() = default;

    std::vector<Node> nodes;
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<Texture>> textures;

    /// Objects one copy makes (nodes and primitive children); the loader also gives it to
    /// Blueprint::ObjectCount.
    std::size_t CopyObjectCount() const;
    /// Levels of objects in a copy, the root counting as one.
    int Depth() const;
    /// A detached copy, its hooks not yet run. `nodes` must be a tree rooted at nodes[0], as the
    /// loader makes it.
    std::unique_ptr<SceneObject> BuildCopy() const;
};

} // namespace spy
