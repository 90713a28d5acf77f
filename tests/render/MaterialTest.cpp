/*
 * Checks how a Material stores its colours, textures and numbers, and how a MaterialPropertyBlock
 * overrides them. The base colour and main texture are plain fields reached under two names each,
 * while other names go to lists kept by kind. On top of that storage the tests cover the choice of
 * render queue, cloning, a version number that follows changes, and a lookup that asks the block
 * first, then the material, then a fallback.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Sprite.h"

using namespace spy;

namespace {

const Vec4 kRed{1, 0, 0, 1};
const Vec4 kGreen{0, 1, 0, 1};
const Vec4 kBlue{0, 0, 1, 1};

// The tests tell textures apart by address, so a result has to be kept in a named local while it
// is compared.
Texture MakeTexture() { return Texture(2, 2, {}); }

} // namespace

TEST(Material, BaseColorAndMainTextureAreTheirFieldsUnderEitherName)
{
    Material m;
    EXPECT_EQ(m.GetColor("_BaseColor"), Vec4(1.0f)) << "white by default";
    m.SetColor("_BaseColor", kRed);
    EXPECT_EQ(m.color, kRed);
    EXPECT_EQ(m.GetColor("_Color"), kRed);
    m.SetColor("_Color", kBlue);
    EXPECT_EQ(m.color, kBlue);
    // Writes the field without a setter; both names must read it live rather than from a stored
    // copy.
    m.color = kGreen;
    EXPECT_EQ(m.GetColor("_BaseColor"), kGreen);
    EXPECT_TRUE(m.colors.empty()) << "the base colour is not a named entry";

    Texture tex = MakeTexture();
    m.SetTexture("_MainTex", &tex);
    EXPECT_EQ(m.mainTexture.Get(), &tex);
    EXPECT_EQ(m.GetTexture("_BaseMap"), &tex);
    // Set under one name and cleared under the other: both must reach the same field, and a null
    // texture leaves it at none.
    m.SetTexture("_BaseMap", nullptr);
    EXPECT_TRUE(m.mainTexture.IsNone());
    EXPECT_TRUE(m.textures.empty());
    // _MainTex still counts as a property although its texture was just cleared, unlike a named
    // property, which exists only once it has been set.
    EXPECT_TRUE(m.HasProperty("_BaseColor") && m.HasProperty("_Color") && m.HasProperty("_MainTex"));
}

TEST(Material, NamedPropertiesAreSetOnceAndReadBackWithFallbacks)
{
    Material m;
    Texture tex = MakeTexture();
    // Reading an absent name is no error: it yields 0, null or the fallback passed in.
    EXPECT_FALSE(m.HasProperty("_LayerIndex"));
    EXPECT_EQ(m.GetFloat("_LayerIndex"), 0.0f);
    EXPECT_EQ(m.GetFloat("_LayerIndex", 5.0f), 5.0f);
    EXPECT_EQ(m.GetColor("_Tint", kBlue), kBlue);
    EXPECT_EQ(m.GetTexture("_Detail"), nullptr);

    m.SetFloat("_LayerIndex", 2.0f);
    m.SetFloat("_LayerIndex", 3.0f);
    m.SetColor("_Tint", kRed);
    m.SetTexture("_Detail", &tex);
    EXPECT_EQ(m.GetFloat("_LayerIndex"), 3.0f);
    EXPECT_EQ(m.floats.size(), 1u) << "setting again replaces";
    EXPECT_EQ(m.GetColor("_Tint"), kRed);
    EXPECT_EQ(m.GetTexture("_Detail"), &tex);
    EXPECT_TRUE(m.HasProperty("_LayerIndex") && m.HasProperty("_Tint") && m.HasProperty("_Detail"));
    // _Tint exists as a colour only, so asking for it as a float gives the default.
    EXPECT_EQ(m.GetFloat("_Tint"), 0.0f) << "kinds do not mix";

    LogCapture log;
    // An empty name is refused with a warning, one per call, and the sizes below show that no
    // entry was added.
    m.SetFloat("", 1.0f);
    m.SetColor("", kRed);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "needs a name"), 2u);
    EXPECT_EQ(m.floats.size(), 1u);
    EXPECT_EQ(m.colors.size(), 1u);
}

TEST(Material, BlendingAndRenderQueue)
{
    // A renderQueue of -1 means "work it out": blended materials get the transparent queue, others
    // the geometry queue. Zero is a real choice, as the last row shows. Sprite and UI blend even
    // at alpha 1, while Standard does so once alpha drops to 0.5 in these rows. An explicit queue
    // moves the material without changing whether it blends: alpha 0.5 with 2450 is still
    // transparent.
    struct Case {
        const char* shader;
        float alpha;
        bool transparent;
        std::int32_t renderQueue;
        bool blended;
        std::int32_t queue;
    };
    const Case cases[] = {
        {"Standard", 1.0f, false, -1, false, Material::kGeometryQueue},
        {"Standard", 0.5f, false, -1, true, Material::kTransparentQueue},
        {"Unlit", 1.0f, true, -1, true, Material::kTransparentQueue},
        {"Sprite", 1.0f, false, -1, true, Material::kTransparentQueue},
        {"UI", 1.0f, false, -1, true, Material::kTransparentQueue},
        {"Standard", 0.5f, false, 2450, true, 2450},
        {"Standard", 1.0f, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shader << " alpha " << c.alpha << " queue " << c.renderQueue);
        Material m;
        m.shader = c.shader;
        // Alpha is the w component of the base colour.
        m.color.w = c.alpha;
        m.transparent = c.transparent;
        m.renderQueue = c.renderQueue;
        EXPECT_EQ(m.IsTransparent(), c.blended);
        EXPECT_EQ(m.RenderQueue(), c.queue);
    }
}

TEST(Material, ACloneIsIndependentOfItsSource)
{
    // The textures are declared before the materials that point to them, so they are destroyed
    // after them.
    Texture main = MakeTexture();
    Texture detail = MakeTexture();
    Material shared;
    shared.SetPath("materials/Wood");
    shared.shader = "Unlit";
    shared.color = kRed;
    shared.mainTexture = &main;
    shared.mainTextureOffset = {0.25f, 0.5f};
    shared.mainTextureScale = {2, 3};
    shared.renderQueue = 2100;
    shared.transparent = true;
    shared.SetFloat("_LayerIndex", 2.0f);
    shared.SetColor("_Tint", kBlue);
    shared.SetTexture("_Detail", &detail);

    // The caller owns the clone. It has an id of its own and an empty path, so it does not pass
    // for the material at materials/Wood.
    std::unique_ptr<Material> copy = shared.Clone();
    ASSERT_NE(copy.get(), &shared);
    EXPECT_NE(copy->Id(), shared.Id());
    EXPECT_EQ(copy->Path(), "");
    EXPECT_EQ(copy->shader, "Unlit");
    EXPECT_EQ(copy->color, kRed);
    // The clone points to the same texture object; textures are not duplicated.
    EXPECT_EQ(copy->mainTexture.Get(), &main);
    EXPECT_EQ(copy->mainTextureOffset, Vec2(0.25f, 0.5f));
    EXPECT_EQ(copy->mainTextureScale, Vec2(2, 3));
    EXPECT_EQ(copy->renderQueue, 2100);
    EXPECT_TRUE(copy->transparent);
    EXPECT_EQ(copy->GetFloat("_LayerIndex"), 2.0f);
    EXPECT_EQ(copy->GetColor("_Tint"), kBlue);
    EXPECT_EQ(copy->GetTexture("_Detail"), &detail);

    // Changes on the copy cover an aliased field, an existing entry, a new entry and a cleared
    // texture. A list shared between the two would show up in the source.
    copy->SetColor("_BaseColor", kGreen);
    copy->SetFloat("_LayerIndex", 7.0f);
    copy->SetFloat("_Extra", 1.0f);
    copy->SetTexture("_Detail", nullptr);
    EXPECT_EQ(shared.color, kRed);
    EXPECT_EQ(shared.GetFloat("_LayerIndex"), 2.0f);
    EXPECT_FALSE(shared.HasProperty("_Extra"));
    EXPECT_EQ(shared.GetTexture("_Detail"), &detail);

    // The same check in the other direction: a later change to the source must not reach the copy.
    shared.SetColor("_Tint", kGreen);
    EXPECT_EQ(copy->GetColor("_Tint"), kBlue);
}

TEST(Material, VersionMovesOnEveryKindOfChange)
{
    Texture tex = MakeTexture();
    // Several edits write a field or a list entry directly, with no setter to take note of it, so
    // Version has to discover the difference when it is called.
    const std::pair<const char*, std::function<void(Material&)>> edits[] = {
        {"SetColor base", [](Material& m) { m.SetColor("_BaseColor", kRed); }},
        {"color field", [](Material& m) { m.color.x = 0.5f; }},
        {"shader field", [](Material& m) { m.shader = "Unlit"; }},
        {"SetTexture main", [&](Material& m) { m.SetTexture("_MainTex", &tex); }},
        {"offset field", [](Material& m) { m.mainTextureOffset.y = 1.0f; }},
        {"scale field",
         [](Material& m) {
             m.mainTextureScale = {2, 2};
         }},
        {"renderQueue field", [](Material& m) { m.renderQueue = 3100; }},
        {"transparent field", [](Material& m) { m.transparent = true; }},
        {"new float", [](Material& m) { m.SetFloat("_New", 1.0f); }},
        {"existing float", [](Material& m) { m.SetFloat("_LayerIndex", 9.0f); }},
        {"float entry field", [](Material& m) { m.floats[0].value = -1.0f; }},
        {"named colour", [](Material& m) { m.SetColor("_Tint", kRed); }},
        {"named texture", [&](Material& m) { m.SetTexture("_Detail", &tex); }},
        {"removed entry", [](Material& m) { m.floats.clear(); }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        Material m;
        // Gives the edits on an existing float, on floats[0] and on clearing the list an entry to
        // work on.
        m.SetFloat("_LayerIndex", 2.0f);
        std::uint32_t before = m.Version();
        EXPECT_EQ(m.Version(), before) << "no change, no new version";
        edit(m);
        std::uint32_t after = m.Version();
        EXPECT_GT(after, before);
        // Reading the version must not count as a change, or whatever compares versions would see
        // one at each look.
        EXPECT_EQ(m.Version(), after);
    }

    Material m;
    m.SetFloat("_LayerIndex", 2.0f);
    std::uint32_t v = m.Version();
    m.SetFloat("_LayerIndex", 2.0f);
    // White is the default base colour, so this writes the value already there.
    m.SetColor("_Color", Vec4(1.0f));
    EXPECT_EQ(m.Version(), v) << "writing the same values is no change";
}

TEST(MaterialPropertyBlock, BlockValuesWinOverTheMaterialsAndAliasesMatch)
{
    Texture main = MakeTexture();
    Texture other = MakeTexture();
    Material m;
    m.color = kRed;
    m.mainTexture = &main;
    m.SetFloat("_Glow", 1.0f);
    m.SetFloat("_LayerIndex", 4.0f);

    MaterialPropertyBlock block;
    EXPECT_TRUE(block.IsEmpty());
    block.SetColor("_Color", kGreen);
    block.SetFloat("_Glow", 3.0f);
    block.SetVector("_Offset", {1, 2, 3, 4});
    block.SetTexture("_BaseMap", &other);
    block.SetFloat("_Glow", 5.0f);

    // Five set calls leave four entries, because _Glow was set twice and kept its last value, 5.
    EXPECT_EQ(block.Properties().size(), 4u) << "setting again replaces";
    EXPECT_EQ(block.GetColor("_BaseColor"), kGreen);
    EXPECT_EQ(block.ResolveColor("_BaseColor", &m), kGreen);
    EXPECT_EQ(block.ResolveFloat("_Glow", &m), 5.0f);
    EXPECT_EQ(block.ResolveFloat("_LayerIndex", &m), 4.0f) << "not in the block: the material's";
    // Stored as _BaseMap and found as _MainTex: the block treats both names as one, as the
    // material does.
    EXPECT_EQ(block.ResolveTexture("_MainTex", &m), &other);
    EXPECT_EQ(block.GetVector("_Offset"), Vec4(1, 2, 3, 4));
    // With no material to ask, the lookup ends at the fallback: the given 7 here, white for the
    // colour below.
    EXPECT_EQ(block.ResolveFloat("_Missing", nullptr, 7.0f), 7.0f);
    EXPECT_EQ(block.ResolveColor("_Missing", nullptr), Vec4(1.0f));
    EXPECT_EQ(m.color, kRed) << "the material is untouched";

    // A null texture is stored as a value and is not the same as having no entry. The lookup stops
    // at the block and returns null instead of going on to the material's main texture.
    block.SetTexture("_MainTex", nullptr);
    EXPECT_EQ(block.ResolveTexture("_MainTex", &m), nullptr) << "a block can override a texture with none";
    block.Clear();
    EXPECT_FALSE(block.HasProperty("_Glow"));
    // Once the block is cleared, the material's own texture shows through again.
    EXPECT_EQ(block.ResolveTexture("_MainTex", &m), &main);
}
