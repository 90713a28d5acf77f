/*
 * Checks on the CPU, with no OffscreenCapture, how a DrawList turns the world's renderers into an
 * ordered list of draws and how AppendBatches() groups that list into instanced batches. Tests
 * place objects, then Build() culls and sorts them for the fixture's camera and returns their
 * names in draw order; the details are read from list.Items(). BuildCasters() refills the same
 * list for the shadow map, without a camera. The world is not stepped in these tests, so what a
 * test sets on an object must reach the list directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/backends/sdl_gl/detail/DrawBatches.h"
#include "engine/backends/sdl_gl/detail/DrawList.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/spatial/Camera.h"

using namespace spy;

namespace {

/// A 320 × 240 screen and a perspective camera at (0, 0, -10) looking along +Z.
class RenderDrawList : public ::testing::Test {
protected:
    RenderDrawList()
    {
        Log::SetEcho(false);
        Screen::Current().SetSize(320, 240);
        camera = SceneObject::Create("Camera")->AddComponent<Camera>();
        camera->Owner().SetPosition({0, 0, -10});
        camera->farClipPlane = 100.0f;
    }

    MeshRenderer* Cube(const std::string& name, Vec3 at, Material* material = nullptr)
    {
        SceneObject* o = SceneObject::Create(name);
        o->SetPosition(at);
        auto* r = o->AddComponent<MeshRenderer>();
        // The built-in mesh is shared and const; the cast only fits the field's type, so tests
        // must not write through it.
        r->mesh = const_cast<Mesh*>(BuiltinMesh("Cube"));
        r->material = material;
        return r;
    }

    /// The drawn renderers' object names, in draw order.
    std::vector<std::string> Build()
    {
        // The view is taken from the camera anew, so a test may change the camera before calling
        // this.
        list.Build(RenderWorld::Current().Renderers(), DrawView::FromCamera(*camera));
        std::vector<std::string> names;
        for (const DrawItem& item : list.Items()) names.push_back(item.renderer->Name());
        return names;
    }

    /// The draw of the named renderer after Build(), or nullptr.
    const DrawItem* Item(const std::string& name) const
    {
        // The pointer leads into the list's own items and must not be used after the next build.
        // With equal names the first item wins.
        for (const DrawItem& item : list.Items())
            if (item.renderer->Name() == name) return &item;
        return nullptr;
    }

    // Declared first, so a world exists when the constructor's body creates the camera object.
    World world;
    Camera* camera = nullptr;
    DrawList list;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(RenderDrawList, RenderersOutsideTheViewAreCulled)
{
    struct Case {
        const char* name;
        Vec3 at;
        // Whether the cube must be listed. The far plane lies 100 units from the camera at z =
        // -10, so at z = 90, and the cube at z = 95 starts beyond it at 94.5.
        bool drawn;
    } cases[] = {
        {"in front", {0, 0, 0}, true},
        {"behind the camera", {0, 0, -15}, false},
        {"straddling the camera's plane", {0, 0, -10}, true},
        {"far to the left", {-40, 0, 0}, false},
        {"just inside the right edge", {7.2f, 0, 0}, true},
        {"above the top", {0, 12, 0}, false},
        {"beyond the far plane", {0, 0, 95}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRenderer* r = Cube(c.name, c.at);
        EXPECT_EQ(Build(), c.drawn ? Names{c.name} : Names{});
        EXPECT_EQ(list.CulledCount(), c.drawn ? 0u : 1u);
        // Leaves the next case alone in the world; otherwise this cube would show up in its names
        // or its culled count.
        r->Owner().SetActive(false);
    }
}

TEST_F(RenderDrawList, OpaqueDrawsGoFrontToBackAndBlendedOnesBackToFrontAfterThem)
{
    // No queue is set: the alpha below 1 alone must move these draws to the transparent queue.
    Material glass;
    glass.color = Vec4(1, 1, 1, 0.5f);
    Cube("glass near", {0, 0, 1}, &glass);
    Cube("solid far", {0, 0, 20});
    Cube("glass far", {1, 0, 20}, &glass);
    Cube("solid near", {1, 0, 1});
    Cube("glass middle", {-1, 0, 8}, &glass);
    Cube("solid middle", {-1, 0, 8});
    EXPECT_EQ(Build(), (Names{"solid near", "solid middle", "solid far", "glass far", "glass middle", "glass near"}));

    const auto items = list.Items();
    // Items 0 to 2 are the solid cubes and item 3 is the first blended one, "glass far".
    EXPECT_FALSE(items[0].transparent);
    EXPECT_TRUE(items[3].transparent);
    EXPECT_EQ(items[3].renderQueue, Material::kTransparentQueue);
    // The cube at z = 1 is 11 units ahead of the camera at z = -10. Its x of 1 adds nothing, as it
    // would to a straight distance.
    EXPECT_NEAR(items[0].depth, 11.0f, 1e-4f) << "depth runs along the camera's forward from its position";
}

TEST_F(RenderDrawList, RenderQueueThenSortingOrderComeBeforeDepth)
{
    Material late;
    // Past the default queue, yet before the blended draws.
    late.renderQueue = 2500;
    Material overlay;
    overlay.color = Vec4(1, 1, 1, 0.5f);
    Cube("late queue, near", {0, 0, 0}, &late);
    Cube("default queue, far", {0, 0, 30});
    // By depth alone this far cube would be the first blended draw; its sorting order puts it
    // last.
    Cube("blended, order 1, far", {0, 0, 30}, &overlay)->sortingOrder = 1;
    Cube("blended, order 0, near", {0, 0, 0}, &overlay);
    EXPECT_EQ(Build(),
              (Names{"default queue, far", "late queue, near", "blended, order 0, near", "blended, order 1, far"}));
}

TEST_F(RenderDrawList, EqualKeysKeepTheListedOrder)
{
    // Same place, mesh and material, so nothing but the listed order can decide.
    for (const char* name : {"a", "b", "c", "d"}) Cube(name, {0, 0, 0});
    EXPECT_EQ(Build(), (Names{"a", "b", "c", "d"}));
}

TEST_F(RenderDrawList, ThePropertyBlockOverridesTheMaterialForOneRenderer)
{
    // No pixels are given: nothing is uploaded here, and the textures are told apart by address.
    Texture strip(4, 12, {});
    Texture other(2, 2, {});
    Material shared;
    shared.color = Vec4(1, 0, 0, 1);
    shared.mainTexture = &strip;
    shared.mainTextureOffset = Vec2(0.5f, 0.0f);
    shared.mainTextureScale = Vec2(2.0f, 1.0f);
    shared.SetFloat("_LayerIndex", 1.0f);
    Cube("plain", {0, 0, 0}, &shared);
    MeshRenderer* overridden = Cube("overridden", {0, 0, 0.5f}, &shared);
    MaterialPropertyBlock block;
    block.SetColor("_Color", Vec4(0, 1, 0, 0.5f));
    block.SetTexture("_MainTex", &other);
    block.SetFloat("_LayerIndex", 2.0f);
    overridden->SetPropertyBlock(block);
    Cube("no material", {0, 0, 1});

    ASSERT_EQ(Build().size(), 3u);
    // It stands at z = 0.5 between the other two, so depth alone would have put it in the middle.
    EXPECT_EQ(list.Items().back().renderer, overridden) << "blended, so after both opaque draws";
    const DrawItem& plain = *Item("plain");
    EXPECT_EQ(plain.color, Vec4(1, 0, 0, 1));
    EXPECT_EQ(plain.texture, &strip);
    EXPECT_EQ(plain.layerIndex, 1.0f);
    // Scale in x and y, then offset in z and w.
    EXPECT_EQ(plain.textureTransform, Vec4(2.0f, 1.0f, 0.5f, 0.0f));
    EXPECT_EQ(plain.block, nullptr);
    EXPECT_TRUE(plain.lit);

    const DrawItem& bare = *Item("no material");
    // Without a material the draw is opaque white.
    EXPECT_EQ(bare.material, nullptr);
    EXPECT_EQ(bare.color, Vec4(1.0f));
    EXPECT_EQ(bare.layerIndex, -1.0f) << "no _LayerIndex anywhere: not layered";
    EXPECT_FALSE(bare.transparent);

    const DrawItem& over = *Item("overridden");
    EXPECT_EQ(over.color, Vec4(0, 1, 0, 0.5f));
    EXPECT_EQ(over.texture, &other);
    EXPECT_EQ(over.layerIndex, 2.0f);
    EXPECT_TRUE(over.transparent) << "a block colour below full alpha blends";
    // The item points at the block the renderer itself reports, not at the local one above.
    EXPECT_EQ(over.block, &overridden->PropertyBlock());
}

TEST_F(RenderDrawList, SpritesCarryTheirRectangleAndTextureCoordinatesWithFlips)
{
    Texture atlas(64, 32, {});
    Sprite sprite;
    sprite.texture = &atlas;
    // x, y, width and height in texels. At 16 texels a unit the sprite is 2 × 1 units, and its
    // pivot a quarter along puts the left edge at -0.5 and the right one at 1.5. On the 64 × 32
    // atlas, u runs from 16/64 = 0.25 to 48/64 = 0.75 and v from 0 to 16/32 = 0.5.
    sprite.rect = Vec4(16, 0, 32, 16);
    sprite.pivot = Vec2(0.25f, 0.0f);
    sprite.pixelsPerUnit = 16.0f;
    struct Case {
        const char* name;
        bool flipX, flipY;
        // Both as left, bottom, right, top. A flip mirrors the rectangle about the pivot, so
        // -0.5..1.5 becomes -1.5..0.5, and swaps the two texture coordinates of that axis.
        Vec4 rect, uv;
    } cases[] = {
        {"unflipped", false, false, {-0.5f, 0, 1.5f, 1}, {0.25f, 0, 0.75f, 0.5f}},
        {"flipped in x", true, false, {-1.5f, 0, 0.5f, 1}, {0.75f, 0, 0.25f, 0.5f}},
        {"flipped in y", false, true, {-0.5f, -1, 1.5f, 0}, {0.25f, 0.5f, 0.75f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = SceneObject::Create(c.name);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = &sprite;
        r->color = Vec4(1, 1, 1, 0.5f);
        r->flipX = c.flipX;
        r->flipY = c.flipY;
        ASSERT_EQ(Build(), Names{c.name});
        const DrawItem& item = list.Items()[0];
        // A sprite's item carries its quad in quadRect and quadUv and has no mesh.
        EXPECT_EQ(item.mesh, nullptr);
        EXPECT_EQ(item.sprite, &sprite);
        EXPECT_EQ(item.texture, &atlas);
        EXPECT_EQ(item.quadRect, c.rect);
        EXPECT_EQ(item.quadUv, c.uv);
        EXPECT_EQ(item.color, Vec4(1, 1, 1, 0.5f));
        EXPECT_TRUE(item.transparent);
        EXPECT_FALSE(item.lit);
        o->SetActive(false);
    }
}

TEST_F(RenderDrawList, RenderersWithNothingToDrawAreLeftOut)
{
    // One object for each thing that can be missing: the mesh, its contents, the sprite, the
    // sprite's texture. All stand in view, so culling is not what leaves them out.
    Cube("no mesh", {0, 0, 0})->mesh = nullptr;
    Mesh empty;
    Cube("empty mesh", {0, 0, 0})->mesh = &empty;
    SceneObject::Create("no sprite")->AddComponent<SpriteRenderer>();
    Sprite bare;
    SceneObject::Create("sprite without texture")->AddComponent<SpriteRenderer>()->sprite = &bare;
    EXPECT_EQ(Build(), Names{});
}

TEST_F(RenderDrawList, AnOrthographicViewCullsByItsBox)
{
    camera->orthographic = true;
    // Half the height; the half width is 2 × 320 / 240 = 2.67. The first cube starts at x = 2 and
    // is partly in view, while the second starts at y = 2.5, above the top.
    camera->orthographicSize = 2.0f;
    Cube("inside", {2.5f, 1.5f, 0});
    Cube("outside", {0, 3.0f, 0});
    EXPECT_EQ(Build(), Names{"inside"});
}

TEST_F(RenderDrawList, EqualDrawsStandTogetherAndBatchAsInstancesOfOneDraw)
{
    // Listed interleaved: the list groups them by mesh and material before depth.
    Texture wood(2, 2, {});
    Texture stone(2, 2, {});
    Material red, green, woodLike, stoneLike, cutOut;
    red.color = Vec4(1, 0, 0, 1);
    green.color = Vec4(0, 1, 0, 1);
    woodLike.mainTexture = &wood;
    stoneLike.mainTexture = &stone;
    cutOut.mainTexture = &stone;
    cutOut.SetFloat("_Cutoff", 0.5f);
    Cube("red 1", {0, 0, 0}, &red);
    Cube("wood 1", {0, 0, 1}, &woodLike);
    Cube("red 2", {1, 0, 2}, &red);
    Cube("stone", {0, 0, 3}, &stoneLike);
    Cube("wood 2", {-1, 0, 4}, &woodLike);
    Cube("green", {1, 0, 5}, &green);
    Cube("mirrored red", {0, 1, 6}, &red)->Owner().SetLocalScale({-1, 1, 1});
    Cube("cut out", {0, -1, 7}, &cutOut);
    ASSERT_EQ(Build().size(), 8u);

    std::vector<DrawBatch> batches;
    std::vector<InstanceData> instances;
    AppendBatches(list.Items(), BatchPass::Scene, batches, instances);
    ASSERT_EQ(instances.size(), 8u) << "one instance per draw";
    // The colour goes with the instance, so red and green (untextured, equal state) share a draw;
    // a mirroring transform, another texture or an alpha test starts a draw of its own.
    EXPECT_EQ(batches.size(), 5u);
    std::size_t covered = 0;
    for (const DrawBatch& b : batches) {
        SCOPED_TRACE(b.first->renderer->Name());
        // `covered` is the sum of the earlier counts, so a gap or an overlap between batches fails
        // here.
        EXPECT_EQ(b.firstInstance, covered) << "batches cover the instances in order";
        for (std::uint32_t i = 0; i < b.count; ++i) {
            const DrawItem& item = b.first[i];
            EXPECT_TRUE(SameBatch(*b.first, item, BatchPass::Scene));
            EXPECT_EQ(instances[b.firstInstance + i].color, item.color);
            // glm matrices are indexed by column, so [3][0] is the x translation; the instance
            // stores rows, where it is the last element of the first row.
            EXPECT_EQ(instances[b.firstInstance + i].rows[0].w, (*item.localToWorld)[3][0]) << "its own position";
        }
        covered += b.count;
    }
    EXPECT_EQ(covered, instances.size());

    // Into the shadow map only the mesh, its facing and an alpha test count: textures do not.
    batches.clear();
    // AppendBatches() adds to both vectors, and the old batches point at items that BuildCasters()
    // replaces, so they are emptied first.
    instances.clear();
    list.BuildCasters(RenderWorld::Current().Renderers());
    AppendBatches(list.Items(), BatchPass::Shadow, batches, instances);
    EXPECT_EQ(batches.size(), 3u) << "six plain cubes, the mirrored one, the cut-out one";
}

TEST_F(RenderDrawList, ShadowCastersAreTheOpaqueMeshesWhereverTheyStandWithTheBoxAroundThem)
{
    Material glass, blink;
    glass.color = Vec4(1, 1, 1, 0.3f);
    blink.color = Vec4(1, 0, 1, 1);
    // Blended by its flag, though its alpha is 1.
    blink.transparent = true;
    Cube("in view", {0, 0, 0});
    Cube("blinking", {0, 0, 0.5f}, &blink);
    Cube("behind the camera", {0, 0, -30});
    Cube("glass", {0, 0, 5}, &glass);
    Texture atlas(4, 4, {});
    Sprite sprite;
    sprite.texture = &atlas;
    sprite.rect = Vec4(0, 0, 4, 4);
    SceneObject::Create("sprite")->AddComponent<SpriteRenderer>()->sprite = &sprite;

    list.BuildCasters(RenderWorld::Current().Renderers());
    std::vector<std::string> names;
    for (const DrawItem& item : list.Items()) names.push_back(item.renderer->Name());
    // The order of the casters is not what is tested.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"behind the camera", "blinking", "in view"}))
        << "a mostly opaque blended draw casts; see-through ones and sprites cast none";
    // The cube at z = -30 sets the near end, -30.5, and the blinking one at 0.5 the far end, 1.0.
    // Had the glass at z = 5 been counted, the box would reach 5.5.
    EXPECT_EQ(list.CasterBounds().min, Vec3(-0.5f, -0.5f, -30.5f));
    EXPECT_EQ(list.CasterBounds().max, Vec3(0.5f, 0.5f, 1.0f));
}
