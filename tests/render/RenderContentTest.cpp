/*
 * Checks that materials and renderers written as JSON come out of a scene load with the right
 * values, and that bad content stops the load with a message naming the fault. Each test writes
 * content into a temporary folder, loads the scene from it through a headless world and examines
 * the objects or the error. The content types are registered before the world is made, and the
 * files a scene refers to are written before it is loaded.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestTypes.h"

using namespace spy;

namespace {

struct RenderContentTest : ::testing::Test {
    // Declared before the world so that it is destroyed after it: members go in reverse order, and
    // the world's content root is this folder.
    spytest::TempContent content;
    std::unique_ptr<World> world;
    ContentLibrary* library = nullptr;

    void SetUp() override
    {
        spy::RegisterEngineContent();
        content.SceneList({"Room"});
        // One material with an entry of each kind: a colour with alpha, a texture scale, a queue,
        // and named float, colour and texture lists. The texture value is null on purpose, to test
        // a property that is declared but empty.
        content.Write("materials/Red.json", R"({"type": "Material", "shader": "Unlit", "color": [1, 0, 0, 0.5],
            "mainTextureScale": [2, 3], "renderQueue": 2100,
            "floats": [{"name": "_LayerIndex", "value": 2}],
            "colors": [{"name": "_EmissionColor", "value": [0, 1, 0, 1]}],
            "textures": [{"name": "_Detail", "value": null}]})");
        HeadlessConfig config;
        config.content = content.Root();
        auto made = CreateHeadlessWorld(std::move(config));
        ASSERT_TRUE(made) << made.Message();
        world = std::move(made.Value().world);
        library = made.Value().content;
    }

    // Wraps the given object list in a scene file and loads it at once. The result is returned and
    // not asserted, because some tests expect the load to fail.
    Result<void> LoadRoom(const std::string& objects)
    {
        content.Write("scenes/Room.json", R"({"objects": [)" + objects + "]}");
        return world->LoadSceneNow("Room");
    }
};

} // namespace

TEST_F(RenderContentTest, AMaterialAndRenderersLoadFromContent)
{
    auto loaded = LoadRoom(R"(
        {"name": "Box", "position": [1, 0, 0], "components": [
            {"type": "MeshRenderer", "mesh": "builtin/Cube", "material": "materials/Red", "sortingOrder": 3}]},
        {"name": "Card", "components": [
            {"type": "SpriteRenderer", "color": [1, 1, 1, 0.25], "flipX": true, "material": "materials/Red"}]})");
    ASSERT_TRUE(loaded) << loaded.Message();

    auto* box = world->FindObject("Box")->GetComponent<MeshRenderer>();
    ASSERT_NE(box, nullptr);
    // Compares pointers: the name in the scene must lead to the shared built-in mesh itself, not
    // to a copy.
    EXPECT_EQ(box->mesh.Get(), BuiltinMesh("Cube"));
    EXPECT_EQ(box->sortingOrder, 3);
    // The cube's bounds must follow its object, which was placed at x = 1.
    EXPECT_EQ(box->WorldBounds().Center(), Vec3(1, 0, 0));

    const Material* m = box->SharedMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Path(), "materials/Red");
    EXPECT_EQ(m->shader, "Unlit");
    // The material's plain "color" field is read back under the shader property name _BaseColor.
    EXPECT_EQ(m->GetColor("_BaseColor"), Vec4(1, 0, 0, 0.5f));
    EXPECT_TRUE(m->IsTransparent());
    EXPECT_EQ(m->RenderQueue(), 2100);
    EXPECT_EQ(m->mainTextureScale, Vec2(2, 3));
    EXPECT_EQ(m->GetFloat("_LayerIndex"), 2.0f);
    EXPECT_EQ(m->GetColor("_EmissionColor"), Vec4(0, 1, 0, 1));
    // A null texture still counts as a property the material has, so presence and value are
    // checked apart.
    EXPECT_TRUE(m->HasProperty("_Detail"));
    EXPECT_EQ(m->GetTexture("_Detail"), nullptr);

    auto* card = world->FindObject("Card")->GetComponent<SpriteRenderer>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->SharedMaterial(), m) << "one shared instance per content path";
    EXPECT_EQ(card->color, Vec4(1, 1, 1, 0.25f));
    EXPECT_TRUE(card->flipX);
    EXPECT_FALSE(card->flipY);

    // The box is written first in the scene and so must be listed first. The exact size also shows
    // that no other renderer was registered.
    auto listed = RenderWorld::Current().Renderers();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], box) << "scene order";
    EXPECT_EQ(listed[1], card);
}

TEST_F(RenderContentTest, BadRenderContentFailsTheLoadNamingTheField)
{
    struct Case {
        const char* material;
        const char* renderer;
        const char* message;
    };
    // The first four rows break the material and leave the mesh valid. The last two have a good
    // material and break the mesh reference instead, once with an unknown built-in name and once
    // with a path to content of another type.
    const Case cases[] = {
        {R"("floats": {"_LayerIndex": 2})", R"("mesh": "builtin/Cube")", R"(field "floats": expected an array)"},
        {R"("floats": [{"name": "_LayerIndex", "value": "two"}])", R"("mesh": "builtin/Cube")",
         R"(field "floats[0].value": expected a number)"},
        {R"("colors": [{"name": "_Tint", "value": [1, 0]}])", R"("mesh": "builtin/Cube")",
         R"(field "colors[0].value": expected an array of 4 numbers)"},
        {R"("shader": 3)", R"("mesh": "builtin/Cube")", R"(field "shader": expected a string)"},
        {R"("color": [1, 1, 1, 1])", R"("mesh": "builtin/Cone")", R"(no built-in asset "builtin/Cone")"},
        {R"("color": [1, 1, 1, 1])", R"("mesh": "materials/Bad")", "is a Material, not a Mesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The same file is overwritten for each case within one world, so a load has to read the
        // new text; a result kept from the case before would give the wrong message.
        content.Write("materials/Bad.json", std::string(R"({"type": "Material", )") + c.material + "}");
        auto loaded = LoadRoom(
            std::string(R"({"name": "Box", "components": [{"type": "MeshRenderer", "material": "materials/Bad", )") +
            c.renderer + "}]}");
        // The message is searched for the expected part, not compared whole, so any surrounding
        // context may change without breaking the test.
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.Message().find(c.message), std::string::npos) << loaded.Message();
    }
}
