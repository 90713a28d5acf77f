/*
 * Builds small glTF models, loads them and checks the results against the file's values after
 * conversion to the engine's space, where x is negated and the texture v becomes 1 - v. Models are
 * loaded from memory when only their content matters, and from a temporary content folder when the
 * loader must follow file names or a scene must place the model. Good input is checked on the
 * loaded blueprint or on a copy built from it; bad input must give an error that names the cause.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/content/ContentLibrary.h"
#include "engine/content/GltfLoader.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spatial/Collider.h"
#include "tests/support/GltfBuilder.h"
#include "tests/support/SceneWorld.h"

using namespace spy;
using nlohmann::json;
using spytest::GltfBuilder;

namespace {

// Distance within an absolute tolerance, because turns and scales go through float arithmetic and
// need not land on exact values. A NaN in either vector makes the comparison false, so it counts
// as not near.
bool Near(Vec3 a, Vec3 b, float eps = 1e-4f) { return glm::length(a - b) <= eps; }

void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Hands the loader a view of the text's bytes, so nothing is copied here and the text has to live
// until the call returns; a temporary passed by the caller does. Errors are reported under the
// name "models/test.gltf", which later checks look for.
Result<std::unique_ptr<GltfBlueprint>> FromText(const std::string& text, const std::filesystem::path& folder = {})
{
    return LoadGltfBlueprintFromMemory(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        "models/test.gltf", folder);
}

/// A copy's object by path below its root.
SceneObject* At(SceneObject& root, const std::string& path) { return path.empty() ? &root : root.FindPath(path); }

/// A two-wheeled cart: a body node turned and scaled, with two wheel children, and a second root.
GltfBuilder Cart()
{
    GltfBuilder b;
    b.doc["materials"] =
        json::array({{{"name", "Paint"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}}}});
    int body = b.Mesh("Body", json::array({b.Quad(0)}));
    // The wheel has two primitives, the first without a material and the second with material 0,
    // so one mesh covers both the default material and the one shared with the body.
    int wheel = b.Mesh("Wheel", json::array({b.Quad(), b.Quad(0)}));
    // The wheels come before the body because its "children" list needs their indices. The false
    // keeps them out of the scene's root list; they are reached through the body.
    int left = b.Node({{"name", "Wheel L"}, {"mesh", wheel}, {"translation", {1, -0.5, 0}}}, false);
    int right = b.Node({{"name", "Wheel R"}, {"mesh", wheel}, {"translation", {-1, -0.5, 0}}}, false);
    // 90 degrees about +Y (right-handed): the file's +Z turns to its +X.
    const float h = std::sqrt(0.5f);
    // glTF stores a quaternion as x, y, z, w, so (0, h, 0, h) holds the sine and cosine of 45
    // degrees, half the turn of 90. The doubled scale makes the parent's scale show in the wheels'
    // world places.
    b.Node({{"name", "Body"},
            {"mesh", body},
            {"translation", {2, 1, 3}},
            {"rotation", {0, h, 0, h}},
            {"scale", {2, 2, 2}},
            {"children", {left, right}}},
           true);
    // This node gives a matrix in place of separate parts. glTF lists it column by column, so the
    // last four numbers hold the translation (5, 6, 7).
    b.Node({{"name", "Flag"}, {"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}}}, true);
    return b;
}

} // namespace

TEST(GltfLoader, NodesBecomeAHierarchyWithTheirTransformsMirroredIntoTheEngineSpace)
{
    // Declared before the copies, so it is destroyed after them. The tests here that only load a
    // model and build no copy make no world.
    World world;
    GltfBuilder cart = Cart();
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "glb" : "gltf");
        std::vector<std::uint8_t> bytes = binary ? cart.Glb() : std::vector<std::uint8_t>();
        auto loaded = binary ? LoadGltfBlueprintFromMemory(bytes, "models/cart.glb") : FromText(cart.Text());
        ASSERT_TRUE(loaded) << loaded.Message();
        std::unique_ptr<SceneObject> copy = loaded.Value()->BuildCopy();
        ASSERT_TRUE(copy);
        ASSERT_EQ(copy->ChildCount(), 2u) << "the scene's two roots under one object named after the file";
        SceneObject* body = At(*copy, "Body");
        ASSERT_TRUE(body);
        EXPECT_TRUE(Near(body->LocalPosition(), Vec3(-2, 1, 3)));
        EXPECT_TRUE(Near(body->LocalScale(), Vec3(2.0f)));
        // Mirrored, the file's turn of +Z to +X takes the engine's +Z to -X.
        EXPECT_TRUE(Near(body->LocalRotation() * kForward, Vec3(-1, 0, 0)));
        // In numbers, the wheel's offset (-1, -0.5, 0) doubles to (-2, -1, 0), the body's turn
        // makes that (0, -1, -2), and adding the body's place (-2, 1, 3) puts the wheel at (-2, 0,
        // 1) in the world.
        SceneObject* wheel = At(*copy, "Body/Wheel L");
        ASSERT_TRUE(wheel);
        EXPECT_TRUE(Near(wheel->LocalPosition(), Vec3(-1, -0.5f, 0)));
        // The wheel's world place goes through its parent's turn and scale.
        EXPECT_TRUE(Near(wheel->Position(), Vec3(-2, 1, 3) + body->LocalRotation() * (Vec3(-1, -0.5f, 0) * 2.0f)));
        SceneObject* flag = At(*copy, "Flag");
        ASSERT_TRUE(flag);
        EXPECT_TRUE(Near(flag->LocalPosition(), Vec3(-5, 6, 7))) << "a node's matrix is read and mirrored too";
    }
}

TEST(GltfLoader, EveryMeshAndPrimitiveIsDrawnWithItsMaterial)
{
    World world;
    auto loaded = FromText(Cart().Text());
    ASSERT_TRUE(loaded) << loaded.Message();
    std::unique_ptr<SceneObject> copy = loaded.Value()->BuildCopy();
    const MeshRenderer* body = At(*copy, "Body")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(body) << "a one-primitive mesh draws on its node";
    ASSERT_TRUE(body->mesh);
    EXPECT_EQ(body->mesh->TriangleCount(), 2u);
    EXPECT_EQ(body->material->color, Vec4(1, 0, 0, 1));
    SceneObject* wheel = At(*copy, "Body/Wheel R");
    ASSERT_EQ(wheel->ChildCount(), 2u) << "a two-primitive mesh gets a child per primitive";
    const MeshRenderer* first = wheel->FindChild("Primitive 0")->GetComponent<MeshRenderer>();
    const MeshRenderer* second = wheel->FindChild("Primitive 1")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->material->color, Vec4(1.0f)) << "no material: the format's default, white";
    EXPECT_EQ(second->material.Get(), body->material.Get()) << "materials are read once and shared";
    EXPECT_EQ(At(*copy, "Body/Wheel L/Primitive 0")->GetComponent<MeshRenderer>()->mesh.Get(), first->mesh.Get())
        << "a mesh two nodes use is read once";
    // Mirrored, the quad keeps facing the way its normals say.
    const Mesh& m = *body->mesh;
    // The cross product of two edges points to the side a triangle faces. Negating x alone would
    // flip its sign against the stored normal, so the winding has to be reversed as well; a
    // positive dot product shows that it was.
    Vec3 a = m.positions[m.indices[0]], b2 = m.positions[m.indices[1]], c = m.positions[m.indices[2]];
    EXPECT_GT(glm::dot(glm::cross(b2 - a, c - a), m.normals[m.indices[0]]), 0.0f);
    EXPECT_EQ(m.positions[0], Vec3(0.5f, -0.5f, 0.0f));
    EXPECT_EQ(m.uvs[0], Vec2(0.0f, 0.0f));
}

TEST(GltfLoader, MaterialsKeepTheirBaseColourTextureAndAlphaMode)
{
    World world;
    GltfBuilder b;
    // A 2 × 1 PNG: one opaque red texel, one half-transparent blue one.
    const std::vector<std::uint8_t> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49,
                                           0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06,
                                           0x00, 0x00, 0x00, 0xF4, 0x22, 0x7F, 0x8A, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44,
                                           0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x08, 0x1A, 0x18,
                                           0x00, 0x27, 0xE4, 0x05, 0x7C, 0xCB, 0x8C, 0x1A, 0x86, 0x00, 0x00, 0x00, 0x00,
                                           0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    int image = b.View(png.data(), png.size());
    b.doc["images"] = json::array({{{"bufferView", image}, {"mimeType", "image/png"}}});
    b.doc["textures"] = json::array({{{"source", 0}}});
    // One material for each rule: no alpha mode with a factor alpha of 0.4 that must be ignored,
    // blending on both sides, a cut-off combined with a factor alpha, and the unlit extension.
    b.doc["materials"] = json::array({
        {{"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 0.5, 0.5, 0.4}}, {"baseColorTexture", {{"index", 0}}}}}},
        {{"alphaMode", "BLEND"},
         {"doubleSided", true},
         {"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 0.5}}}}},
        {{"alphaMode", "MASK"}, {"alphaCutoff", 0.3}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 0.6}}}}},
        {{"extensions", {{"KHR_materials_unlit", json::object()}}}},
    });
    json prims = json::array();
    // Primitive i uses material i, which is what lets the lambda below find a material by the
    // child's name "Primitive i".
    for (int i = 0; i < 4; ++i) prims.push_back(b.Quad(i));
    b.Node({{"name", "Sign"}, {"mesh", b.Mesh("Sign", prims)}}, true);
    b.doc["extensionsUsed"] = {"KHR_materials_unlit"};
    std::vector<std::uint8_t> glb = b.Glb();
    auto loaded = LoadGltfBlueprintFromMemory(glb, "models/sign.glb");
    ASSERT_TRUE(loaded) << loaded.Message();
    auto copy = loaded.Value()->BuildCopy();
    auto material = [&](int i) {
        return At(*copy, "Sign/Primitive " + std::to_string(i))->GetComponent<MeshRenderer>()->material.Get();
    };

    const Material* textured = material(0);
    EXPECT_EQ(textured->color, Vec4(0.5f, 0.5f, 0.5f, 1.0f)) << "opaque: the factor's alpha does not count";
    EXPECT_FALSE(textured->IsTransparent());
    ASSERT_TRUE(textured->mainTexture);
    const Texture& t = *textured->mainTexture;
    ASSERT_EQ(t.Width(), 2);
    ASSERT_EQ(t.Height(), 1);
    EXPECT_EQ(t.Texel(0, 0).r, 1.0f);
    EXPECT_EQ(t.Texel(1, 0).b, 1.0f);
    // A byte has no exact half: 127/255 is about 0.498 and 128/255 about 0.502, and both fall
    // inside the tolerance.
    EXPECT_NEAR(t.Texel(1, 0).a, 0.5f, 0.01f);

    EXPECT_TRUE(material(1)->IsTransparent()) << "BLEND draws blended";
    EXPECT_EQ(material(1)->color.w, 0.5f);
    EXPECT_TRUE(material(1)->twoSided) << "doubleSided";
    EXPECT_FALSE(material(0)->twoSided);
    // The format drops a texel when its alpha times the factor's 0.6 is below 0.3. Testing the
    // texel's alpha alone gives the same result with a cut-off of 0.3 / 0.6 = 0.5, and that is the
    // value expected in "_Cutoff".
    const Material* masked = material(2);
    EXPECT_FALSE(masked->IsTransparent()) << "MASK draws opaque";
    EXPECT_NEAR(masked->GetFloat("_Cutoff") * 0.6f, 0.3f, 1e-6f) << "the factor's alpha folds into the cut-off";
    EXPECT_EQ(material(3)->shader, "Unlit");
    EXPECT_EQ(material(0)->shader, "Standard");
}

TEST(GltfLoader, VertexColoursAndSparseAccessorsAreRead)
{
    GltfBuilder b;
    json quad = b.Quad();
    // Unsigned bytes, normalized, three components: alpha reads 1.
    const std::uint8_t colours[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    int view = b.View(colours, sizeof colours);
    // Component type 5121 is an unsigned byte, and with no stride the colours are packed three
    // bytes each. Corner 2, bytes (0, 0, 255), reads as (0, 0, 1) and gets the alpha of 1 that the
    // type leaves out.
    b.doc["accessors"].push_back(
        {{"bufferView", view}, {"componentType", 5121}, {"normalized", true}, {"count", 4}, {"type", "VEC3"}});
    quad["attributes"]["COLOR_0"] = b.doc["accessors"].size() - 1;
    // Positions: the quad's, with corner 2 moved to (0, 3, 0) by a sparse entry.
    const std::uint16_t which[] = {2, 0};
    const float moved[] = {0, 3, 0};
    // Only the first two bytes go into the view: one 16-bit index, with the value 2, to match the
    // sparse count of 1.
    int indexView = b.View(which, 2);
    int valueView = b.View(moved, sizeof moved);
    json positions = b.doc["accessors"][quad["attributes"]["POSITION"].get<int>()];
    positions["sparse"] = {{"count", 1},
                           {"indices", {{"bufferView", indexView}, {"componentType", 5123}}},
                           {"values", {{"bufferView", valueView}}}};
    // The format asks for bounds on positions, and the moved corner raises the largest y to 3.
    positions["max"] = {0.5, 3, 0};
    b.doc["accessors"].push_back(positions);
    quad["attributes"]["POSITION"] = b.doc["accessors"].size() - 1;
    // A sparse accessor without a buffer view starts from zeros.
    json zeros = {{"componentType", 5126},
                  {"count", 4},
                  {"type", "VEC2"},
                  {"sparse",
                   {{"count", 1},
                    {"indices", {{"bufferView", indexView}, {"componentType", 5123}}},
                    {"values", {{"bufferView", b.View(moved + 1, 8)}}}}}};
    // The sparse value starts one float into the moved corner, so its eight bytes are the pair (3,
    // 0). Corner 2 then reads (3, 1 - 0) = (3, 1), and the other corners, zero in the file, read
    // (0, 1).
    b.doc["accessors"].push_back(zeros);
    quad["attributes"]["TEXCOORD_0"] = b.doc["accessors"].size() - 1;
    // json::array copies the quad, so its attributes have to be final by this line.
    b.Node({{"name", "Quad"}, {"mesh", b.Mesh("Quad", json::array({quad}))}}, true);

    auto loaded = FromText(b.Text());
    ASSERT_TRUE(loaded) << loaded.Message();
    const Mesh& m = *loaded.Value()->meshes.at(0);
    ASSERT_EQ(m.colors.size(), 4u);
    EXPECT_EQ(m.colors[0], Vec4(1, 0, 0, 1));
    EXPECT_EQ(m.colors[2], Vec4(0, 0, 1, 1));
    EXPECT_EQ(m.positions[2], Vec3(0, 3, 0)) << "the sparse value replaces corner 2";
    EXPECT_EQ(m.positions[1], Vec3(-0.5f, -0.5f, 0)) << "the others stay (mirrored)";
    EXPECT_EQ(m.uvs[2], Vec2(3, 1)) << "zeros with (3, 0) at 2, v flipped";
    EXPECT_EQ(m.uvs[0], Vec2(0, 1));
}

TEST(GltfLoader, FilesOutsideTheContentFolderAreRefusedNamingTheFile)
{
    spytest::TempContent content;
    // This file exists, so the refusals below that concern it come from the path alone and not
    // from a missing file.
    content.Write("secret.bin", std::string(64, 'x'));
    GltfBuilder b;
    b.Node({{"name", "Quad"}, {"mesh", b.Mesh("Quad", json::array({b.Quad()}))}}, true);
    // Written once, after the quad has filled the builder's buffer. The later edits touch only the
    // JSON document, so this file still matches when the material is added.
    WriteBytes(content.Root() / "models/quad.bin", b.bin);
    struct Case {
        std::string uri;
        const char* says;
    } cases[] = {
        {"../secret.bin", "\"../secret.bin\", leaves the content folder"},
        {"%2e%2e/secret.bin", "\"../secret.bin\", leaves the content folder"},
        {(content.Root() / "secret.bin").string(), "leaves the content folder"},
        {"sub\\..\\..\\secret.bin", "leaves the content folder"},
        {"missing.bin", "\"models/missing.bin\", does not exist"},
    };
    // The URI is percent-decoded before the check, as the second case shows by expecting "../" in
    // the message. Backslashes count as separators too; otherwise the fourth name would be a
    // single odd file name, reported as missing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        content.Write("models/quad.gltf", b.Text(c.uri));
        auto loaded = LoadGltfBlueprint(content.Root() / "models/quad.gltf", "models/quad.gltf");
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.Message().find(c.says), std::string::npos) << loaded.Message();
        EXPECT_NE(loaded.Message().find("models/quad.gltf"), std::string::npos) << loaded.Message();
        EXPECT_EQ(loaded.Message().find('\n'), std::string::npos) << "one line";
    }
    content.Write("models/quad.gltf", b.Text("quad.bin"));
    auto loaded = LoadGltfBlueprint(content.Root() / "models/quad.gltf", "models/quad.gltf");
    EXPECT_TRUE(loaded) << "a neighbouring file is read: " << loaded.Message();

    // Images are content paths too.
    b.doc["images"] = json::array({{{"uri", "../secret.png"}}});
    b.doc["textures"] = json::array({{{"source", 0}}});
    b.doc["materials"] = json::array({{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}});
    // Linking the primitive to the material completes the chain from mesh to image. The buffer is
    // the good one again, so the image is the only thing left to refuse.
    b.doc["meshes"][0]["primitives"][0]["material"] = 0;
    content.Write("models/quad.gltf", b.Text("quad.bin"));
    auto image = LoadGltfBlueprint(content.Root() / "models/quad.gltf", "models/quad.gltf");
    ASSERT_FALSE(image);
    EXPECT_NE(image.Message().find("\"../secret.png\", leaves the content folder"), std::string::npos)
        << image.Message();
}

TEST(GltfLoader, AModelOrAFileItNamesThatIsAFifoIsRefusedWithoutWaitingOnIt)
{
    // Opening a FIFO to read waits for a writer: nothing here may open one.
    spytest::TempContent content;
    GltfBuilder b;
    b.Node({{"name", "Quad"}, {"mesh", b.Mesh("Quad", json::array({b.Quad()}))}}, true);
    WriteBytes(content.Root() / "models/quad.bin", b.bin);
    // The models folder already exists because WriteBytes created it; mkfifo would not do so.
    ASSERT_EQ(mkfifo((content.Root() / "models/pipe.bin").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((content.Root() / "models/pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((content.Root() / "models/pipe.gltf").c_str(), 0600), 0);

    content.Write("models/quad.gltf", b.Text("pipe.bin"));
    auto buffer = LoadGltfBlueprint(content.Root() / "models/quad.gltf", "models/quad.gltf");
    ASSERT_FALSE(buffer);
    EXPECT_NE(buffer.Message().find("\"models/pipe.bin\""), std::string::npos) << buffer.Message();

    b.doc["images"] = json::array({{{"uri", "pipe.png"}}});
    b.doc["textures"] = json::array({{{"source", 0}}});
    b.doc["materials"] = json::array({{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}});
    b.doc["meshes"][0]["primitives"][0]["material"] = 0;
    // The buffer goes back to the regular file, or the load would stop there and never come to the
    // image.
    content.Write("models/quad.gltf", b.Text("quad.bin"));
    auto image = LoadGltfBlueprint(content.Root() / "models/quad.gltf", "models/quad.gltf");
    ASSERT_FALSE(image);
    EXPECT_NE(image.Message().find("\"models/pipe.png\""), std::string::npos) << image.Message();

    // Here the model file itself is the pipe, so the refusal has to come before any JSON is read.
    auto model = LoadGltfBlueprint(content.Root() / "models/pipe.gltf", "models/pipe.gltf");
    ASSERT_FALSE(model);
    EXPECT_NE(model.Message().find("pipe.gltf: cannot read the glTF file"), std::string::npos) << model.Message();
    for (const auto* r : {&buffer.Message(), &image.Message(), &model.Message()})
        EXPECT_EQ(r->find('\n'), std::string::npos) << "one line: " << *r;
}

TEST(GltfLoader, AccessorsThatReachPastTheirBufferFailWithoutOverflow)
{
    // Each change is laid over the quad's position accessor, whose elements take three floats, 12
    // bytes. A count of 2^62 times 12 is 3 × 2^64, which wraps to 0 in 64 bits, so a check that
    // multiplied first would let it through. Without a buffer view there is no stored data to
    // bound the count, and 2^40 elements would ask for 12 TiB.
    struct Case {
        const char* name;
        json change;
        const char* says;
    } cases[] = {
        {"a count of 2^62", {{"count", 4611686018427387904ull}}, "reach past the end of its buffer view"},
        {"a count of 2^64 - 1", {{"count", 18446744073709551615ull}}, "reach past the end of its buffer view"},
        {"an offset past the view", {{"byteOffset", 4096}}, "reach past the end of its buffer view"},
        {"a huge offset", {{"byteOffset", 18446744073709551000ull}}, "reach past the end of its buffer view"},
        {"no view and 2^40 elements", {{"bufferView", nullptr}, {"count", 1099511627776ull}}, "without a buffer view"},
        {"a matrix type", {{"type", "MAT4"}}, "unexpected element type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GltfBuilder b;
        json quad = b.Quad();
        b.Node({{"name", "Quad"}, {"mesh", b.Mesh("Quad", json::array({quad}))}}, true);
        // A reference into the document, so edits reach the accessor the mesh already points at.
        // It holds because no accessor is added after this.
        json& positions = b.doc["accessors"][quad["attributes"]["POSITION"].get<int>()];
        for (auto it = c.change.begin(); it != c.change.end(); ++it) {
            // JSON null stands for removing the key, since one case needs to take the buffer view
            // away.
            if (it.value().is_null())
                positions.erase(it.key());
            else
                positions[it.key()] = it.value();
        }
        auto loaded = FromText(b.Text());
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.Message().find(c.says), std::string::npos) << loaded.Message();
        EXPECT_NE(loaded.Message().find("models/test.gltf"), std::string::npos) << loaded.Message();
    }
    // A view that reaches past its buffer, and an index past the vertices.
    GltfBuilder b;
    json quad = b.Quad();
    b.Node({{"name", "Quad"}, {"mesh", b.Mesh("Quad", json::array({quad}))}}, true);
    // The view claims 2^62 bytes while the accessors are left alone, so what must fail is the view
    // against its buffer, not an accessor against its view.
    b.doc["bufferViews"][0]["byteLength"] = 1ull << 62;
    auto view = FromText(b.Text());
    ASSERT_FALSE(view);
    EXPECT_NE(view.Message().find("reaches past the end of buffer"), std::string::npos) << view.Message();
}

TEST(GltfLoader, HierarchiesThatAreNotTreesAreRefused)
{
    // In the cycle both nodes have exactly one parent, so counting parents would not find it; the
    // load fails because root 0 is also listed as a child of node 1. A scene's roots must be nodes
    // that are no one's child, each listed once.
    struct Case {
        const char* name;
        json nodes;
        json roots;
        const char* says;
    } cases[] = {
        {"a cycle", json::array({{{"children", {1}}}, {{"children", {0}}}}), {0}, "is a child of node 1"},
        {"its own child", json::array({{{"children", {0}}}}), {0}, "more than one parent"},
        {"two parents",
         json::array({{{"children", {2}}}, {{"children", {2}}}, json::object()}),
         {0, 1},
         "more than one parent"},
        {"a root that is a child", json::array({{{"children", {1}}}, json::object()}), {0, 1}, "is a child of node 0"},
        {"a missing child", json::array({{{"children", {7}}}}), {0}, "child 7, which does not exist"},
        {"a root named twice", json::array({json::object()}), {0, 0}, "more than once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GltfBuilder b;
        b.doc["nodes"] = c.nodes;
        b.doc["scenes"][0]["nodes"] = c.roots;
        auto loaded = FromText(b.Text());
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.Message().find(c.says), std::string::npos) << loaded.Message();
    }
    // A chain deeper than the content's nesting limit.
    GltfBuilder deep;
    deep.doc["nodes"] = json::array();
    // Node i has node i + 1 as its one child and node 399 has none, which gives a chain of 400. It
    // is a proper tree, so its depth alone is what gets it refused.
    for (int i = 0; i < 400; ++i)
        deep.doc["nodes"].push_back(i + 1 < 400 ? json{{"children", {i + 1}}} : json::object());
    deep.doc["scenes"][0]["nodes"] = {0};
    auto loaded = FromText(deep.Text());
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.Message().find("nested deeper than"), std::string::npos) << loaded.Message();
}

TEST(GltfLoader, ContentPlacesAWholeGltfSceneAsABlueprint)
{
    Log::SetEcho(false);
    spytest::SceneWorld scene;
    GltfBuilder cart = Cart();
    std::vector<std::uint8_t> glb = cart.Glb();
    json objects = json::array({
        {{"name", "Cart 1"},
         {"blueprint", "models/cart.glb"},
         {"position", {10, 0, 0}},
         {"components", {{{"type", "BoxCollider"}}}}},
        {{"name", "Cart 2"}, {"blueprint", "models/cart.glb"}, {"position", {-10, 0, 0}}},
        {{"name", "Tile"}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "models/cart.glb"}}}}},
        {{"name", "Probe"}, {"components", {{{"type", "Probe"}, {"target", "Cart 1/Body/Wheel L"}}}}},
    });
    WriteBytes(scene.ContentRoot() / "models/cart.glb", glb);
    scene.Start(json::object({{"objects", objects}}));
    SceneObject* first = scene.Find("Cart 1");
    SceneObject* second = scene.Find("Cart 2");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(Near(first->Position(), Vec3(10, 0, 0)));
    ASSERT_TRUE(first->FindPath("Body/Wheel L"));
    EXPECT_TRUE(first->FindPath("Body/Wheel L")->IsActiveInHierarchy());
    EXPECT_TRUE(first->GetComponent<Collider>()) << "the entry's components are added to the copy";
    // The body's mirrored offset (-2, 1, 3) added to the copy's place at x = -10 gives -12; the
    // copy is neither turned nor scaled.
    EXPECT_TRUE(Near(second->FindPath("Body")->Position(), Vec3(-12, 1, 3)));
    EXPECT_EQ(first->FindPath("Body")->GetComponent<MeshRenderer>()->mesh.Get(),
              second->FindPath("Body")->GetComponent<MeshRenderer>()->mesh.Get())
        << "copies share the file's meshes";
    const MeshRenderer* tile = scene.Get<MeshRenderer>("Tile");
    ASSERT_TRUE(tile && tile->mesh);
    EXPECT_EQ(tile->mesh->Path(), "models/cart.glb") << "asked for as a mesh, the file is still its first mesh";
    // The tile read the same path as a mesh; here the requested type asks for the whole model,
    // which is what makes the cast to Blueprint right. The count is 1 root + 4 nodes + 2 × 2
    // primitive children = 9, as the body's single primitive needs no child.
    auto model = ContentLibrary::Current()->LoadAsset("models/cart.glb", &Blueprint::StaticType());
    ASSERT_TRUE(model) << model.Message();
    EXPECT_EQ(static_cast<Blueprint*>(model.Value())->ObjectCount(), 9u)
        << "the root, four nodes and two primitive children per wheel count against the load's limit";
    auto* probe = scene.Get<spytest::Probe>("Probe");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->target.Get(), first->FindPath("Body/Wheel L")) << "references reach into a copy's nodes";
}

TEST(GltfLoader, AFileThatRequiresAnExtensionTheLoaderDoesNotReadIsRefusedByName)
{
    struct Case {
        const char* name;
        json used;
        json required;
        const char* says; // nullptr: it loads
    } cases[] = {
        {"mesh compression",
         {"KHR_draco_mesh_compression"},
         {"KHR_draco_mesh_compression"},
         "models/test.gltf: the glTF file requires the extension \"KHR_draco_mesh_compression\", which is not "
         "supported"},
        {"the first one not read, after those that are",
         {"KHR_mesh_quantization", "EXT_meshopt_compression"},
         {"KHR_mesh_quantization", "EXT_meshopt_compression"},
         "models/test.gltf: the glTF file requires the extension \"EXT_meshopt_compression\", which is not supported"},
        {"the ones a packer writes",
         {"KHR_mesh_quantization", "KHR_texture_transform"},
         {"KHR_mesh_quantization", "KHR_texture_transform"},
         nullptr},
        {"one used but not required is left out quietly", {"KHR_materials_emissive_strength"}, json::array(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GltfBuilder b;
        b.Node({{"name", "Quad"}, {"mesh", b.Mesh("Quad", json::array({b.Quad()}))}}, true);
        b.doc["extensionsUsed"] = c.used;
        // The list is left out when empty, because glTF requires at least one entry wherever it
        // appears.
        if (!c.required.empty()) b.doc["extensionsRequired"] = c.required;
        auto loaded = FromText(b.Text());
        if (c.says) {
            ASSERT_FALSE(loaded);
            // Compared in full, so the message must name the first extension that is not read and
            // skip the readable one listed before it.
            EXPECT_EQ(loaded.Message(), c.says);
        } else {
            EXPECT_TRUE(loaded) << loaded.Message();
        }
    }
}

TEST(GltfLoader, QuantizedAttributesAndATextureTransformReadAsTheValuesTheyStandFor)
{
    // What a packer makes of a quad: positions as 16-bit integers scaled back by the node,
    // normals as normalized bytes, texture coordinates as normalized 16-bit integers that the
    // base colour texture's transform maps back (here also turned a quarter and offset).
    GltfBuilder b;
    // Each corner takes four 16-bit values, x, y, z and one of padding, which makes the 8-byte
    // stride passed below; normals are padded to 4 bytes in the same way.
    const std::uint16_t positions[] = {0, 0, 0, 0, 1000, 0, 0, 0, 1000, 1000, 0, 0, 0, 1000, 0, 0};
    const std::int8_t normals[] = {0, 0, 127, 0, 0, 0, 127, 0, 0, 0, 127, 0, 0, 0, 127, 0};
    const std::uint16_t uvs[] = {0, 65535, 65535, 65535, 65535, 0, 0, 0};
    // Adds a view and an accessor over it and returns the accessor's index. The stride goes on the
    // view because padded elements are wider than their type: three 16-bit values take 6 bytes,
    // but the next corner starts at 8.
    auto accessor = [&](const void* data, std::size_t size, int type, int count, const char* kind, bool normalized,
                        int stride) {
        int view = b.View(data, size);
        b.doc["bufferViews"][view]["byteStride"] = stride;
        json a = {{"bufferView", view}, {"componentType", type}, {"count", count}, {"type", kind}};
        if (normalized) a["normalized"] = true;
        b.doc["accessors"].push_back(a);
        return static_cast<int>(b.doc["accessors"].size() - 1);
    };
    json quad = {{"attributes",
                  {{"POSITION", accessor(positions, sizeof positions, 5123, 4, "VEC3", false, 8)},
                   {"NORMAL", accessor(normals, sizeof normals, 5120, 4, "VEC3", true, 4)},
                   {"TEXCOORD_0", accessor(uvs, sizeof uvs, 5123, 4, "VEC2", true, 4)}}},
                 {"indices", b.Indices({0, 1, 2, 0, 2, 3})},
                 {"material", 0}};
    b.doc["images"] = json::array(
        {{{"uri",
           "data:image/png;base64,"
           "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="}}});
    b.doc["textures"] = json::array({{{"source", 0}}});
    const double quarter = std::acos(0.0);
    json texture = {{"index", 0}};
    texture["extensions"]["KHR_texture_transform"] = {
        {"offset", {0.25, 0.5}}, {"rotation", quarter}, {"scale", {2, 4}}};
    json material;
    material["pbrMetallicRoughness"]["baseColorTexture"] = texture;
    b.doc["materials"] = json::array({material});
    b.doc["extensionsUsed"] = {"KHR_mesh_quantization", "KHR_texture_transform"};
    b.doc["extensionsRequired"] = {"KHR_mesh_quantization", "KHR_texture_transform"};
    // The node's scale turns 1000 back into 1. The loader is expected to leave it on the node and
    // the mesh in packed units, so the positions below are compared with the raw integers.
    b.Node({{"name", "Quad"}, {"mesh", b.Mesh("Quad", json::array({quad}))}, {"scale", {0.001, 0.001, 0.001}}}, true);
    auto loaded = FromText(b.Text());
    ASSERT_TRUE(loaded) << loaded.Message();
    ASSERT_EQ(loaded.Value()->meshes.size(), 1u);
    const Mesh& mesh = *loaded.Value()->meshes[0];
    ASSERT_EQ(mesh.positions.size(), 4u);
    // Index 0 is the root object made for the file, so the quad's node comes at 1.
    EXPECT_EQ(loaded.Value()->nodes[1].scale, Vec3(0.001f));
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // x is mirrored into the engine's left-handed space, v flipped.
        EXPECT_TRUE(Near(mesh.positions[i], Vec3(-float(positions[i * 4]), float(positions[i * 4 + 1]), 0.0f)));
        EXPECT_TRUE(Near(mesh.normals[i], Vec3(0, 0, 1)));
        // glTF: uv' = offset + R(quarter turn) × (scale × uv), R = [cos sin; -sin cos].
        const Vec2 uv(uvs[i * 2] / 65535.0f, uvs[i * 2 + 1] / 65535.0f);
        // For corner 1, uv (1, 1) scales to (2, 4), turns and shifts to (4 + 0.25, -2 + 0.5) =
        // (4.25, -1.5), and the flip gives (4.25, 2.5). The flip has to come last: applied before
        // the transform, it would give a different point.
        const Vec2 scaled = uv * Vec2(2, 4);
        const Vec2 turned(scaled.y + 0.25f, -scaled.x + 0.5f);
        EXPECT_NEAR(mesh.uvs[i].x, turned.x, 1e-5f);
        EXPECT_NEAR(mesh.uvs[i].y, 1.0f - turned.y, 1e-5f);
    }
}
