/*
 * Checks how renderers choose their material, compute world bounds and enter or leave the
 * RenderWorld list, and how RenderWorld turns a resolution scale into a drawn size. The fixture
 * gives each test its own World and one red material that the cubes point to, so a write that
 * leaks from one renderer to another shows up on the shared material or on a second cube. The list
 * tests act on objects through enabling, activation and destruction, then compare the listed
 * names. The resolution test at the end builds its own World and Screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

using namespace spy;

namespace {

// Absolute tolerance for ExpectNear. Colours, floats in property blocks and resolution scales are
// compared exactly instead, because they are stored and read back rather than calculated.
constexpr float kEps = 1e-4f;
const Vec4 kRed{1, 0, 0, 1};
const Vec4 kGreen{0, 1, 0, 1};

void ExpectNear(Vec3 actual, Vec3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.z, expected.z, kEps);
}

// GoogleTest builds a new fixture for each TEST_F, so world and shared start afresh and no
// renderer is listed yet. Because shared is declared after world, it is destroyed before it.
class RendererTest : public ::testing::Test {
protected:
    RendererTest() { shared.color = kRed; }

    // Each cube points at the same shared material, not at a copy. The const_cast is needed
    // because BuiltinMesh gives a const mesh while the field takes a non-const pointer. The
    // built-in cube measures 1 on each side around the origin, which the bounds cases rely on.
    MeshRenderer* MakeCube(const char* name, SceneObject* parent = nullptr)
    {
        auto* r = SceneObject::Create(name, parent)->AddComponent<MeshRenderer>();
        r->mesh = const_cast<Mesh*>(BuiltinMesh("Cube"));
        r->material = &shared;
        return r;
    }

    /// The listed renderers by object name, in order.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> names;
        for (Renderer* r : RenderWorld::Current().Renderers()) names.push_back(r->Name());
        return names;
    }

    World world;
    Material shared;
};

using Names = std::vector<std::string>;

} // namespace

// The material to draw with is the own copy if there is one, otherwise the shared one. The copy
// comes into being at the first GetMaterial, not when a material is assigned or drawn with.
TEST_F(RendererTest, TheOwnMaterialIsCopiedOnceAndKeptUntilTheSharedOneIsReplaced)
{
    MeshRenderer* a = MakeCube("A");
    MeshRenderer* b = MakeCube("B");
    EXPECT_EQ(a->SharedMaterial(), &shared);
    EXPECT_EQ(a->DrawMaterial(), &shared);
    EXPECT_FALSE(a->HasOwnMaterial());

    Material* own = a->GetMaterial();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &shared);
    EXPECT_EQ(own->color, kRed);
    EXPECT_EQ(a->GetMaterial(), own) << "made once, then reused";
    EXPECT_EQ(a->DrawMaterial(), own);
    EXPECT_EQ(a->SharedMaterial(), &shared);

    // The write goes into a's copy, so neither the shared material nor b, which still draws with
    // it, may change.
    own->color = kGreen;
    EXPECT_EQ(shared.color, kRed);
    EXPECT_EQ(b->DrawMaterial(), &shared);

    // The handle is taken while the copy is alive, because the raw pointer may not be used once
    // SetSharedMaterial has freed it. The handle can still be asked, and reports none.
    Handle<Material> ownHandle(own);
    Material other;
    a->SetSharedMaterial(&other);
    EXPECT_TRUE(ownHandle.IsNone()) << "the copy is freed";
    EXPECT_FALSE(a->HasOwnMaterial());
    EXPECT_EQ(a->DrawMaterial(), &other);

    // Asking again after the replacement makes a second copy, this time from other. The world is
    // stepped between Destroy and the check so that a deferred destruction has been carried out.
    Handle<Material> again(a->GetMaterial());
    Destroy(&a->Owner());
    world.Step();
    EXPECT_TRUE(again.IsNone()) << "the copy dies with its renderer";
}

// Both renderers sit on one object, so the different default shaders come from the renderer's kind
// and not from its owner. Before GetMaterial is called there is nothing to draw with and
// DrawMaterial is null.
TEST_F(RendererTest, WithoutASharedMaterialTheOwnCopyIsADefaultForTheRenderersKind)
{
    SceneObject* o = SceneObject::Create("Bare");
    auto* mesh = o->AddComponent<MeshRenderer>();
    auto* sprite = o->AddComponent<SpriteRenderer>();
    EXPECT_EQ(mesh->DrawMaterial(), nullptr);
    ASSERT_NE(mesh->GetMaterial(), nullptr);
    EXPECT_EQ(mesh->GetMaterial()->shader, "Standard");
    EXPECT_EQ(sprite->GetMaterial()->shader, "Sprite");
    EXPECT_EQ(sprite->GetMaterial()->color, Vec4(1.0f));
}

TEST_F(RendererTest, APropertyBlockOverridesOnlyItsRenderer)
{
    MeshRenderer* a = MakeCube("A");
    MeshRenderer* b = MakeCube("B");
    MaterialPropertyBlock block;
    block.SetColor("_BaseColor", kGreen);
    block.SetFloat("_Glow", 2.0f);
    a->SetPropertyBlock(block);
    // Changing the caller's block after SetPropertyBlock must not reach the renderer, so 2.0 is
    // still expected there and not 9.0.
    block.SetFloat("_Glow", 9.0f);

    EXPECT_EQ(a->PropertyBlock().ResolveColor("_BaseColor", a->DrawMaterial()), kGreen);
    EXPECT_EQ(a->PropertyBlock().ResolveFloat("_Glow", a->DrawMaterial()), 2.0f) << "the renderer keeps a copy";
    // Nothing was set on b, so the lookup falls back to the material passed in and gives its red.
    EXPECT_EQ(b->PropertyBlock().ResolveColor("_BaseColor", b->DrawMaterial()), kRed);
    EXPECT_EQ(shared.color, kRed);
    EXPECT_FALSE(a->HasOwnMaterial()) << "a block does not copy the material";

    MaterialPropertyBlock read;
    a->GetPropertyBlock(read);
    // The colour was stored as "_BaseColor" and is read as "_Color": both names reach the same
    // entry.
    EXPECT_EQ(read.GetColor("_Color"), kGreen);
    a->SetPropertyBlock(MaterialPropertyBlock{});
    EXPECT_TRUE(a->PropertyBlock().IsEmpty());
}

// The bounds are the axis-aligned box around the transformed mesh. A quarter turn about Y moves
// the X length of 2 onto Z, so {2, 1, 1} becomes {1, 1, 2}. At 45 degrees the unit square spans
// its diagonal, √2, in both X and Z. A negative scale still gives a positive size, and a parent
// scale of 2 doubles the child's offset as well as its size.
TEST_F(RendererTest, MeshBoundsFollowTheObjectsTransform)
{
    struct Case {
        const char* what;
        Vec3 parentScale;
        Vec3 position;
        Vec3 euler;
        Vec3 scale;
        Vec3 center;
        Vec3 size;
    };
    const float diag = std::sqrt(2.0f);
    const Case cases[] = {
        {"identity", Vec3(1), Vec3(0), Vec3(0), Vec3(1), Vec3(0), Vec3(1)},
        {"moved", Vec3(1), {1, 2, 3}, Vec3(0), Vec3(1), {1, 2, 3}, Vec3(1)},
        {"scaled", Vec3(1), Vec3(0), Vec3(0), {2, 3, 4}, Vec3(0), {2, 3, 4}},
        {"scaled then turned a quarter about Y", Vec3(1), Vec3(0), {0, 90, 0}, {2, 1, 1}, Vec3(0), {1, 1, 2}},
        {"turned 45 degrees about Y", Vec3(1), {0, 1, 0}, {0, 45, 0}, Vec3(1), {0, 1, 0}, {diag, 1, diag}},
        {"negative scale", Vec3(1), Vec3(0), Vec3(0), {-2, 1, 1}, Vec3(0), {2, 1, 1}},
        {"under a scaled parent", {2, 2, 2}, {1, 0, 0}, Vec3(0), Vec3(1), {2, 0, 0}, Vec3(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* parent = SceneObject::Create("Parent");
        parent->SetLocalScale(c.parentScale);
        MeshRenderer* r = MakeCube("Cube", parent);
        r->Owner().SetLocalPosition(c.position);
        r->Owner().SetLocalEulerAngles(c.euler);
        r->Owner().SetLocalScale(c.scale);
        Bounds b = r->WorldBounds();
        ExpectNear(b.Center(), c.center);
        ExpectNear(b.Size(), c.size);
        Destroy(parent);
    }

    // Without a mesh the bounds shrink to a point at the object's position, with min equal to max,
    // and do not fall back to the origin.
    SceneObject* o = SceneObject::Create("NoMesh");
    o->SetPosition({4, 5, 6});
    Bounds none = o->AddComponent<MeshRenderer>()->WorldBounds();
    ExpectNear(none.min, {4, 5, 6});
    ExpectNear(none.max, {4, 5, 6});
}

// The pivot is the point of the sprite that lies on the object's position, and flips mirror about
// it. In the last case pivot {0.25, 1} puts the 2×1 sprite at X -0.5 to 1.5 and Y -1 to 0. Scale 2
// makes that -1 to 3 and -2 to 0, and the position moves X to 9 to 13. The box stays flat in Z.
TEST_F(RendererTest, SpriteBoundsComeFromTheSpritesSizeAndPivot)
{
    // 200×100 texels at 100 per unit: 2×1 world units.
    Texture tex(200, 100, {});
    Sprite sprite;
    sprite.texture = &tex;
    struct Case {
        const char* what;
        Vec2 pivot;
        bool flipX, flipY;
        Vec3 position;
        Vec3 scale;
        Vec3 min, max;
    };
    const Case cases[] = {
        {"centre pivot", {0.5f, 0.5f}, false, false, Vec3(0), Vec3(1), {-1, -0.5f, 0}, {1, 0.5f, 0}},
        {"bottom-left pivot", {0, 0}, false, false, Vec3(0), Vec3(1), {0, 0, 0}, {2, 1, 0}},
        {"flipped in X about the pivot", {0, 0}, true, false, Vec3(0), Vec3(1), {-2, 0, 0}, {0, 1, 0}},
        {"flipped in both about the pivot", {0.25f, 0}, true, true, Vec3(0), Vec3(1), {-1.5f, -1, 0}, {0.5f, 0, 0}},
        {"moved and scaled", {0.25f, 1}, false, false, {10, 0, 5}, {2, 2, 1}, {9, -2, 5}, {13, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sprite.pivot = c.pivot;
        SceneObject* o = SceneObject::Create("Sprite");
        o->SetPosition(c.position);
        o->SetLocalScale(c.scale);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = &sprite;
        r->flipX = c.flipX;
        r->flipY = c.flipY;
        Bounds b = r->WorldBounds();
        ExpectNear(b.min, c.min);
        ExpectNear(b.max, c.max);
        Destroy(o);
    }

    // A rect cuts a part out of the texture, and the size follows the part: 50 texels at 25 per
    // unit give 2 units, where the whole texture would give 8×4.
    sprite.rect = {0, 0, 50, 50};
    sprite.pixelsPerUnit = 25.0f;
    sprite.pivot = {0.5f, 0.5f};
    auto* r = SceneObject::Create("Cut")->AddComponent<SpriteRenderer>();
    r->sprite = &sprite;
    ExpectNear(r->WorldBounds().Size(), {2, 2, 0});
}

TEST_F(RendererTest, TheRegistryListsEnabledRenderersOnActiveObjectsInEnableOrder)
{
    SceneObject* group = SceneObject::Create("Group");
    MeshRenderer* a = MakeCube("A", group);
    MeshRenderer* b = MakeCube("B");
    MeshRenderer* c = MakeCube("C");
    SceneObject::Create("Plain");
    EXPECT_EQ(Listed(), (Names{"A", "B", "C"}));
    EXPECT_TRUE(a->InRenderWorld());

    b->SetEnabled(false);
    EXPECT_EQ(Listed(), (Names{"A", "C"}));
    EXPECT_FALSE(b->InRenderWorld());
    // B's removal shifted C's place, so this removal fails if a renderer relies on the index it
    // was given when it was added.
    c->SetEnabled(false);
    EXPECT_EQ(Listed(), (Names{"A"})) << "C moved up in the list and still leaves it";
    c->SetEnabled(true);
    b->SetEnabled(true);
    EXPECT_EQ(Listed(), (Names{"A", "C", "B"})) << "re-enabled goes last";

    group->SetActive(false);
    EXPECT_EQ(Listed(), (Names{"C", "B"}));
    // A is disabled while its group is inactive. Activating the group must then respect the
    // component's own flag, since listing needs both an enabled renderer and an active object.
    a->SetEnabled(false);
    group->SetActive(true);
    EXPECT_EQ(Listed(), (Names{"C", "B"})) << "a disabled renderer stays out when its object activates";
    a->SetEnabled(true);
    EXPECT_EQ(Listed(), (Names{"C", "B", "A"}));

    // A renderer added to an inactive object is not listed, so the count stays at the three cubes.
    // It joins at the end once the object is activated further down.
    SceneObject* hidden = SceneObject::Create("Hidden");
    hidden->SetActive(false);
    hidden->AddComponent<SpriteRenderer>();
    EXPECT_EQ(RenderWorld::Current().RendererCount(), 3u);

    // One renderer goes with its whole object and the other as a single component; both ways must
    // take it off the list.
    Destroy(&c->Owner());
    Destroy(b);
    world.Step();
    EXPECT_EQ(Listed(), (Names{"A"}));
    hidden->SetActive(true);
    EXPECT_EQ(Listed(), (Names{"A", "Hidden"}));

    world.UnloadAll();
    EXPECT_EQ(RenderWorld::Current().RendererCount(), 0u);
    EXPECT_TRUE(RenderWorld::Current().Renderers().empty());
}

// The scale is capped at 1 and each drawn side is at least one pixel: 1280 × 0.000001 is far below
// 1 and still draws 1, while a scale of 2 is kept as 1.
TEST(RenderWorld, ResolutionScaleSetsTheDrawnSize)
{
    World world;
    Screen screen(1280, 720);
    RenderWorld& render = RenderWorld::Current();
    EXPECT_EQ(render.ResolutionScale(), 1.0f);
    EXPECT_EQ(render.RenderWidth(screen), 1280);
    EXPECT_EQ(render.RenderHeight(screen), 720);

    struct Case {
        float scale;
        float kept;
        int width, height;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 640, 360},
        {0.75f, 0.75f, 960, 540},
        {1e-6f, 1e-6f, 1, 1},
        {2.0f, 1.0f, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        render.SetResolutionScale(c.scale);
        EXPECT_EQ(render.ResolutionScale(), c.kept);
        EXPECT_EQ(render.RenderWidth(screen), c.width);
        EXPECT_EQ(render.RenderHeight(screen), c.height);
    }

    // A valid scale other than the default is set first, so the last check can tell a rejected
    // value, which leaves 0.5 in place, from one that resets the scale to 1. Infinity is rejected
    // with a warning, unlike 2.0, which is capped.
    render.SetResolutionScale(0.5f);
    LogCapture log;
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        render.SetResolutionScale(bad);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "SetResolutionScale"), 4u);
    EXPECT_EQ(render.ResolutionScale(), 0.5f);
}
