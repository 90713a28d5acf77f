/*
 * Checks the built-in meshes for matching array sizes, bounds, winding and volume, then checks
 * that a hand-filled mesh updates its bounds and version. Winding is tested through each
 * triangle's cross product, which must agree with the vertex normals and with the expected facing
 * or outward direction.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "engine/render/Mesh.h"

using namespace spy;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct BuiltinCase {
    const char* name;
    Vec3 boundsMin;
    Vec3 boundsMax;
    /// Enclosed volume for closed meshes; 0 for open ones.
    float volume;
    /// The front side of open meshes.
    Vec3 facing;
};

TEST(Mesh, BuiltinsAreWoundClockwiseFromTheirFront)
{
    const BuiltinCase cases[] = {
        {"Cube", Vec3(-0.5f), Vec3(0.5f), 1.0f, {}},
        {"Sphere", Vec3(-0.5f), Vec3(0.5f), 4.0f / 3.0f * kPi * 0.125f, {}},
        {"Cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, kPi * 0.25f * 2.0f, {}},
        {"Capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, kPi * 0.25f + 4.0f / 3.0f * kPi * 0.125f, {}},
        {"Plane", {-5, 0, -5}, {5, 0, 5}, 0.0f, {0, 1, 0}},
        {"Quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, 0.0f, {0, 0, -1}},
    };
    for (const BuiltinCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh* mesh = BuiltinMesh(c.name);
        ASSERT_NE(mesh, nullptr);
        // A repeated lookup must return the same object, not a new copy.
        EXPECT_EQ(BuiltinMesh(c.name), mesh);
        ASSERT_EQ(mesh->normals.size(), mesh->positions.size());
        ASSERT_EQ(mesh->uvs.size(), mesh->positions.size());
        ASSERT_EQ(mesh->indices.size() % 3, 0u);
        ASSERT_GT(mesh->TriangleCount(), 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(mesh->boundsMin[i], c.boundsMin[i], 1e-5f);
            EXPECT_NEAR(mesh->boundsMax[i], c.boundsMax[i], 1e-5f);
        }

        float volume = 0.0f;
        std::size_t againstNormals = 0, inward = 0;
        for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
            std::uint32_t ia = mesh->indices[t], ib = mesh->indices[t + 1], ic = mesh->indices[t + 2];
            ASSERT_LT(std::max({ia, ib, ic}), mesh->positions.size());
            Vec3 a = mesh->positions[ia], b = mesh->positions[ib], cc = mesh->positions[ic];
            // Clockwise corners seen from the front give a cross product towards the viewer:
            // (0,0), (0,1), (1,1) in the z = 0 plane yields (0, 0, -1), the Quad's front. A
            // zero-area triangle gives a zero vector and fails the normal check.
            Vec3 front = glm::cross(b - a, cc - a);
            for (std::uint32_t i : {ia, ib, ic})
                if (glm::dot(front, mesh->normals[i]) <= 0.0f) ++againstNormals;
            if (c.volume > 0.0f) {
                // The sum of the corners points from the origin to the triangle's centre, which
                // serves as outward because the closed shapes are convex and centred there.
                if (glm::dot(front, a + b + cc) <= 0.0f) ++inward;
            } else {
                EXPECT_GT(glm::dot(glm::normalize(front), c.facing), 0.999f);
            }
            // Signed volume of the tetrahedron between the origin and this triangle; over a closed
            // surface these add up to the enclosed volume.
            volume += glm::dot(a, glm::cross(b, cc)) / 6.0f;
        }
        EXPECT_EQ(againstNormals, 0u);
        EXPECT_EQ(inward, 0u);
        // Fronts facing out make a positive enclosed volume; holes or flipped faces would not add up.
        if (c.volume > 0.0f) {
            // The 4% margin allows for flat triangles cutting inside curved surfaces.
            EXPECT_NEAR(volume, c.volume, c.volume * 0.04f);
        }
    }
    EXPECT_EQ(BuiltinMesh("Torus"), nullptr);
    EXPECT_EQ(BuiltinMesh("cube"), nullptr);
}

TEST(Mesh, BoundsAndVersionFollowEdits)
{
    Mesh mesh;
    mesh.RecalculateBounds();
    // A mesh without positions gets zero bounds, not an inverted or infinite box.
    EXPECT_EQ(mesh.boundsMin, Vec3(0.0f));
    EXPECT_EQ(mesh.boundsMax, Vec3(0.0f));
    mesh.positions = {{1, 2, 3}, {-1, 5, 0}, {4, -2, 1}};
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.boundsMin, Vec3(-1, -2, 0));
    EXPECT_EQ(mesh.boundsMax, Vec3(4, 5, 3));
    std::uint32_t before = mesh.Version();
    mesh.MarkChanged();
    EXPECT_NE(mesh.Version(), before);
}

} // namespace
