/*
 * Renders each listed prop twice, once from its original glTF file and once from the packed .glb,
 * and compares the two frames byte by byte. The test reads pairs of name and path from a text
 * file, and Shoot() turns each file into a frame in a world of its own, through one shared
 * OffscreenCapture. The camera is placed from the bounds of the loaded renderers, so the
 * comparison is of shape and shading, not of absolute size or position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl_gl/OffscreenCapture.h"
#include "engine/content/GltfLoader.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SceneLight.h"
#include "engine/render/Screen.h"
#include "engine/spatial/Camera.h"

using namespace spy;

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 180;

/// A frame of `file`'s glTF scene from a three-quarter view that the prop fills, lit from above.
Result<FrameImage> Shoot(OffscreenCapture& capture, const std::filesystem::path& file)
{
    // Declared before the world, so the blueprint outlives the copy built from it: locals are
    // destroyed in reverse order.
    auto blueprint = LoadGltfBlueprint(file, file.filename().string());
    if (!blueprint) return blueprint.GetError();
    World world;
    Screen::Current().SetSize(kWidth, kHeight);
    world.AttachRoot(blueprint.Value()->BuildCopy());
    world.Step();
    Bounds box;
    bool any = false;
    for (Renderer* r : RenderWorld::Current().Renderers()) {
        Bounds b = r->WorldBounds();
        // The first renderer's box is taken as it is; joining it with the default Bounds would mix
        // in values that belong to no renderer.
        box = any ? Bounds{glm::min(box.min, b.min), glm::max(box.max, b.max)} : b;
        any = true;
    }
    if (!any) return MakeError(file.string() + ": nothing to draw");
    const Vec3 centre = box.Center();
    const float radius = glm::length(box.max - box.min) * 0.5f;
    const Vec3 from = glm::normalize(Vec3(-0.7f, 0.6f, -1.0f));
    SceneObject* eye = SceneObject::Create("Camera");
    // `from` has length 1, so the eye stands 1.8 radii from the centre. The bounding sphere then
    // covers depths 0.8 to 2.8 radii, well within the clip planes at 0.2 and 10 radii whatever the
    // prop's size.
    eye->SetPosition(centre + from * radius * 1.8f);
    eye->SetRotation(LookRotation(-from));
    auto* camera = eye->AddComponent<Camera>();
    camera->nearClipPlane = radius * 0.2f;
    camera->farClipPlane = radius * 10.0f;
    SceneObject::Create("Light")->AddComponent<SceneLight>()->direction = {0.4f, -1.0f, 0.7f};
    world.Step();
    return capture.RenderFrame(world);
}

} // namespace

// gltfpack quantizes every attribute (KHR_mesh_quantization) and maps the texture coordinates
// back with KHR_texture_transform; the packed props must look as their originals do. Positions
// lose a little to 14-bit steps, so a few edge pixels may differ; nothing else should.
TEST(GltfPackTest, EveryPackedPropRendersAsItsUnpackedOriginal)
{
    Log::SetEcho(false);
    const std::filesystem::path root(SPYGLASS_SOURCE_DIR);
    const std::filesystem::path here = root / "tests/backends/sdl_gl/fixtures/packed";
    std::ifstream list(here / "originals.txt");
    ASSERT_TRUE(list) << "the list of packed props (made by make.sh beside it)";
    auto capture = OffscreenCapture::Create(kWidth, kHeight);
    ASSERT_TRUE(capture) << capture.Message();
    std::string name, original;
    int props = 0;
    // A name without a path after it ends the loop.
    while (list >> name >> original) {
        SCOPED_TRACE(name);
        ++props;
        auto a = Shoot(*capture.Value(), root / original);
        ASSERT_TRUE(a) << a.Message();
        auto b = Shoot(*capture.Value(), here / (name + ".packed.glb"));
        ASSERT_TRUE(b) << b.Message();
        const auto& pa = a.Value().rgba;
        const auto& pb = b.Value().rgba;
        ASSERT_EQ(pa.size(), pb.size());
        double sum = 0.0;
        int off = 0, covered = 0;
        // Four bytes a pixel; alpha is left out of the comparison.
        for (std::size_t i = 0; i < pa.size(); i += 4) {
            int worst = 0;
            for (std::size_t k = 0; k < 3; ++k) {
                const int d = std::abs(int{pa[i + k]} - int{pb[i + k]});
                sum += d;
                worst = std::max(worst, d);
            }
            off += worst > 24;
            // The corner pixel is the background.
            covered += pa[i] != pa[0] || pa[i + 1] != pa[1] || pa[i + 2] != pa[2];
        }
        const double pixels = static_cast<double>(kWidth * kHeight);
        // Two empty frames would agree perfectly, so at least 5400 of the 43200 pixels must differ
        // from the background.
        EXPECT_GT(covered, kWidth * kHeight / 8) << "the prop fills the view";
        EXPECT_LE(sum / (pixels * 3.0), 1.0) << "mean difference per channel, of 255";
        EXPECT_LE(off / pixels, 0.01) << off << " pixels differ by more than 24";
    }
    // With an empty list the loop would check nothing and still pass.
    EXPECT_GE(props, 2);
}
