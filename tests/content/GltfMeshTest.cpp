/*
 * Loads small glTF fixtures from the source tree and checks the Mesh that comes out. The first two
 * tests call LoadGltfMesh directly, once for its geometry and once for its error messages. The
 * last goes through a ContentLibrary, which takes a path relative to the content root and the
 * wanted type, and hands back an asset that remembers that path.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/GltfLoader.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

using namespace spy;

namespace {

const std::filesystem::path kFixture =
    std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/backends/sdl_gl/fixtures/render";

} // namespace

TEST(GltfMesh, TheFirstMeshIsReadMirroredIntoTheEngineSpace)
{
    // The text and binary forms go through the same checks, so both have to yield identical
    // geometry.
    for (const char* file : {"models/tile.gltf", "models/tile.glb"}) {
        SCOPED_TRACE(file);
        auto loaded = LoadGltfMesh(kFixture / file);
        ASSERT_TRUE(loaded) << loaded.Message();
        const Mesh& m = *loaded.Value();
        ASSERT_EQ(m.positions.size(), 4u);
        ASSERT_EQ(m.normals.size(), 4u);
        ASSERT_EQ(m.uvs.size(), 4u);
        ASSERT_EQ(m.indices.size(), 6u);
        // The file's first corner is (-0.5, -0.5, 0) with uv (0, 1): x mirrors, v flips.
        EXPECT_EQ(m.positions[0], Vec3(0.5f, -0.5f, 0.0f));
        EXPECT_EQ(m.uvs[0], Vec2(0.0f, 0.0f));
        EXPECT_EQ(m.normals[0], Vec3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(m.boundsMin, Vec3(-0.5f, -0.5f, 0.0f));
        EXPECT_EQ(m.boundsMax, Vec3(0.5f, 0.5f, 0.0f));
        // Mirroring one axis turns every triangle inside out unless its index order is reversed
        // too. The cross product of two edges gives the side the winding faces, and a positive dot
        // product with the normal shows that they agree. Six indices make two passes, at i = 0 and
        // i = 3.
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
            Vec3 front = glm::cross(b - a, c - a);
            EXPECT_GT(glm::dot(front, m.normals[m.indices[i]]), 0.0f)
                << "triangle " << i / 3 << " is wound to face the way its normals do";
        }
    }
}

TEST(GltfMesh, FilesThatCannotGiveAMeshFailNamingTheFile)
{
    struct Case {
        const char* file;
        const char* says;
    } cases[] = {
        {"models/missing.gltf", "models/missing.gltf"},
        {"models/empty.gltf", "has no meshes"},
        {"models/broken.gltf", "cannot read the glTF file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto loaded = LoadGltfMesh(kFixture / c.file);
        ASSERT_FALSE(loaded);
        // The message must hold both the reason and the path; for the missing file the path serves
        // as both.
        EXPECT_NE(loaded.Message().find(c.says), std::string::npos) << loaded.Message();
        EXPECT_NE(loaded.Message().find(c.file), std::string::npos) << loaded.Message();
    }
}

TEST(GltfMesh, ContentNamesGltfFilesAsMeshes)
{
    Log::SetEcho(false);
    RegisterGltfLoader();
    HeadlessConfig config;
    config.content = kFixture;
    auto made = CreateHeadlessWorld(std::move(config));
    ASSERT_TRUE(made) << made.Message();
    ContentLibrary& content = *made.Value().content;
    auto mesh = content.LoadAsset("models/tile.glb", &Mesh::StaticType());
    ASSERT_TRUE(mesh) << mesh.Message();
    // The cast relies on the load having been asked for Mesh's type and having succeeded above.
    EXPECT_EQ(static_cast<Mesh*>(mesh.Value())->TriangleCount(), 2u);
    EXPECT_EQ(mesh.Value()->Path(), "models/tile.glb");
    auto bad = content.LoadAsset("models/empty.gltf", &Mesh::StaticType());
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.Message().find("empty.gltf"), std::string::npos) << bad.Message();
}
