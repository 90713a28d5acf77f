/*
 * Draws small scenes into an object-id picture and counts how many pixels carry each id. Tests
 * place renderers with Quad(), which records an id for each in m_ids; Counts() steps the world,
 * has the shared OffscreenCapture render the ids through a lookup in that map, and returns a
 * histogram. The capture lives for the whole suite, while the world is rebuilt by Fresh() for each
 * test or case.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backends/sdl_gl/OffscreenCapture.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/spatial/Camera.h"

using namespace spy;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 200;

/// An orthographic camera 2 units across (100 pixels a unit) looking along +Z, and renderers
/// whose ids are given per object.
class ObjectIdPassTest : public ::testing::Test {
protected:
    // A failure is kept as text here, and SetUp() reports it in each test.
    static void SetUpTestSuite()
    {
        auto made = OffscreenCapture::Create(kWidth, kHeight);
        if (made)
            s_capture = std::move(made).Value();
        else
            s_error = made.Message();
    }
    static void TearDownTestSuite() { s_capture.reset(); }

    ObjectIdPassTest()
    {
        Log::SetEcho(false);
        Fresh();
    }
    // The check stands here and not in the constructor because a fatal gtest assertion returns
    // from its function, which a constructor does not allow.
    void SetUp() override { ASSERT_TRUE(s_capture) << s_error; }

    /// A new world (one lives at a time) with the camera and no renderers.
    void Fresh()
    {
        // The keys point at renderers of the old world. Kept, they could match a new renderer that
        // happens to get the same address.
        m_ids.clear();
        world.reset();
        world.emplace();
        Screen::Current().SetSize(kWidth, kHeight);
        SceneObject* o = SceneObject::Create("Camera");
        o->SetPosition({0, 0, -10});
        auto* c = o->AddComponent<Camera>();
        c->orthographic = true;
        // Half the view's height: 2 units over 200 pixels.
        c->orthographicSize = 1.0f;
    }

    Renderer* Quad(const char* name, Vec3 at, Vec2 size, Material* material, std::uint32_t id)
    {
        SceneObject* o = SceneObject::Create(name);
        o->SetPosition(at);
        o->SetLocalScale({size.x, size.y, 1.0f});
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = const_cast<Mesh*>(BuiltinMesh("Quad"));
        r->material = material;
        // Counts() gives a renderer without an entry the id 0, the same as the cleared background.
        m_ids[r] = id;
        return r;
    }

    /// Pixels per id in the object-id picture.
    std::map<std::uint32_t, int> Counts()
    {
        world->Step();
        std::vector<std::uint32_t> ids;
        auto r = s_capture->RenderObjectIds(
            *world, [&](const Renderer& renderer) { return m_ids.count(&renderer) ? m_ids.at(&renderer) : 0u; }, ids);
        EXPECT_TRUE(r) << (r ? "" : r.Message());
        std::map<std::uint32_t, int> counts;
        for (std::uint32_t id : ids) ++counts[id];
        // Tests look ids up with operator[], so an id that no pixel shows reads as 0.
        return counts;
    }

    static inline std::unique_ptr<OffscreenCapture> s_capture;
    static inline std::string s_error;
    std::map<const Renderer*, std::uint32_t> m_ids;
    std::optional<World> world;
};

} // namespace

TEST_F(ObjectIdPassTest, EachPixelShowsTheIdOfTheNearestOpaqueRendererAndTheDepthDecides)
{
    Material plain;
    // A 1 × 1 quad behind, its right half covered by a nearer 0.5-wide one; ids above 16 bits
    // come back whole.
    Quad("Back", {0, 0, 1}, {1, 1}, &plain, 0x123456u);
    // Spans x 0 to 0.5 and is 1 unit nearer than the back quad, which keeps its left half: 50 ×
    // 100 pixels for each.
    Quad("Front", {0.25f, 0, 0}, {0.5f, 1}, &plain, 7u);
    auto counts = Counts();
    EXPECT_NEAR(counts[0x123456u], 50 * 100, 150);
    EXPECT_NEAR(counts[7u], 50 * 100, 150);
    // 40000 pixels less the 10000 of the back quad, since the front one lies within it.
    EXPECT_NEAR(counts[0u], kWidth * kHeight - 100 * 100, 300) << "the clear is no object";
}

TEST_F(ObjectIdPassTest, BlendedDrawsHideWhatIsBehindOnlyWhereTheyAreMostlyOpaque)
{
    struct Case {
        const char* name;
        float alpha;
        bool hides;
    };
    // The two alphas lie on either side of the point where a blended draw starts to count; its
    // exact place is not fixed here.
    const Case cases[] = {{"faint glass", 0.3f, false}, {"thick glass", 0.8f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Material plain, glass;
        glass.color = Vec4(1, 1, 1, c.alpha);
        Quad("Behind", {0, 0, 1}, {1, 1}, &plain, 1u);
        Quad("Glass", {0, 0, 0}, {1, 1}, &glass, 2u);
        auto counts = Counts();
        EXPECT_NEAR(counts[c.hides ? 2u : 1u], 100 * 100, 300);
        // Both quads cover the same pixels, so the losing id must not show even at an edge.
        EXPECT_EQ(counts[c.hides ? 1u : 2u], 0);
    }
}

TEST_F(ObjectIdPassTest, ASpritesSeeThroughTexelsShowWhatIsBehind)
{
    // A 2 × 1 texel picture, its left texel clear: at 100 texels a unit drawn 1 × 0.5 units after
    // scaling, its left half shows the quad behind it.
    Texture picture;
    picture.SetPixels(2, 1, {255, 255, 255, 0, 255, 255, 255, 255});
    Sprite sprite;
    sprite.texture = &picture;
    // Two texels at 2 a unit make the sprite 1 unit wide and 0.5 high, as large as the quad behind
    // it. Each texel covers 50 × 50 pixels.
    sprite.pixelsPerUnit = 2.0f;
    Material plain;
    Quad("Behind", {0, 0, 1}, {1, 0.5f}, &plain, 1u);
    SceneObject* o = SceneObject::Create("Sprite");
    auto* s = o->AddComponent<SpriteRenderer>();
    s->sprite = &sprite;
    s->sortingOrder = 1;
    // Quad() makes mesh renderers, so the sprite's id is entered by hand.
    m_ids[s] = 2u;
    auto counts = Counts();
    EXPECT_NEAR(counts[1u], 50 * 50, 200) << "seen through the clear texel";
    EXPECT_NEAR(counts[2u], 50 * 50, 200);
}

TEST_F(ObjectIdPassTest, TheColourFrameIsTheSameBeforeAndAfterAnIdPicture)
{
    Material red, green;
    red.shader = green.shader = "Unlit";
    red.color = Vec4(1, 0, 0, 1);
    green.color = Vec4(0, 1, 0, 1);
    Quad("Red", {-0.3f, 0, 1}, {0.8f, 0.8f}, &red, 1u);
    // Overlaps the red quad over x -0.1 to 0.1, so the frame also depends on the depth test.
    Quad("Green", {0.3f, 0, 0}, {0.8f, 0.8f}, &green, 2u);
    world->Step();
    auto before = s_capture->RenderFrame(*world);
    ASSERT_TRUE(before);
    // Called for its effect on the renderer's state; the counts are not needed.
    Counts();
    auto after = s_capture->RenderFrame(*world);
    ASSERT_TRUE(after);
    // Compared byte for byte: the scene is unchanged, so even a small difference means the id
    // picture left some state behind.
    EXPECT_EQ(before.Value().rgba, after.Value().rgba);
}
