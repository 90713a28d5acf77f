/*
 * Renders small scenes offscreen and checks the resulting pixels and the renderer's statistics:
 * meshes, light and shadows, textures, sprites, cameras, text and UI. Tests in the RenderTest
 * fixture build objects with its helpers, call Frame() to step the world and draw it, then compare
 * pixels found through PixelOf() or worked out from the UI layout. The OffscreenCapture and its
 * GlRenderer are shared by the suite, so a test that changes the renderer's light or quality must
 * put it back; the world is new for each test. Two tests outside the fixture cover a scenario's
 * screenshot file and the error given without an OpenGL driver.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/sim/ScenarioRunner.h"
#include "app/window/OffscreenFrameCapture.h"
#include "engine/backends/sdl_gl/GlRenderer.h"
#include "engine/backends/sdl_gl/OffscreenCapture.h"
#include "engine/content/GltfLoader.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SceneLight.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIClip.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "tests/support/GltfBuilder.h"
#include "tests/support/ScratchDir.h"

using namespace spy;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Black is what a frame shows where nothing draws and there is no camera; navy is the background
// that MakeCamera() sets, so tests can tell the two apart.
const Vec4 kBlack{0, 0, 0, 1};
const Vec4 kRed{1, 0, 0, 1};
const Vec4 kGreen{0, 1, 0, 1};
const Vec4 kBlue{0, 0, 1, 1};
const Vec4 kNavy{0, 0, 0.5f, 1};

/// Whether two colours match in r, g and b within `tolerance`.
bool Near(Vec4 a, Vec4 b, float tolerance = 0.06f)
{
    // Alpha is ignored. The default tolerance of 0.06 is about 15 steps of 255.
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance;
}

std::string Show(Vec4 c) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", c.x, c.y, c.z); }

// The navy background counts as lit too, so Cover() is of use only in scenes without a camera.
bool Lit(Vec4 c) { return std::max({c.x, c.y, c.z}) > 0.1f; }

/// RGBA8 texels, rows bottom-up, from a colour per texel.
std::vector<std::uint8_t> Texels(int w, int h, const std::function<Vec4(int x, int y)>& at)
{
    std::vector<std::uint8_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Vec4 c = at(x, y);
            // Rounded to the nearest byte: 0.5 becomes 128, not 127.
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(std::lround(c[i] * 255.0f)));
        }
    return out;
}

/// Left half red, right half green.
std::vector<std::uint8_t> Halves()
{
    return Texels(16, 8, [](int x, int) { return x < 8 ? kRed : kGreen; });
}

/// Lit pixels of a frame inside and outside a rectangle (pixel bounds, inclusive).
struct Coverage {
    int inside = 0;
    int outside = 0;
    // The box starts inside out, so the first lit pixel sets all four sides. With no lit pixel it
    // stays that way, so check the counts before using it.
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
};
Coverage Cover(const FrameImage& f, int x0, int y0, int x1, int y1)
{
    Coverage c;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            if (!Lit(f.Pixel(x, y))) continue;
            bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            (in ? c.inside : c.outside)++;
            c.minX = std::min(c.minX, x), c.maxX = std::max(c.maxX, x);
            c.minY = std::min(c.minY, y), c.maxY = std::max(c.maxY, y);
        }
    return c;
}

/// One offscreen context for the suite (making one costs more than most tests), a fresh world
/// with a 320 × 240 screen per test.
class RenderTest : public ::testing::Test {
protected:
    // A failed creation is kept as text; SetUp() then fails each test with it.
    static void SetUpTestSuite()
    {
        auto made = OffscreenCapture::Create(kWidth, kHeight);
        if (made)
            s_capture = std::move(made).Value();
        else
            s_error = made.Message();
    }
    // Releases the capture while the test program still runs, not during the destruction of
    // statics.
    static void TearDownTestSuite() { s_capture.reset(); }

    RenderTest()
    {
        Log::SetEcho(false);
        // The same size as the capture, so a screen coordinate is also a pixel of the frame.
        Screen::Current().SetSize(kWidth, kHeight);
    }
    void SetUp() override { ASSERT_TRUE(s_capture) << s_error; }

    /// Runs a frame (layout included) and draws it.
    FrameImage Frame()
    {
        world.Step();
        auto f = s_capture->RenderFrame(world);
        // Not a fatal assertion, since those return nothing and this function returns an image;
        // the test goes on with an empty one.
        EXPECT_TRUE(f) << (f ? "" : f.Message());
        return f ? std::move(f).Value() : FrameImage{};
    }
    // Figures of the latest frame only: call Frame() first and read them before the next one.
    const RenderStats& Stats() const { return s_capture->Renderer().LastStats(); }

    /// A camera at `at` looking along +Z with a navy background.
    Camera* MakeCamera(Vec3 at = {0, 0, -10}, bool orthographic = false, const char* name = "Camera")
    {
        SceneObject* o = SceneObject::Create(name);
        o->SetPosition(at);
        auto* c = o->AddComponent<Camera>();
        c->orthographic = orthographic;
        // Has no effect until `orthographic` is set.
        c->orthographicSize = 3.0f;
        c->backgroundColor = kNavy;
        return c;
    }
    MeshRenderer* MakeMesh(const char* name, const char* builtin, Material* material, Vec3 at, Vec3 scale = Vec3(1.0f))
    {
        SceneObject* o = SceneObject::Create(name);
        o->SetPosition(at);
        o->SetLocalScale(scale);
        auto* r = o->AddComponent<MeshRenderer>();
        // The built-in mesh is shared between tests. A test that needs other vertices assigns a
        // mesh of its own afterwards.
        r->mesh = const_cast<Mesh*>(BuiltinMesh(builtin));
        r->material = material;
        return r;
    }
    static std::unique_ptr<Material> Unlit(Vec4 color, Texture* texture = nullptr)
    {
        // The renderer keeps a plain pointer, so the caller must hold the result for as long as
        // frames are drawn with it.
        auto m = std::make_unique<Material>();
        m->shader = "Unlit";
        m->color = color;
        m->mainTexture = texture;
        return m;
    }
    static Canvas& MakeCanvas(int sortingOrder = 0, const char* name = "Canvas")
    {
        auto* canvas = SceneObject::Create(name)->AddComponent<Canvas>();
        canvas->sortingOrder = sortingOrder;
        return *canvas;
    }
    /// A centre-anchored element `size` canvas units big at `at` from its parent's centre.
    static SceneObject& MakeElement(const char* name, SceneObject& parent, Vec2 at, Vec2 size)
    {
        SceneObject* o = SceneObject::Create(name, &parent);
        auto* rect = o->AddComponent<UIRect>();
        // With the canvas at its default scale, one unit is one pixel. An element at (-120, -80)
        // of size 40 × 40 is centred on pixel (40, 40) and covers 20 to 60 both ways.
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(at);
        return *o;
    }
    static UIImage& MakeImage(const char* name, SceneObject& parent, Vec2 at, Vec2 size, Vec4 color)
    {
        auto* image = MakeElement(name, parent, at, size).AddComponent<UIImage>();
        image->color = color;
        return *image;
    }
    /// The screen pixel a world point projects to through `camera`.
    static Vec2 PixelOf(const Camera& camera, Vec3 world)
    {
        Vec3 p = camera.WorldToScreenPoint(world);
        // Pixel n spans n to n + 1, so rounding down gives the pixel that holds the point.
        return {std::floor(p.x), std::floor(p.y)};
    }
    static Vec4 At(const FrameImage& f, Vec2 pixel)
    {
        return f.Pixel(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
    }

    static inline std::unique_ptr<OffscreenCapture> s_capture;
    static inline std::string s_error;
    // Built before the constructor's body runs and torn down with the fixture, after the test's
    // own locals.
    World world;
};

} // namespace

TEST_F(RenderTest, ACubeShowsAtItsProjectedPointUntilItsObjectIsDeactivated)
{
    Camera* camera = MakeCamera();
    Material red;
    red.color = kRed;
    MeshRenderer* cube = MakeMesh("Cube", "Cube", &red, {2, 1, 0});
    // Turned so that several faces show; the centre still projects to the same point.
    cube->Owner().SetLocalEulerAngles({20, 30, 0});
    Vec2 at = PixelOf(*camera, {2, 1, 0});

    FrameImage shown = Frame();
    ASSERT_EQ(shown.width, kWidth);
    ASSERT_EQ(shown.height, kHeight);
    Vec4 c = At(shown, at);
    // A range and not an exact value, because the shade depends on how the visible face meets the
    // light.
    EXPECT_TRUE(c.x > 0.3f && c.y < 0.05f && c.z < 0.05f) << "lit red expected at the cube's point, got " << Show(c);
    EXPECT_TRUE(Near(shown.Pixel(5, 5), kNavy)) << "the main camera's background elsewhere";
    // Would catch a picture that is flipped left to right.
    EXPECT_TRUE(Near(At(shown, PixelOf(*camera, {-2, 1, 0})), kNavy)) << "nothing at the mirrored point";

    cube->Owner().SetActive(false);
    FrameImage gone = Frame();
    EXPECT_TRUE(Near(At(gone, at), kNavy)) << Show(At(gone, at));
}

TEST_F(RenderTest, LitMaterialsTakeTheLightAndTheAmbientInLinearLight)
{
    // The built-in light: ambient 0.1 and colour 0.9, linear. The quad faces the camera (-Z), so
    // the default direction meets it at a cosine of 0.6 / |(0.3, -1, 0.6)| = 0.498.
    struct Case {
        const char* name;
        const char* shader;
        float base;
        Vec3 direction;
        // The colour on the screen, so linear results are encoded. The first case gives 0.1 + 0.9
        // × 0.498 = 0.548 linear, about 0.77 in sRGB; the ambient alone, 0.1, gives about 0.35.
        float expected;
        bool turned = false;
    } cases[] = {
        {"the default light from above the viewer's side",
         "Standard",
         1.0f,
         {0.3f, -1.0f, 0.6f},
         LinearToSrgb(0.1f + 0.9f * 0.498f)},
        {"a light straight onto the face shows the colour as it is", "Standard", 0.5f, {0, 0, 1}, 0.5f},
        {"a light from behind leaves the ambient", "Standard", 1.0f, {0, 0, -1}, LinearToSrgb(0.1f)},
        {"the ambient of a grey, decoded from sRGB first",
         "Standard",
         0.5f,
         {0, 0, -1},
         LinearToSrgb(0.1f * SrgbToLinear(0.5f))},
        {"an unlit material ignores it", "Unlit", 0.5f, {0, 0, -1}, 0.5f},
        {"the back of a two-sided quad turned away is lit as facing the camera",
         "Standard",
         1.0f,
         {0, 0, 1},
         1.0f,
         true},
        {"and gets only the ambient from a light behind it", "Standard", 1.0f, {0, 0, -1}, LinearToSrgb(0.1f), true},
    };
    Camera* camera = MakeCamera();
    Material surface;
    // Needed for the turned cases: the back of a one-sided quad would be culled.
    surface.twoSided = true;
    MeshRenderer* quad = MakeMesh("Quad", "Quad", &surface, {0, 0, 0}, Vec3(3.0f));
    // The renderer outlives this test, so its light is put back at the end. The loop uses no fatal
    // assertion, which would skip that step.
    const LightSettings before = s_capture->Renderer().Light();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface.shader = c.shader;
        surface.color = Vec4(Vec3(c.base), 1.0f);
        quad->Owner().SetLocalEulerAngles({0, c.turned ? 180.0f : 0.0f, 0});
        LightSettings light;
        light.direction = c.direction;
        s_capture->Renderer().SetLight(light);
        Vec4 centre = At(Frame(), PixelOf(*camera, {0, 0, 0}));
        EXPECT_TRUE(Near(centre, Vec4(Vec3(c.expected), 1.0f), 0.01f)) << Show(centre) << " for " << c.expected;
    }
    s_capture->Renderer().SetLight(before);
}

TEST_F(RenderTest, ASceneLightStandsInForTheRenderersLight)
{
    Camera* camera = MakeCamera();
    Material white;
    MakeMesh("Quad", "Quad", &white, {0, 0, 0}, Vec3(3.0f));
    auto* light = SceneObject::Create("Light")->AddComponent<SceneLight>();
    // The quad faces the camera (-Z): a light travelling towards +Z lights it fully.
    light->direction = {0, 0, 1};
    light->color = {0.5f, 0.25f, 0.0f};
    light->ambient = {0.1f, 0.1f, 0.1f};
    Vec4 lit = At(Frame(), PixelOf(*camera, {0, 0, 0}));
    // Ambient plus colour for each channel, 0.1 + 0.5, 0.1 + 0.25 and 0.1 + 0, summed in linear
    // light and then encoded.
    EXPECT_TRUE(Near(lit, LinearToSrgb(Vec4(0.6f, 0.35f, 0.1f, 1.0f)), 0.01f)) << Show(lit);
    light->direction = {0, 0, -1};
    Vec4 back = At(Frame(), PixelOf(*camera, {0, 0, 0}));
    EXPECT_TRUE(Near(back, Vec4(Vec3(LinearToSrgb(0.1f)), 1.0f), 0.01f))
        << "from behind, the ambient only: " << Show(back);
    // A disabled light must count as none. The expected value is that of the renderer's default
    // light, so it relies on other tests having restored it.
    light->SetEnabled(false);
    Vec4 builtin = At(Frame(), PixelOf(*camera, {0, 0, 0}));
    EXPECT_TRUE(Near(builtin, Vec4(Vec3(LinearToSrgb(0.1f + 0.9f * 0.498f)), 1.0f), 0.01f))
        << "the renderer's own: " << Show(builtin);
}

TEST_F(RenderTest, ASceneLightCastsSoftEdgedShadowsUnlessTheyAreOffOrTheQualityIsLow)
{
    // A white cube in front of a white wall, the light travelling away from the camera and to
    // the right: the cube's shadow falls on the wall over x 0.75..2.25, y -0.5..0.5.
    Camera* camera = MakeCamera();
    Material white;
    MakeMesh("Wall", "Quad", &white, {0, 0, 3}, Vec3(8.0f));
    MakeMesh("Cube", "Cube", &white, {0, 0, 0});
    auto* light = SceneObject::Create("Light")->AddComponent<SceneLight>();
    // For each unit towards the wall the light moves half a unit right. The cube's front face at z
    // = -0.5 is 3.5 from the wall and lands on x 1.25 to 2.25; its back face at z = 0.5 is 2.5
    // away and lands on 0.75 to 1.75.
    light->direction = {0.5f, 0, 1};
    light->color = {0.9f, 0.9f, 0.9f};
    light->ambient = {0.1f, 0.1f, 0.1f};
    // The direction has length √1.25, so the wall meets the light at a cosine of 1 / √1.25 =
    // 0.894.
    const float lit = LinearToSrgb(0.1f + 0.9f / std::sqrt(1.25f));
    const float dark = LinearToSrgb(0.1f);
    // Mirrored points on the wall: one in the middle of the shadow, the other far from it.
    const Vec3 inShadow{1.5f, 0, 3}, inLight{-1.5f, 0, 3};
    GlRenderer& renderer = s_capture->Renderer();
    ASSERT_EQ(renderer.Quality(), RenderQuality::High) << "the default";

    struct Case {
        const char* name;
        bool shadows;
        RenderQuality quality;
        float shadowed;
    } cases[] = {
        {"shadows on", true, RenderQuality::High, dark},
        {"the light's shadows off", false, RenderQuality::High, lit},
        {"low quality", true, RenderQuality::Low, lit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        light->shadows = c.shadows;
        renderer.SetQuality(c.quality);
        FrameImage f = Frame();
        EXPECT_TRUE(Near(At(f, PixelOf(*camera, inShadow)), Vec4(Vec3(c.shadowed), 1), 0.02f))
            << Show(At(f, PixelOf(*camera, inShadow))) << " for " << c.shadowed;
        EXPECT_TRUE(Near(At(f, PixelOf(*camera, inLight)), Vec4(Vec3(lit), 1), 0.02f));
        // The wall is an opaque mesh and counts as a caster along with the cube; without shadows
        // the pass must not run at all.
        EXPECT_EQ(Stats().shadowCasters, c.shadowed == dark ? 2 : 0);
    }
    // Restores the shared renderer, and the close-up below needs shadows again after the
    // low-quality case.
    renderer.SetQuality(RenderQuality::High);
    light->shadows = true;

    // Close up on the shadow's right edge, the light fades in over several texels of the map
    // rather than in one step.
    camera->orthographic = true;
    // The view is 0.1 units high over 240 pixels, so 2400 pixels a unit, and 0.133 units wide.
    // Centred on 2.25, it runs from about 2.18 in the shadow to 2.32 in the light.
    camera->orthographicSize = 0.05f;
    camera->Owner().SetPosition({2.25f, 0, -10});
    FrameImage edge = Frame();
    const int row = kHeight / 2;
    EXPECT_TRUE(Near(edge.Pixel(0, row), Vec4(Vec3(dark), 1), 0.03f)) << Show(edge.Pixel(0, row));
    EXPECT_TRUE(Near(edge.Pixel(kWidth - 1, row), Vec4(Vec3(lit), 1), 0.03f)) << Show(edge.Pixel(kWidth - 1, row));
    int between = 0;
    for (int x = 0; x < kWidth; ++x) {
        const float v = edge.Pixel(x, row).x;
        // Clearly neither dark nor lit, with the same margin as the checks at the two ends.
        if (v > dark + 0.03f && v < lit - 0.03f) ++between;
        if (x > 0) {
            // The 0.02 allows for small unevenness in the filtered edge.
            EXPECT_GE(v, edge.Pixel(x - 1, row).x - 0.02f) << "brightening to the right, at " << x;
        }
    }
    // At this zoom 30 pixels are 0.0125 units; a hard edge would leave next to none.
    EXPECT_GE(between, 30) << "pixels in the half shadow";
}

TEST_F(RenderTest, EqualMeshesDrawAsOneInstancedCallEachWithItsOwnPlaceAndColour)
{
    Camera* camera = MakeCamera();
    auto red = Unlit(kRed);
    auto green = Unlit(kGreen);
    const Vec3 places[] = {{-3, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        // Red and green alternate, so neighbours differ in material but not in mesh or texture.
        MeshRenderer* cube = MakeMesh("Cube", "Cube", i % 2 ? green.get() : red.get(), places[i]);
        if (i == 3) {
            // The block goes out of scope before the frame is drawn, so the renderer has to keep a
            // copy. "_BaseColor" sets the colour here just as "_Color" does in other tests.
            MaterialPropertyBlock block;
            block.SetColor("_BaseColor", kBlue);
            cube->SetPropertyBlock(block);
        }
    }
    // The camera stands at z = -10 and looks along +Z.
    MakeMesh("Behind", "Cube", red.get(), {0, 0, -20});
    FrameImage f = Frame();
    const Vec4 expected[] = {kRed, kGreen, kRed, kBlue};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(At(f, PixelOf(*camera, places[i])), expected[i]))
            << i << ": " << Show(At(f, PixelOf(*camera, places[i])));
    EXPECT_EQ(Stats().drawn, 4);
    EXPECT_EQ(Stats().culled, 1) << "the cube behind the camera";
    EXPECT_EQ(Stats().drawCalls, 1) << "one mesh, untextured: one instanced draw whatever the colours";
    // Two triangles for each of a cube's six faces; the culled cube adds none.
    EXPECT_EQ(Stats().triangles, 4 * 12);
}

TEST_F(RenderTest, GltfColoursAreLinearAndTheContentsOwnColoursAndPicturesShowAsWritten)
{
    // An unlit glTF material of base colour factor 0.2176 (linear) is sRGB 128 on the screen;
    // the same number in one of the content's own materials is an sRGB colour, 0.2176 × 255.
    spytest::GltfBuilder gltf;
    gltf.doc["materials"] =
        nlohmann::json::array({{{"pbrMetallicRoughness", {{"baseColorFactor", {0.2176, 0.2176, 0.2176, 1.0}}}},
                                {"extensions", {{"KHR_materials_unlit", nlohmann::json::object()}}}}});
    // Gives the file a mesh that uses the material; the test itself draws the material on the
    // built-in quad.
    gltf.Node({{"mesh", gltf.Mesh("Quad", nlohmann::json::array({gltf.Quad(0)}))}}, true);
    const std::string text = gltf.Text();
    auto file = LoadGltfBlueprintFromMemory(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                                            "models/grey.gltf");
    ASSERT_TRUE(file) << file.Message();
    ASSERT_EQ(file.Value()->materials.size(), 1u);

    Camera* camera = MakeCamera({0, 0, -10}, true);
    auto own = Unlit(Vec4(0.2176f, 0.2176f, 0.2176f, 1.0f));
    Texture grey(2, 2, Texels(2, 2, [](int, int) { return Vec4(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1); }));
    auto textured = Unlit(Vec4(1.0f), &grey);
    // The material belongs to the loaded file, which therefore has to live until the frame is
    // drawn.
    MakeMesh("glTF", "Quad", file.Value()->materials[0].get(), {-2, 1, 0});
    MakeMesh("Own", "Quad", own.get(), {0, 1, 0});
    MakeMesh("Textured", "Quad", textured.get(), {2, 1, 0});
    Sprite sprite;
    sprite.texture = &grey;
    // Two texels at 2 a unit: the sprite is 1 unit across at the origin, below the row of quads at
    // y = 1.
    sprite.pixelsPerUnit = 2;
    SceneObject::Create("Sprite")->AddComponent<SpriteRenderer>()->sprite = &sprite;
    Canvas& canvas = MakeCanvas();
    // Centred 90 pixels under the middle of the screen, at (160, 30), the pixel read below.
    MakeImage("Image", canvas.Owner(), {0, -90}, {40, 40}, Vec4(0.2176f, 0.2176f, 0.2176f, 1.0f));

    FrameImage f = Frame();
    struct Case {
        const char* name;
        Vec2 pixel;
        int expected;
    } cases[] = {
        {"a glTF colour factor, linear", PixelOf(*camera, {-2, 1, 0}), 128},
        {"a colour of the content's own material, sRGB", PixelOf(*camera, {0, 1, 0}), 55},
        {"a texture on a mesh, decoded and encoded again", PixelOf(*camera, {2, 1, 0}), 128},
        {"a sprite's texels as they are", PixelOf(*camera, {0, 0, 0}), 128},
        {"a UI colour as it is", Vec2(160, 30), 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes are read directly and compared exactly, since Near() would let an error of
        // several steps pass. 0.2176 × 255 is 55.5, just under the half, and shows as 55.
        const auto i = (static_cast<std::size_t>(c.pixel.y) * kWidth + static_cast<std::size_t>(c.pixel.x)) * 4;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(int{f.rgba[i + static_cast<std::size_t>(k)]}, c.expected);
    }
}

TEST_F(RenderTest, VertexColoursTintTheMeshAndACutOffLeavesOutWhatIsBelowIt)
{
    Camera* camera = MakeCamera();
    Mesh quad;
    // The built-in quad is shared and has to stay uncoloured, so its arrays are copied into a mesh
    // of the test's own.
    quad.positions = BuiltinMesh("Quad")->positions;
    quad.normals = BuiltinMesh("Quad")->normals;
    quad.indices = BuiltinMesh("Quad")->indices;
    // Culling goes by the mesh's bounds, which do not follow from filling the arrays.
    quad.RecalculateBounds();
    // Left corners red, right corners blue, alpha 0.2 on the left and 1 on the right.
    for (const Vec3& p : quad.positions) quad.colors.push_back(p.x < 0 ? Vec4(1, 0, 0, 0.2f) : Vec4(0, 0, 1, 1));
    auto material = Unlit(Vec4(1.0f));
    MeshRenderer* r = MakeMesh("Quad", "Quad", material.get(), {0, 0, 0}, Vec3(4.0f));
    r->mesh = &quad;
    FrameImage f = Frame();
    // The quad spans x -2 to 2, so -1.9 is 1/40 of the way across: almost pure red, with an alpha
    // of 0.2 + 0.8 / 40 = 0.22.
    Vec4 left = At(f, PixelOf(*camera, {-1.9f, 0, 0})), right = At(f, PixelOf(*camera, {1.9f, 0, 0}));
    // Nearly full red despite that alpha: vertex alpha alone does not make the draw blend with the
    // navy.
    EXPECT_GT(left.x, 0.8f) << Show(left);
    EXPECT_GT(right.z, 0.8f) << Show(right);
    material->SetFloat("_Cutoff", 0.6f);
    f = Frame();
    left = At(f, PixelOf(*camera, {-1.9f, 0, 0}));
    right = At(f, PixelOf(*camera, {1.9f, 0, 0}));
    EXPECT_TRUE(Near(left, kNavy)) << "alpha 0.2 is below the cut-off: " << Show(left);
    EXPECT_GT(right.z, 0.8f) << Show(right);
}

TEST_F(RenderTest, TexturesAndMeshesGoToTheGpuOncePerVersion)
{
    MakeCamera();
    Texture halves(16, 8, Halves());
    // A mesh of the test's own: a built-in one may already have been uploaded by an earlier test
    // in the same context.
    Mesh tri;
    tri.positions = {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}};
    tri.indices = {0, 1, 2};
    tri.RecalculateBounds();
    auto m = Unlit(Vec4(1.0f), &halves);
    MeshRenderer* a = MakeMesh("A", "Quad", m.get(), {-1, 0, 0});
    a->mesh = &tri;
    MakeMesh("B", "Quad", m.get(), {1, 0, 0})->mesh = &tri;
    // The steps build on each other, so their order matters; the figures are the uploads of that
    // one frame.
    struct Step {
        const char* name;
        std::function<void()> change;
        int textures, meshes;
    } steps[] = {
        {"first frame: one upload each, shared by both renderers", [] {}, 1, 1},
        {"nothing changed", [] {}, 0, 0},
        {"new pixels", [&] { halves.SetPixels(16, 8, Halves()); }, 1, 0},
        {"a changed mesh", [&] { tri.MarkChanged(); }, 0, 1},
        {"a material edit uploads nothing", [&] { m->color = kRed; }, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        Frame();
        EXPECT_EQ(Stats().textureUploads, s.textures);
        EXPECT_EQ(Stats().meshUploads, s.meshes);
        EXPECT_EQ(Stats().drawn, 2);
        // The draw call stays single through the uploads too.
        EXPECT_EQ(Stats().drawCalls, 1) << "one mesh and one material: both renderers in one instanced draw";
    }
}

TEST_F(RenderTest, MeshesShowTheirFrontFacesOnlyUnlessTheirMaterialIsTwoSided)
{
    struct Case {
        const char* name;
        Vec3 euler;
        // A negative x scale reverses the winding of the triangles on the screen. The mirrored
        // cases check that this is made up for, so facing depends on the way the quad is turned
        // and not on its scale.
        Vec3 scale;
        bool twoSided;
        bool shown;
    } cases[] = {
        {"a quad facing the camera", {0, 0, 0}, {3, 3, 3}, false, true},
        {"a quad turned away", {0, 180, 0}, {3, 3, 3}, false, false},
        {"a mirrored quad facing the camera", {0, 0, 0}, {-3, 3, 3}, false, true},
        {"a mirrored quad turned away", {0, 180, 0}, {-3, 3, 3}, false, false},
        {"a two-sided quad turned away", {0, 180, 0}, {3, 3, 3}, true, true},
        {"a two-sided mirrored quad turned away", {0, 180, 0}, {-3, 3, 3}, true, true},
    };
    Camera* camera = MakeCamera();
    auto green = Unlit(kGreen);
    auto twoSided = Unlit(kGreen);
    // A second material of the same colour, so only the flag differs between the two.
    twoSided->twoSided = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRenderer* quad = MakeMesh(c.name, "Quad", c.twoSided ? twoSided.get() : green.get(), {0, 0, 0}, c.scale);
        quad->Owner().SetLocalEulerAngles(c.euler);
        Vec4 centre = At(Frame(), PixelOf(*camera, {0, 0, 0}));
        EXPECT_TRUE(Near(centre, c.shown ? kGreen : kNavy)) << Show(centre);
        // The quads share one place, so the last one is hidden before the next is made.
        quad->Owner().SetActive(false);
    }
    // After a two-sided draw, one-sided ones cull their back faces again.
    MeshRenderer* open = MakeMesh("open", "Quad", twoSided.get(), {-1.5f, 0, 0}, Vec3(1.0f));
    MeshRenderer* shut = MakeMesh("shut", "Quad", green.get(), {1.5f, 0, 0}, Vec3(1.0f));
    open->Owner().SetLocalEulerAngles({0, 180, 0});
    shut->Owner().SetLocalEulerAngles({0, 180, 0});
    FrameImage f = Frame();
    EXPECT_TRUE(Near(At(f, PixelOf(*camera, {-1.5f, 0, 0})), kGreen));
    EXPECT_TRUE(Near(At(f, PixelOf(*camera, {1.5f, 0, 0})), kNavy));
}

TEST_F(RenderTest, ATextLabelDrawsInsideItsRectangleOnly)
{
    // Latin and Cyrillic, and two Cyrillic words of equal length that must not look alike
    // (a font without the letters would draw the same boxes for both).
    const char* texts[] = {"Spyglass 42", "Найди ключ", "Дом", "Сад"};
    // No camera is made, so the ground is black and a lit pixel can come only from the text.
    Canvas& canvas = MakeCanvas();
    SceneObject& box = MakeElement("Label", canvas.Owner(), {0, 0}, {200, 40});
    auto* label = box.AddComponent<TextLabel>();
    label->fontSize = 20;
    std::vector<std::vector<std::uint8_t>> frames;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        label->SetText(text);
        FrameImage f = Frame();
        // The rectangle covers x 60..260, y 100..140; a pixel of slack for antialiasing.
        Coverage c = Cover(f, 59, 99, 260, 140);
        // A failed or blank rendering would pass the check for pixels outside, so some must also
        // lie inside.
        EXPECT_GT(c.inside, 40) << "the text draws";
        EXPECT_EQ(c.outside, 0) << "nothing outside the rectangle";
        frames.push_back(f.rgba);
    }
    // Entries 2 and 3 are the two Cyrillic words of three letters.
    EXPECT_NE(frames[2], frames[3]) << "different letters draw differently";
}

TEST_F(RenderTest, TextSitsInItsRectangleAsItsAlignmentSays)
{
    Canvas& canvas = MakeCanvas();
    SceneObject& box = MakeElement("Label", canvas.Owner(), {0, 0}, {240, 120});
    auto* label = box.AddComponent<TextLabel>();
    label->fontSize = 20;
    label->color = kGreen;
    label->SetText("Ab");
    // The rectangle spans x 40..280 and y 60..180 in screen pixels.
    const float left = 40, right = 280, bottom = 60, top = 180;
    // The alignments are numbered row by row from the top and left to right within a row: 5 is row
    // 5 / 3 = 1 and column 5 % 3 = 2, the middle right.
    for (int a = 0; a < 9; ++a) {
        label->alignment = static_cast<TextAlignment>(a);
        SCOPED_TRACE(a);
        FrameImage f = Frame();
        // The rectangle takes in the whole frame, so this is used for the box around the lit
        // pixels.
        Coverage c = Cover(f, 0, 0, kWidth, kHeight);
        // Fatal, because the box is meaningless when nothing was drawn.
        ASSERT_GT(c.inside, 20);
        int untinted = 0;
        for (int y = c.minY; y <= c.maxY; ++y)
            for (int x = c.minX; x <= c.maxX; ++x) untinted += f.Pixel(x, y).x > 0.02f || f.Pixel(x, y).z > 0.02f;
        EXPECT_EQ(untinted, 0) << "the label's colour tints every glyph pixel";
        const float cx = (c.minX + c.maxX) * 0.5f, cy = (c.minY + c.maxY) * 0.5f;
        const int column = a % 3, row = a / 3;
        if (column == 0) {
            EXPECT_LT(c.minX - left, 6);
        }
        // The slack differs by direction: glyphs sit close to the sides, while a line of text has
        // room above and below its letters.
        if (column == 1) {
            EXPECT_NEAR(cx, (left + right) * 0.5f, 3.0f);
        }
        if (column == 2) {
            EXPECT_LT(right - c.maxX, 6);
        }
        if (row == 0) {
            EXPECT_LT(top - c.maxY, 10);
        }
        if (row == 1) {
            EXPECT_NEAR(cy, (bottom + top) * 0.5f, 6.0f);
        }
        if (row == 2) {
            EXPECT_LT(c.minY - bottom, 10);
        }
    }
}

TEST_F(RenderTest, AnUnchangedLabelIsNotRasterisedAgain)
{
    Canvas& canvas = MakeCanvas();
    auto* label = MakeElement("Label", canvas.Owner(), {0, 0}, {200, 40}).AddComponent<TextLabel>();
    label->SetText("Clicks: 10");
    // Each step starts from the state the last one left, and `renders` counts the rasterised texts
    // of that step's frame alone.
    struct Step {
        const char* name;
        std::function<void()> change;
        int renders;
    } steps[] = {
        {"first frame", [] {}, 1},
        {"nothing changed", [] {}, 0},
        {"a new colour is only a tint", [&] { label->color = kRed; }, 0},
        {"new text", [&] { label->SetText("Clicks: 9"); }, 1},
        {"the same text set again", [&] { label->SetText("Clicks: 9"); }, 0},
        {"a new font size", [&] { label->fontSize = 30; }, 1},
        {"text written directly", [&] { label->text = "Clicks: 8"; }, 1},
        {"a narrower rectangle wraps differently",
         [&] {
             label->GetComponent<UIRect>()->SetSizeDelta({120, 40});
         },
         1},
        {"a new scale factor", [&] { canvas.SetScaleFactor(2.0f); }, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        Frame();
        EXPECT_EQ(Stats().textRenders, s.renders);
    }
}

TEST_F(RenderTest, FadeGroupsScaleTheAlphaOfTheirSubtree)
{
    struct Case {
        const char* name;
        float alpha;
        bool childIgnoresParents;
        // Colours at a point of the panel and at one of the child. At half alpha the panel is 0.5
        // red over black; the child's green at 0.5 over that leaves 0.25 red and 0.5 green.
        Vec4 panel, child;
    } cases[] = {
        {"opaque", 1.0f, false, kRed, kGreen},
        {"half", 0.5f, false, {0.5f, 0, 0, 1}, {0.25f, 0.5f, 0, 1}},
        {"invisible", 0.0f, false, kBlack, kBlack},
        {"invisible, with a child group that ignores it", 0.0f, true, kBlack, kGreen},
    };
    Canvas& canvas = MakeCanvas();
    UIImage& panel = MakeImage("Panel", canvas.Owner(), {0, 0}, {200, 200}, kRed);
    auto* group = panel.Owner().AddComponent<FadeGroup>();
    UIImage& child = MakeImage("Child", panel.Owner(), {50, 0}, {40, 40}, kGreen);
    // Placed clear of both sampled points; it matters only for the count of lit pixels when the
    // group is invisible.
    auto* label = MakeElement("Label", panel.Owner(), {-50, 50}, {80, 30}).AddComponent<TextLabel>();
    label->SetText("Hidden");
    auto* childGroup = child.Owner().AddComponent<FadeGroup>();
    childGroup->ignoreParentGroups = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        group->alpha = c.alpha;
        // Disabled, the child's group has no say and the child fades with the panel; enabled, it
        // cuts the child off from the panel's alpha.
        childGroup->SetEnabled(c.childIgnoresParents);
        FrameImage f = Frame();
        EXPECT_TRUE(Near(f.Pixel(130, 120), c.panel, 0.02f)) << Show(f.Pixel(130, 120));
        EXPECT_TRUE(Near(f.Pixel(210, 120), c.child, 0.02f)) << Show(f.Pixel(210, 120));
        if (c.alpha == 0.0f) {
            Coverage all = Cover(f, 0, 0, kWidth, kHeight);
            // 1600 pixels are exactly the child's square, so neither the panel nor the label left
            // a trace.
            EXPECT_EQ(all.inside, c.childIgnoresParents ? 40 * 40 : 0) << "nothing else of the group draws";
        }
    }
}

TEST_F(RenderTest, UIDrawsInHierarchyOrderAndCanvasesBySortingOrder)
{
    // Made first but ordered last, so creation order cannot give the expected result.
    Canvas& top = MakeCanvas(1, "Top");
    Canvas& bottom = MakeCanvas(0, "Bottom");
    MakeImage("Over everything", top.Owner(), {-120, -80}, {40, 40}, kBlue);
    // Parent, child and sibling overlap in steps: they cover x 110..210, 160..200 and 180..220.
    // The pixels at 130, 170 and 190 are then under one, two and three of them.
    UIImage& parent = MakeImage("Parent", bottom.Owner(), {0, 0}, {100, 100}, kRed);
    MakeImage("Child", parent.Owner(), {20, 0}, {40, 40}, kGreen);
    MakeImage("Later sibling", bottom.Owner(), {40, 0}, {40, 100}, Vec4(1, 1, 0, 1));
    MakeImage("Under the top canvas", bottom.Owner(), {-120, -80}, {40, 40}, kRed);
    FrameImage f = Frame();
    // Screen centre is (160, 120).
    EXPECT_TRUE(Near(f.Pixel(130, 120), kRed)) << "the parent where nothing covers it";
    EXPECT_TRUE(Near(f.Pixel(170, 120), kGreen)) << "a child over its parent";
    EXPECT_TRUE(Near(f.Pixel(190, 120), Vec4(1, 1, 0, 1))) << "a later sibling over an earlier one's child";
    EXPECT_TRUE(Near(f.Pixel(40, 40), kBlue)) << "a canvas of higher sortingOrder on top, though made first";
}

TEST_F(RenderTest, AClipShowsWhatIsBelowItOnlyInsideItsRectangleAndClipsNest)
{
    Canvas& canvas = MakeCanvas();
    // A 100 × 100 viewport at the centre (110..210, 70..170) over a 300 × 40 row across it.
    UIImage& viewport = MakeImage("Viewport", canvas.Owner(), {0, 0}, {100, 100}, kBlue);
    viewport.Owner().AddComponent<UIClip>();
    UIImage& row = MakeImage("Row", viewport.Owner(), {0, 0}, {300, 40}, kRed);
    // An inner clip that overhangs the viewport's right edge: only the overlap shows its child.
    SceneObject& inner = MakeElement("Inner", row.Owner(), {60, 0}, {60, 40});
    inner.AddComponent<UIClip>();
    // Reaches from x 120 to 320 by itself. The inner clip cuts it to 190..250 and the viewport to
    // 210, so green is left at 190..210 only.
    MakeImage("Tip", inner, {0, 0}, {200, 20}, kGreen);
    FrameImage f = Frame();
    EXPECT_TRUE(Near(f.Pixel(150, 120), kRed)) << Show(f.Pixel(150, 120));
    EXPECT_TRUE(Near(f.Pixel(60, 120), kBlack)) << "the row beyond the viewport is cut" << Show(f.Pixel(60, 120));
    EXPECT_TRUE(Near(f.Pixel(260, 120), kBlack)) << Show(f.Pixel(260, 120));
    EXPECT_TRUE(Near(f.Pixel(200, 120), kGreen)) << "inside both clips" << Show(f.Pixel(200, 120));
    // The tip would cover this pixel if the inner clip did not cut it.
    EXPECT_TRUE(Near(f.Pixel(185, 120), kRed)) << "left of the inner clip" << Show(f.Pixel(185, 120));
    EXPECT_TRUE(Near(f.Pixel(215, 120), kBlack)) << "inside the inner clip, outside the viewport";
    // Above the row, which spans y 100 to 140, so the viewport's own image shows.
    EXPECT_TRUE(Near(f.Pixel(150, 160), kBlue)) << "the clipping element itself draws as ever";
    // Both are turned off, though the pixel read next needs just the outer one: the tip starts at
    // x = 120.
    viewport.Owner().GetComponent<UIClip>()->SetEnabled(false);
    inner.GetComponent<UIClip>()->SetEnabled(false);
    f = Frame();
    EXPECT_TRUE(Near(f.Pixel(60, 120), kRed)) << "without the clips the row shows whole";
}

TEST_F(RenderTest, TheTextureOffsetAndScaleMoveTheImage)
{
    struct Case {
        const char* name;
        Vec2 offset, scale;
        // Colours at u = 0.2 and u = 0.7 of the quad. With an offset of 0.5 these become 0.7 and
        // 1.2, which wraps to 0.2; at scale 2 they become 0.4 and 1.4, both in the red half.
        Vec4 left, right;
    } cases[] = {
        {"as painted", {0, 0}, {1, 1}, kRed, kGreen},
        {"offset by half swaps the halves", {0.5f, 0}, {1, 1}, kGreen, kRed},
        {"offset by a whole repeats", {1.0f, 0}, {1, 1}, kRed, kGreen},
        {"scale 2 repeats it twice", {0, 0}, {2, 1}, kRed, kRed},
    };
    Camera* camera = MakeCamera();
    Texture halves(16, 8, Halves());
    auto m = Unlit(Vec4(1.0f), &halves);
    MakeMesh("Quad", "Quad", m.get(), {0, 0, 0}, Vec3(4.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m->mainTextureOffset = c.offset;
        m->mainTextureScale = c.scale;
        FrameImage f = Frame();
        // Quarter points of the 4-unit quad: left at x = -1.2, right at x = 0.8 (in from the seams).
        Vec4 left = At(f, PixelOf(*camera, {-1.2f, 0, 0})), right = At(f, PixelOf(*camera, {0.8f, 0, 0}));
        EXPECT_TRUE(Near(left, c.left)) << Show(left);
        EXPECT_TRUE(Near(right, c.right)) << Show(right);
    }
}

TEST_F(RenderTest, ALayerIndexPicksASquareOfAVerticalStrip)
{
    // Three 4 × 4 layers; rows run bottom-up, so the picture's top square (layer 0) is the last.
    Texture strip(4, 12, Texels(4, 12, [](int, int y) { return y >= 8 ? kRed : y >= 4 ? kGreen : kBlue; }));
    struct Case {
        const char* name;
        float materialLayer;
        // In both columns -1 means that the value is not set at all.
        float blockLayer;
        Vec4 expected;
    } cases[] = {
        {"layer 0 is the top square", 0, -1, kRed},
        {"layer 1", 1, -1, kGreen},
        {"layer 2", 2, -1, kBlue},
        {"beyond the last layer clamps", 7, -1, kBlue},
        {"the property block wins", 2, 0, kRed},
        {"no layer index draws the whole strip", -1, -1, kGreen},
    };
    Camera* camera = MakeCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = Unlit(Vec4(1.0f), &strip);
        if (c.materialLayer >= 0) m->SetFloat("_LayerIndex", c.materialLayer);
        MeshRenderer* quad = MakeMesh(c.name, "Quad", m.get(), {0, 0, 0}, Vec3(3.0f));
        if (c.blockLayer >= 0) {
            MaterialPropertyBlock block;
            block.SetFloat("_LayerIndex", c.blockLayer);
            quad->SetPropertyBlock(block);
        }
        // The point lies at 0.6 of the quad in both directions. Over the whole strip that is 0.6 ×
        // 12 = 7.2, a green row, so the case without a layer differs from layers 0 and 2.
        Vec4 centre = At(Frame(), PixelOf(*camera, {0.3f, 0.3f, 0}));
        EXPECT_TRUE(Near(centre, c.expected)) << Show(centre);
        // The next quad stands in the same place.
        quad->Owner().SetActive(false);
    }
}

TEST_F(RenderTest, APropertyBlockRecoloursAndRetexturesOneRenderer)
{
    Camera* camera = MakeCamera();
    Texture halves(16, 8, Halves());
    auto shared = Unlit(kBlue);
    MakeMesh("Plain", "Quad", shared.get(), {-2, 0, 0}, Vec3(2.0f));
    MeshRenderer* tinted = MakeMesh("Tinted", "Quad", shared.get(), {2, 0, 0}, Vec3(2.0f));
    MaterialPropertyBlock block;
    // The colour multiplies the texture, so the shared material's blue is replaced by white to let
    // the texels show as painted.
    block.SetColor("_Color", Vec4(1.0f));
    block.SetTexture("_MainTex", &halves);
    tinted->SetPropertyBlock(block);
    FrameImage f = Frame();
    // The other renderer uses the same material and must not see the block.
    EXPECT_TRUE(Near(At(f, PixelOf(*camera, {-2, 0, 0})), kBlue));
    EXPECT_TRUE(Near(At(f, PixelOf(*camera, {1.5f, 0, 0})), kRed)) << "the block's texture, left half";
    EXPECT_TRUE(Near(At(f, PixelOf(*camera, {2.5f, 0, 0})), kGreen)) << "the block's texture, right half";
}

TEST_F(RenderTest, BlendedDrawsMixWithWhatIsBehindThemOnly)
{
    struct Case {
        const char* name;
        float glassZ;
        Vec4 expected;
    } cases[] = {
        {"glass in front of the wall", -1.0f, {0.5f, 0, 0.5f, 1}},
        {"glass behind the wall", 1.0f, kBlue},
    };
    Camera* camera = MakeCamera();
    auto wall = Unlit(kBlue);
    auto glass = Unlit(Vec4(1, 0, 0, 0.5f));
    MakeMesh("Wall", "Quad", wall.get(), {0, 0, 0}, Vec3(3.0f));
    MeshRenderer* pane = MakeMesh("Glass", "Quad", glass.get(), {0, 0, 0}, Vec3(2.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane->Owner().SetPosition({0, 0, c.glassZ});
        Vec4 centre = At(Frame(), PixelOf(*camera, {0, 0, 0}));
        EXPECT_TRUE(Near(centre, c.expected, 0.03f)) << Show(centre);
    }
}

TEST_F(RenderTest, ASpriteLandsWhereItsPositionProjectsThroughAnOrthographicCamera)
{
    struct Case {
        const char* name;
        Vec2 pivot;
        bool flipX;
        // Offsets in pixels from the projected point, and the colour expected there.
        Vec2 a;
        // The sprite is 80 × 40 pixels. With the pivot in the middle, 20 pixels to either side
        // fall in the middle of a half; with the pivot in a corner the whole sprite lies on one
        // side of the point, and the other side shows the background.
        Vec4 atA;
        Vec2 b;
        Vec4 atB;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, false, {-20, 0}, kRed, {20, 0}, kGreen},
        {"flipped in x", {0.5f, 0.5f}, true, {-20, 0}, kGreen, {20, 0}, kRed},
        {"pivot at the bottom-left", {0, 0}, false, {20, 10}, kRed, {-10, 10}, kNavy},
        {"pivot at the top-right", {1, 1}, false, {-20, -10}, kGreen, {10, -10}, kNavy},
    };
    // Orthographic size 3 on 240 pixels: 40 pixels per unit.
    Camera* camera = MakeCamera({0, 0, -10}, true);
    Texture halves(16, 8, Halves());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite sprite;
        sprite.texture = &halves;
        sprite.pivot = c.pivot;
        sprite.pixelsPerUnit = 8.0f; // 2 × 1 units
        SceneObject* o = SceneObject::Create(c.name);
        o->SetPosition({2, 1, 0});
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = &sprite;
        r->flipX = c.flipX;
        Vec2 at = PixelOf(*camera, {2, 1, 0});
        // Two units right and one up from the centre: 160 + 80 and 120 + 40.
        EXPECT_EQ(at, Vec2(240, 160));
        FrameImage f = Frame();
        EXPECT_TRUE(Near(At(f, at + c.a), c.atA)) << Show(At(f, at + c.a));
        EXPECT_TRUE(Near(At(f, at + c.b), c.atB)) << Show(At(f, at + c.b));
        // With the pivot at the bottom the sprite reaches 40 pixels up, so 45 is clear in every
        // case.
        EXPECT_TRUE(Near(At(f, at + Vec2(0, 45)), kNavy)) << "nothing above the sprite";
        // The sprite is a local of this turn and the renderer points at it, so the object is
        // switched off before the sprite goes.
        o->SetActive(false);
    }
}

TEST_F(RenderTest, CamerasDrawInDepthOrderOverTheMainCamerasBackground)
{
    Camera* first = MakeCamera({0, 0, -10}, false, "First");
    // 100 units away, so each camera sees just its own quad, both in the middle of the screen. The
    // colour there tells which camera drew last.
    Camera* second = MakeCamera({100, 0, -10}, false, "Second");
    second->isMain = false;
    second->backgroundColor = kBlack;
    auto red = Unlit(kRed);
    auto green = Unlit(kGreen);
    MakeMesh("Red", "Quad", red.get(), {0, 0, 0}, Vec3(2.0f));
    MakeMesh("Green", "Quad", green.get(), {100, 0, 0}, Vec3(2.0f));
    struct Case {
        float firstDepth, secondDepth;
        Vec4 centre;
    } cases[] = {{0, 1, kGreen}, {1, 0, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("depths {} and {}", c.firstDepth, c.secondDepth));
        first->depth = c.firstDepth;
        second->depth = c.secondDepth;
        FrameImage f = Frame();
        EXPECT_EQ(Stats().cameras, 2);
        EXPECT_TRUE(Near(f.Pixel(160, 120), c.centre)) << Show(f.Pixel(160, 120));
        // Navy in both orders: the second camera's black is never painted, even when that camera
        // draws first.
        EXPECT_TRUE(Near(f.Pixel(5, 5), kNavy)) << "the main camera's background";
    }
}

TEST_F(RenderTest, ACameraModeCanvasStandsAtItsPlaneInTheScene)
{
    Camera* camera = MakeCamera();
    Canvas& canvas = MakeCanvas();
    canvas.renderMode = CanvasRenderMode::Camera;
    canvas.worldCamera = camera;
    // Measured from the camera at z = -10, so the canvas stands at z = -5, between the cube's two
    // positions.
    canvas.planeDistance = 5.0f;
    MakeImage("Card", canvas.Owner(), {0, 0}, {100, 100}, kRed);
    auto green = Unlit(kGreen);
    MeshRenderer* block = MakeMesh("Block", "Cube", green.get(), {0, 0, 0});
    struct Case {
        const char* name;
        float z;
        Vec4 centre;
    } cases[] = {
        {"a cube behind the plane is covered", 2.0f, kRed},
        {"a cube before the plane covers it", -7.0f, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        block->Owner().SetPosition({0, 0, c.z});
        FrameImage f = Frame();
        EXPECT_TRUE(Near(f.Pixel(160, 120), c.centre)) << Show(f.Pixel(160, 120));
        // The card spans x 110 to 210, so this pixel is just left of it.
        EXPECT_TRUE(Near(f.Pixel(100, 120), kNavy)) << "outside the card and the cube";
    }
}

TEST_F(RenderTest, AReducedResolutionScalesTheSceneUpAndKeepsTheUISharp)
{
    Camera* camera = MakeCamera();
    auto red = Unlit(kRed);
    MakeMesh("Quad", "Quad", red.get(), {1, 1, 0}, Vec3(2.0f));
    Canvas& canvas = MakeCanvas();
    // x 100..199 exactly, in screen pixels.
    MakeImage("Bar", canvas.Owner(), {-10, -100}, {100, 20}, kGreen);
    // The scene is drawn at 80 × 60 and enlarged, so one of its pixels covers 4 × 4 of the output.
    RenderWorld::Current().SetResolutionScale(0.25f);
    FrameImage f = Frame();
    ASSERT_EQ(f.width, kWidth);
    ASSERT_EQ(f.height, kHeight);
    // PixelOf() still gives output pixels; the reduced size must not move the scene.
    EXPECT_TRUE(Near(At(f, PixelOf(*camera, {1, 1, 0})), kRed)) << "the scene still fills the output";
    EXPECT_TRUE(Near(f.Pixel(5, 230), kNavy));
    // Edge pixels on both sides of each end: a bar drawn at the reduced size would bleed across
    // them.
    EXPECT_TRUE(Near(f.Pixel(100, 20), kGreen) && Near(f.Pixel(199, 20), kGreen));
    EXPECT_TRUE(Near(f.Pixel(99, 20), kNavy) && Near(f.Pixel(200, 20), kNavy)) << "UI edges stay on whole pixels";
}

TEST(RenderCapture, AScenarioScreenshotIsAPngOfTheScreenTopRowFirst)
{
    Log::SetEcho(false);
    // The scene includes a glTF tile, so the loader is registered before the scenario reads the
    // content.
    RegisterGltfLoader();
    const std::filesystem::path fixture =
        std::filesystem::path(SPYGLASS_SOURCE_DIR) / "tests/backends/sdl_gl/fixtures/render";
    // A folder of this run's own: other checkouts run this test on the same machine.
    spytest::ScratchDir scratch("spyglass-render-capture");
    const std::filesystem::path out = scratch.Path() / "shots";
    sim::Options options;
    options.screenshots = out;
    options.makeCapture = &MakeOffscreenCapture;
    nlohmann::json scenario = {{"content", fixture.string()},
                               {"scene", "Boxes"},
                               {"screen", {kWidth, kHeight}},
                               {"steps", {{{"frames", 1}}, {{"screenshot", "boxes"}}}}};
    sim::Outcome outcome = sim::RunScenario(scenario, fixture, options);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.error;
    // A logged line fails the test with its own text but lets the pixel checks go on.
    for (const auto& line : outcome.report["log"]) ADD_FAILURE() << line.dump();
    ASSERT_EQ(outcome.report["screenshots"].size(), 1u);
    const std::string png = (out / "boxes.png").string();
    EXPECT_EQ(outcome.report["screenshots"][0], png);

    int w = 0, h = 0;
    auto decoded = Texture::DecodeFile(png, w, h);
    ASSERT_TRUE(decoded) << decoded.Message();
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    // Wrapped in a Texture to read single texels; the decoded pixels are moved into it.
    Texture shot(w, h, std::move(decoded).Value());
    auto pixel = [&](int x, int y) {
        Texture::Rgba t = shot.Texel(x, y);
        return Vec4(t.r, t.g, t.b, t.a);
    };
    // Decoding puts the file's first row at the top (y = h - 1), where the red band is.
    EXPECT_TRUE(Near(pixel(10, h - 1), kRed)) << Show(pixel(10, h - 1));
    EXPECT_TRUE(Near(pixel(10, 0), kNavy)) << Show(pixel(10, 0));
    EXPECT_EQ(pixel(10, 0).w, 1.0f) << "opaque";
    // The scene's content: the textured quad's halves, and layer 2 (blue) of the glTF tile.
    // The camera at z = -10 with a 60° view puts x = ±1 at 160 ± 1/tan(30°)/10 × 120 pixels.
    const int unit = static_cast<int>(std::lround(120.0 / (10.0 * std::tan(glm::radians(30.0)))));
    EXPECT_TRUE(Near(pixel(160 - unit / 2, 120), kRed)) << Show(pixel(160 - unit / 2, 120));
    EXPECT_TRUE(Near(pixel(160 + unit / 2, 120), kGreen)) << Show(pixel(160 + unit / 2, 120));
    EXPECT_TRUE(Near(pixel(160 + unit * 5 / 2, 120), kBlue)) << Show(pixel(160 + unit * 5 / 2, 120));
    Vec4 cube = pixel(160 - unit * 5 / 2, 120);
    EXPECT_TRUE(cube.x > 0.3f && cube.y < 0.05f && cube.z < 0.05f) << "the lit cube, " << Show(cube);
    // Counts yellowish pixels in the lowest 30 rows; the limits are loose so that smoothed glyph
    // edges over the navy count as well.
    int yellow = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < w; ++x) yellow += pixel(x, y).x > 0.5f && pixel(x, y).y > 0.5f && pixel(x, y).z < 0.6f;
    EXPECT_GT(yellow, 30) << "the title's text at the bottom";
}

TEST(RenderCapture, WithoutAnOpenGLDriverTheCaptureSaysSo)
{
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    // Copied at once, because setenv() may invalidate the text that getenv() returned.
    std::string saved = previous ? previous : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto made = OffscreenCapture::Create(kWidth, kHeight);
    // Restored before the result is looked at, so that neither a skip nor a failure leaves the
    // dummy driver set for later tests. A variable that was unset is removed again, not left
    // empty.
    if (previous)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    if (made) GTEST_SKIP() << "SDL video was already running with a GL-capable driver";
    EXPECT_NE(made.Message().find("OpenGL"), std::string::npos) << made.Message();
    // The message must name both what is missing and the part that needed it.
    EXPECT_NE(made.Message().find("OffscreenCapture"), std::string::npos) << made.Message();
}
