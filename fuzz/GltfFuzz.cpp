// Loads arbitrary bytes as a glTF model (.glb when they start with "glTF", else .gltf text) and
// builds a copy of its scene into scene objects. Files the bytes name are refused (no folder),
// so every run stays in memory. Seeds: fuzz/corpus/gltf/; see docs/fuzzing.md.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/content/GltfLoader.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Scene objects and their components need a live world; one serves every run.
    static spy::World* world = [] {
        spy::Log::SetEcho(false);
        return new spy::World();
    }();
    (void)world;
    auto loaded = spy::LoadGltfBlueprintFromMemory(std::span<const std::uint8_t>(data, size), "models/fuzz.gltf");
    if (loaded) {
        std::unique_ptr<spy::SceneObject> copy = loaded.Value()->BuildCopy();
        (void)copy;
    }
    return 0;
}
