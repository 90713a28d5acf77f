/*
 * Draws one small scene twice, through a desktop OpenGL context and an OpenGL ES one, and compares
 * the two frames channel by channel. The scene is built afresh for each context, stepped once so
 * its objects are ready, then rendered offscreen. Both frames are kept until the loop ends, when
 * they are compared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/backends/sdl_gl/GlRenderer.h"
#include "engine/backends/sdl_gl/OffscreenCapture.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneLight.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"

using namespace spy;

namespace {

/// A 4 × 4 checker of two colours.
std::unique_ptr<Texture> Checker()
{
    std::vector<std::uint8_t> texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Texel (0,0) has an even sum and is 230, 120, 30; its neighbour (1,0) is 40, 120,
            // 200. With full alpha that makes 4 × 4 × 4 = 64 bytes.
            const bool dark = (x + y) % 2 != 0;
            for (std::uint8_t v : {dark ? std::uint8_t{40} : std::uint8_t{230}, std::uint8_t{120},
                                   dark ? std::uint8_t{200} : std::uint8_t{30}, std::uint8_t{255}})
                texels.push_back(v);
        }
    return std::make_unique<Texture>(4, 4, std::move(texels));
}

/// Everything the renderer's shaders do, in one small frame: lit and unlit meshes, a texture, a
/// blended pane, a sprite, a UI image and a label.
struct ShaderTour {
    ShaderTour()
    {
        Screen::Current().SetSize(160, 120);
        SceneObject* eye = SceneObject::Create("Camera");
        eye->SetPosition({0, 1, -8});
        eye->SetLocalEulerAngles({8, 0, 0});
        eye->AddComponent<Camera>()->backgroundColor = Vec4(0.2f, 0.3f, 0.5f, 1.0f);
        auto* light = SceneObject::Create("Light")->AddComponent<SceneLight>();
        light->direction = {0.4f, -1.0f, 0.5f};

        // The components are given plain pointers to the texture, materials and sprite, so these
        // are members that last as long as the scene and not locals of this constructor.
        lit.mainTexture = texture.get();
        unlit.shader = "Unlit";
        unlit.color = Vec4(0.9f, 0.4f, 0.2f, 1.0f);
        glass.shader = "Unlit";
        glass.color = Vec4(0.2f, 0.9f, 0.3f, 0.5f);
        auto mesh = [&](const char* name, const char* shape, Material& material, Vec3 at, Vec3 euler) {
            SceneObject* o = SceneObject::Create(name);
            o->SetPosition(at);
            o->SetLocalEulerAngles(euler);
            auto* r = o->AddComponent<MeshRenderer>();
            r->mesh = const_cast<Mesh*>(BuiltinMesh(shape));
            r->material = &material;
        };
        mesh("Sphere", "Sphere", lit, {-1.5f, 0.5f, 0}, {0, 30, 0});
        mesh("Cube", "Cube", unlit, {1.5f, 0.5f, 0}, {20, 40, 0});
        mesh("Floor", "Plane", lit, {0, -0.5f, 0}, {0, 0, 0});
        // Nearer to the camera at z -8 than the sphere and cube at z 0, and half transparent, so
        // its colour depends on blending with what lies behind.
        mesh("Pane", "Quad", glass, {0.5f, 0.5f, -1.5f}, {0, 0, 0});

        sprite.texture = texture.get();
        sprite.rect = Vec4(0, 0, 4, 4);
        // Four texels at four per unit make the sprite one world unit wide.
        sprite.pixelsPerUnit = 4;
        SceneObject* s = SceneObject::Create("Sprite");
        s->SetPosition({0, 2, 0});
        s->AddComponent<SpriteRenderer>()->sprite = &sprite;

        auto* canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
        SceneObject* panel = SceneObject::Create("Panel", &canvas->Owner());
        auto* rect = panel->AddComponent<UIRect>();
        rect->SetSizeDelta({70, 24});
        rect->SetAnchoredPosition({-30, -40});
        panel->AddComponent<UIImage>()->color = Vec4(0.1f, 0.1f, 0.1f, 0.7f);
        auto* label = panel->AddComponent<TextLabel>();
        label->fontSize = 14;
        label->SetText("Найди 3");
    }

    // Declared first so that it exists before the constructor's body creates objects, which name
    // no world themselves.
    World world;
    std::unique_ptr<Texture> texture = Checker();
    Material lit, unlit, glass;
    Sprite sprite;
};

} // namespace

// The web build draws with OpenGL ES 3.0 (WebGL 2); a desktop build can make that kind of context
// too, so the one renderer source is checked on both here, pixel for pixel.
TEST(GlApiRenderTest, OpenGlEsDrawsTheSamePixelsAsDesktopOpenGl)
{
    Log::SetEcho(false);
    std::vector<FrameImage> frames;
    for (GlApi api : {GlApi::Desktop, GlApi::Es}) {
        SCOPED_TRACE(GlApiName(api));
        ShaderTour scene;
        // The same 160 × 120 as the scene's screen size. The capture is declared after the scene,
        // so it is destroyed first in each pass.
        auto capture = OffscreenCapture::Create(160, 120, api);
        ASSERT_TRUE(capture) << capture.Message();
        scene.world.Step();
        auto frame = capture.Value()->RenderFrame(scene.world);
        ASSERT_TRUE(frame) << frame.Message();
        // Four meshes, the sprite, the panel's image and the label make seven. Without this check
        // two blank frames would compare as equal.
        EXPECT_GE(capture.Value()->Renderer().LastStats().drawn, 7);
        frames.push_back(std::move(frame).Value());
    }
    // The loop below indexes both frames by the first one's size, so a mismatch has to stop the
    // test here.
    ASSERT_EQ(frames[0].rgba.size(), frames[1].rgba.size());
    int off = 0, worst = 0;
    for (std::size_t i = 0; i < frames[0].rgba.size(); ++i) {
        const int d = std::abs(int{frames[0].rgba[i]} - int{frames[1].rgba[i]});
        // A difference of one passes as rounding: 128 against 127 is accepted, 128 against 126 is
        // counted. The largest difference is kept for the failure message.
        off += d > 1;
        worst = std::max(worst, d);
    }
    EXPECT_EQ(off, 0) << "channels more than 1 apart; the largest difference is " << worst;
}
