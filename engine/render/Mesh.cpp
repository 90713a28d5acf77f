/*
 * Generates simple solids and flat sheets in code and hands them out by name. BuiltinMesh makes a
 * shape the first time it is asked for: a Make function fills the arrays through MeshBuilder, then
 * Finish sets the bounds and marks the mesh changed before the pointer is kept. Round shapes come
 * from turning a profile about the Y axis, the rest from quads. Vertices must be added before the
 * triangles that use them, because Triangle reads their positions and normals to choose the
 * winding.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <numbers>

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(Mesh) {}

void Mesh::RecalculateBounds()
{
    if (positions.empty()) {
        boundsMin = boundsMax = Vec3(0.0f);
        return;
    }
    // Starting from a real point rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    boundsMin = boundsMax = positions.front();
    for (const Vec3& p : positions) {
        boundsMin = glm::min(boundsMin, p);
        boundsMax = glm::max(boundsMax, p);
    }
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class MeshBuilder {
public:
    explicit MeshBuilder(Mesh& mesh) : m_mesh(mesh) {}

    // Grows the three arrays together, so the returned index is valid in each of them. The normal
    // may have any length except zero, as it is normalized here.
    std::uint32_t Vertex(Vec3 position, Vec3 normal, Vec2 uv)
    {
        m_mesh.positions.push_back(position);
        m_mesh.normals.push_back(glm::normalize(normal));
        m_mesh.uvs.push_back(uv);
        return static_cast<std::uint32_t>(m_mesh.positions.size() - 1);
    }

    /// Adds the triangle wound clockwise seen from the side its vertex normals face; triangles
    /// without area (at the poles of a revolved profile) are dropped.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        const auto& p = m_mesh.positions;
        const auto& n = m_mesh.normals;
        Vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
        // The cross product is twice the triangle's area long, so this squared test drops areas
        // below about 5e-8.
        if (glm::dot(face, face) < 1e-14f) return;
        // A negative dot product means the face points against its corner normals; swapping two
        // corners reverses it. Callers can therefore list corners in either direction.
        if (glm::dot(face, n[a] + n[b] + n[c]) < 0.0f) std::swap(b, c);
        m_mesh.indices.insert(m_mesh.indices.end(), {a, b, c});
    }

    // Corners go around the edge in order, and the a-c diagonal splits them. Where two corners
    // meet at a pole, one half has no area and is dropped while the other stays.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    /// One point of a profile turned about the Y axis: distance from the axis, height, the
    /// normal's outward and upward parts, and the texture v.
    struct ProfilePoint {
        float radius, y, normalOut, normalUp, v;
    };

    /// Turns the profile (bottom to top) about Y in `segments` steps, with a seam column so
    /// texture u runs 0..1 around.
    void Revolve(const std::vector<ProfilePoint>& profile, int segments)
    {
        // Rows start after whatever the mesh already holds. With 24 segments a row has 25 columns:
        // the last repeats the first position but carries u = 1, so the texture does not run
        // backwards across the closing strip.
        std::uint32_t first = static_cast<std::uint32_t>(m_mesh.positions.size());
        auto columns = static_cast<std::uint32_t>(segments + 1);
        for (const ProfilePoint& pp : profile)
            for (int s = 0; s <= segments; ++s) {
                float u = static_cast<float>(s) / static_cast<float>(segments);
                float angle = 2.0f * kPi * u;
                float sx = std::sin(angle), cz = std::cos(angle);
                Vertex({pp.radius * sx, pp.y, pp.radius * cz}, {pp.normalOut * sx, pp.normalUp, pp.normalOut * cz},
                       {u, pp.v});
            }
        // Written as r + 1 < size so that an empty profile gives no rows instead of wrapping below
        // zero.
        for (std::uint32_t r = 0; r + 1 < profile.size(); ++r)
            for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
                // With first = 0 and 25 columns, r = 1 and s = 2 give v00 = 27 and v10 = 52, so
                // the quad is 27, 52, 53, 28.
                std::uint32_t v00 = first + r * columns + s;
                std::uint32_t v10 = v00 + columns;
                Quad(v00, v10, v10 + 1, v00 + 1);
            }
    }

    /// A flat disc at height y facing up (+1) or down (-1).
    void Disc(float radius, float y, float facing, int segments)
    {
        std::uint32_t centre = Vertex({0.0f, y, 0.0f}, {0.0f, facing, 0.0f}, {0.5f, 0.5f});
        std::uint32_t first = static_cast<std::uint32_t>(m_mesh.positions.size());
        for (int s = 0; s <= segments; ++s) {
            float angle = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float x = radius * std::sin(angle), z = radius * std::cos(angle);
            // Maps the disc onto a circle in the texture: x = radius gives u = 1 and x = -radius
            // gives u = 0. The radius must not be zero.
            Vertex({x, y, z}, {0.0f, facing, 0.0f}, {0.5f + x / (2.0f * radius), 0.5f + z / (2.0f * radius)});
        }
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
            Triangle(centre, first + s, first + s + 1);
    }

private:
    Mesh& m_mesh;
};

/// A hemisphere's profile rows from `fromDeg` to `toDeg` latitude, centred at height `centreY`.
void AddHemisphereRows(std::vector<MeshBuilder::ProfilePoint>& rows, float radius, float centreY, float fromDeg,
                       float toDeg, int steps, float totalHeight)
{
    // Adds steps + 1 rows, both end latitudes included.
    for (int i = 0; i <= steps; ++i) {
        float lat = glm::radians(fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(steps));
        float y = centreY + radius * std::sin(lat);
        // The texture v assumes a solid centred on the origin: a capsule of height 2 has its top
        // at y = 1, giving 1 / 2 + 0.5 = 1.
        rows.push_back({radius * std::cos(lat), y, std::cos(lat), std::sin(lat), y / totalHeight + 0.5f});
    }
}

Mesh* MakeCube()
{
    auto* mesh = new Mesh();
    MeshBuilder b(*mesh);
    // Each face seen from outside: its normal, and the direction that looks "up" on it.
    const Vec3 faces[6][2] = {{{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
                              {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}};
    // Each face gets its own four vertices, 24 in all, since a corner shared between faces could
    // not hold three different normals.
    for (const auto& face : faces) {
        Vec3 n = face[0], up = face[1];
        // Left-handed: looking along -n with `up` up, right is cross(n, up).
        Vec3 right = glm::cross(n, up);
        // For the +X face, right is (0, 0, 1) and the centre (0.5, 0, 0), so the bottom left
        // corner is (0.5, -0.5, -0.5).
        Vec3 c = n * 0.5f;
        std::uint32_t bl = b.Vertex(c - right * 0.5f - up * 0.5f, n, {0, 0});
        std::uint32_t tl = b.Vertex(c - right * 0.5f + up * 0.5f, n, {0, 1});
        std::uint32_t tr = b.Vertex(c + right * 0.5f + up * 0.5f, n, {1, 1});
        std::uint32_t br = b.Vertex(c + right * 0.5f - up * 0.5f, n, {1, 0});
        b.Quad(bl, tl, tr, br);
    }
    return mesh;
}

Mesh* MakeSphere()
{
    auto* mesh = new Mesh();
    std::vector<MeshBuilder::ProfilePoint> rows;
    AddHemisphereRows(rows, 0.5f, 0.0f, -90.0f, 90.0f, 16, 1.0f);
    MeshBuilder(*mesh).Revolve(rows, 24);
    return mesh;
}

Mesh* MakeCylinder()
{
    auto* mesh = new Mesh();
    MeshBuilder b(*mesh);
    // The wall is a two-row profile with purely outward normals. The discs add rim vertices of
    // their own, which keeps the edges sharply lit.
    b.Revolve({{0.5f, -1.0f, 1.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f, 1.0f}}, 24);
    b.Disc(0.5f, 1.0f, 1.0f, 24);
    b.Disc(0.5f, -1.0f, -1.0f, 24);
    return mesh;
}

Mesh* MakeCapsule()
{
    auto* mesh = new Mesh();
    std::vector<MeshBuilder::ProfilePoint> rows;
    // Both halves contribute a row at latitude 0, at y = -0.5 and y = 0.5. Revolve joins
    // neighbouring rows, so the strip between these two becomes the straight wall.
    AddHemisphereRows(rows, 0.5f, -0.5f, -90.0f, 0.0f, 8, 2.0f);
    AddHemisphereRows(rows, 0.5f, 0.5f, 0.0f, 90.0f, 8, 2.0f);
    MeshBuilder(*mesh).Revolve(rows, 24);
    return mesh;
}

Mesh* MakePlane()
{
    auto* mesh = new Mesh();
    MeshBuilder b(*mesh);
    constexpr int kCells = 10;
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            float u = static_cast<float>(i) / kCells, v = static_cast<float>(j) / kCells;
            b.Vertex({10.0f * u - 5.0f, 0.0f, 10.0f * v - 5.0f}, {0, 1, 0}, {u, v});
        }
    for (std::uint32_t j = 0; j < kCells; ++j)
        for (std::uint32_t i = 0; i < kCells; ++i) {
            // Rows are 11 vertices apart: j = 1 and i = 2 give v00 = 13 and the quad 13, 24, 25,
            // 14.
            std::uint32_t v00 = j * (kCells + 1) + i;
            b.Quad(v00, v00 + kCells + 1, v00 + kCells + 2, v00 + 1);
        }
    return mesh;
}

Mesh* MakeQuad()
{
    auto* mesh = new Mesh();
    MeshBuilder b(*mesh);
    Vec3 n{0, 0, -1};
    std::uint32_t bl = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    std::uint32_t tl = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    std::uint32_t tr = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
    std::uint32_t br = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
    b.Quad(bl, tl, tr, br);
    return mesh;
}

// Run this after the arrays are filled, as the bounds are a snapshot of the positions.
const Mesh* Finish(Mesh* mesh)
{
    mesh->RecalculateBounds();
    mesh->MarkChanged();
    return mesh;
}

} // namespace

// Names must match exactly, including case. Each local static is initialised once, even when
// threads race for the first call, so later calls return the same pointer.
const Mesh* BuiltinMesh(std::string_view name)
{
    // Deliberately never freed: built-in meshes outlive every world and every handle to them.
    if (name == "Cube") {
        static const Mesh* cube = Finish(MakeCube());
        return cube;
    }
    if (name == "Sphere") {
        static const Mesh* sphere = Finish(MakeSphere());
        return sphere;
    }
    if (name == "Cylinder") {
        static const Mesh* cylinder = Finish(MakeCylinder());
        return cylinder;
    }
    if (name == "Capsule") {
        static const Mesh* capsule = Finish(MakeCapsule());
        return capsule;
    }
    if (name == "Plane") {
        static const Mesh* plane = Finish(MakePlane());
        return plane;
    }
    if (name == "Quad") {
        static const Mesh* quad = Finish(MakeQuad());
        return quad;
    }
    return nullptr;
}

} // namespace spy
