/*
 * Tests two components that change how a renderer draws: one moves a material's texture offset
 * over time, the other puts a layer index into the renderer's property block. The scenes are built
 * as JSON with Prop, started through Textures and stepped by whole frames, and the result is read
 * back from the renderer. The offset belongs to a material, which may be the renderer's own copy
 * or shared with others, while a property block belongs to one renderer and leaves the material
 * alone.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "game/ambient/ScrollTexture.h"
#include "game/ambient/TextureArrayLayerSetter.h"
#include "tests/support/SceneWorld.h"

using namespace spy;
using nlohmann::json;

namespace {

// A null `scroll` leaves the object with just its renderer. The parameter takes any component's
// JSON; the layer test passes its setters through it.
json Prop(const std::string& name, json scroll, const char* material = "materials/Water")
{
    json components = {{{"type", "MeshRenderer"}, {"mesh", "builtin/Quad"}, {"material", material}}};
    if (!scroll.is_null()) components.push_back(scroll);
    return {{"name", name}, {"components", components}};
}

/// Quarter-second frames add up exactly in floats.
struct Textures {
    spytest::SceneWorld world{0.25f};
    void Start(json objects)
    {
        // Water starts at 0.25 rather than 0, so a scroll that dropped the material's own offset
        // would show in the results.
        world.File("materials/Water.json", {{"type", "Material"}, {"mainTextureOffset", {0.25, 0}}});
        world.File("materials/Atlas.json", {{"type", "Material"}});
        world.Start(json::object({{"objects", std::move(objects)}}));
    }
    MeshRenderer& Renderer(const std::string& name) { return *world.Get<MeshRenderer>(name); }
};

} // namespace

// Expected values are start + speed * 4 s: backwards gives 0.25 - 1 * 4 = -3.75 in x. The defaults
// reach (2.25, 2.0), so a speed left out counts as 0.5 on either axis.
TEST(TextureAnimation, OffsetsGrowBySpeedTimesTimeWithoutWrapping)
{
    struct Case {
        const char* name;
        json scroll;
        Vec2 after4s;
    } cases[] = {
        {"defaults", {{"type", "ScrollTexture"}}, {2.25f, 2.0f}},
        {"backwards", {{"type", "ScrollTexture"}, {"speedX", -1}, {"speedY", 0}}, {-3.75f, 0.0f}},
        {"one axis still", {{"type", "ScrollTexture"}, {"speedX", 0}, {"speedY", 0.25}}, {0.25f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Textures t;
        t.Start(json::array({Prop("Water", c.scroll)}));
        t.world.Frames(16); // 4 s
        const Material* own = t.Renderer("Water").DrawMaterial();
        ASSERT_TRUE(t.Renderer("Water").HasOwnMaterial()) << "without a material named, the renderer's own copy";
        EXPECT_EQ(own->mainTextureOffset, c.after4s) << "from the material's offset, not wrapped";
    }
}

TEST(TextureAnimation, OwnCopiesScrollApartAndANamedMaterialIsShared)
{
    Textures t;
    t.Start(
        {Prop("Pond", {{"type", "ScrollTexture"}, {"speedX", 1}}),
         Prop("Lake", {{"type", "ScrollTexture"}, {"speedX", -1}}), Prop("Still", nullptr),
         Prop("River", {{"type", "ScrollTexture"}, {"material", "materials/Atlas"}, {"speedX", 1}}, "materials/Atlas"),
         Prop("Canal", {{"type", "ScrollTexture"}, {"material", "materials/Atlas"}, {"speedX", 1}},
              "materials/Atlas")});
    t.world.Frames(8); // 2 s
    EXPECT_EQ(t.Renderer("Pond").DrawMaterial()->mainTextureOffset, Vec2(2.25f, 1.0f));
    EXPECT_EQ(t.Renderer("Lake").DrawMaterial()->mainTextureOffset, Vec2(-1.75f, 1.0f));
    EXPECT_EQ(t.Renderer("Still").DrawMaterial()->mainTextureOffset, Vec2(0.25f, 0.0f)) << "the shared one stays";
    EXPECT_FALSE(t.Renderer("River").HasOwnMaterial());
    EXPECT_EQ(t.Renderer("River").DrawMaterial(), t.Renderer("Canal").DrawMaterial());
    // Each scroll writes its own running offset, 0 + 1 * 2 s = 2. If both added to the material's
    // current value instead, they would push it to 4.
    EXPECT_EQ(t.Renderer("River").DrawMaterial()->mainTextureOffset, Vec2(2.0f, 1.0f))
        << "two scrolls of one material keep their own offsets and agree at equal speeds";
}

TEST(TextureAnimation, LayerSettersPickLayersThroughPropertyBlocks)
{
    Log::SetEcho(false);
    LogCapture log;
    Textures t;
    t.Start({Prop("Sign A", {{"type", "TextureArrayLayerSetter"}, {"layerIndex", 2}}, "materials/Atlas"),
             Prop("Sign B", {{"type", "TextureArrayLayerSetter"}, {"layerIndex", 5}}, "materials/Atlas"),
             {{"name", "Bare"}, {"components", {{{"type", "TextureArrayLayerSetter"}}}}}});
    t.world.Frames(1);
    // The -1 is a fallback no setter here writes, so a missing property cannot pass for a layer.
    EXPECT_EQ(t.Renderer("Sign A").PropertyBlock().GetFloat("_LayerIndex", -1.0f), 2.0f);
    EXPECT_EQ(t.Renderer("Sign B").PropertyBlock().GetFloat("_LayerIndex", -1.0f), 5.0f);
    EXPECT_FALSE(t.Renderer("Sign A").HasOwnMaterial()) << "the material is neither changed nor copied";
    EXPECT_FALSE(t.Renderer("Sign A").DrawMaterial()->HasProperty("_LayerIndex"));
    t.world.Get<TextureArrayLayerSetter>("Sign A")->layerIndex = 3;
    t.world.Frames(1);
    EXPECT_EQ(t.Renderer("Sign A").PropertyBlock().GetFloat("_LayerIndex", -1.0f), 3.0f) << "a change shows next frame";
    // Two frames have run by now, so a count of one also shows that the warning is not repeated
    // per frame.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "TextureArrayLayerSetter on \"Bare\" needs a renderer"), 1u);
}
