#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/render/Sprite.h"

namespace spy {

class World;

/// The one directional light of lit ("Standard") materials, plus a flat ambient term:
/// colour = base × (ambient + color × max(0, dot(normal, −direction))), in linear light (see
/// SceneLight).
struct LightSettings {
    /// The way the light travels, in world space; by default down and forward, from above the
    /// viewer's side of a scene that a camera looks into along +Z.
    Vec3 direction{0.3f, -1.0f, 0.6f};
    /// The light's colour on a surface facing it, linear.
    Vec3 color{0.9f, 0.9f, 0.9f};
    /// The light every lit surface gets, facing the light or not, linear.
    Vec3 ambient{0.1f, 0.1f, 0.1f};
};

/// How much the renderer draws beyond the scene itself.
enum class RenderQuality {
    /// No shadows.
    Low,
    /// The scene light's shadows (the default).
    High,
};

/// What the last Render() did, for tests and measurements.
struct RenderStats {
    /// Cameras drawn.
    int cameras = 0;
    /// Meshes, sprites, UI images and labels drawn (a mesh drawn into the shadow map not counted).
    int drawn = 0;
    /// Draw calls sent to GL, the shadow pass's included: equal meshes drawn as one instanced call.
    int drawCalls = 0;
    /// Mesh draws into the shadow map (0 when the frame has no shadows).
    int shadowCasters = 0;
    /// Triangles of the meshes drawn (sprites and UI not counted).
    int triangles = 0;
    /// Renderers left out as outside their camera's view.
    int culled = 0;
    /// Labels whose text was rasterised again (a label that did not change costs none).
    int textRenders = 0;
    /// Textures (or layered textures) sent to the GPU because they were new or their pixels changed.
    int textureUploads = 0;
    /// Meshes sent to the GPU because they were new or changed.
    int meshUploads = 0;
};

/// Draws a world with OpenGL 3.3 core or OpenGL ES 3.0 (WebGL 2) into the current framebuffer:
/// one source for both, the shader language header picked for the current context.
///
/// A frame: the colour is cleared to the main camera's backgroundColor; every enabled camera
/// then draws, in depth order (ties in scene order), clearing depth only: its DrawList (opaque
/// draws front to back, then blended ones back to front without depth writes), then the root
/// canvases in Camera mode that stand in front of it (depth tested against the scene, not
/// written). The cameras draw at the RenderWorld resolution scale (at least 1×1 pixels) and are
/// scaled up to the output; after them the Overlay canvases (and Camera-mode ones without a
/// camera) draw at full output size in screen pixels, so text stays sharp. Canvases draw by
/// sortingOrder; inside a canvas the hierarchy decides, depth first: an object's UIImage and
/// TextLabel before its children, later siblings on top. FadeGroup alpha multiplies every UI
/// colour's alpha; at zero nothing is drawn.
///
/// Materials: "Standard" (and unknown shaders) are lit by the scene's SceneLight, or by
/// LightSettings when it has none; "Unlit", "Sprite" and "UI" are not; a two-sided material's
/// back faces are lit as facing the other way. Base colour × main texture × the mesh's vertex
/// colours, with texture coordinates uv × mainTextureScale + mainTextureOffset (repeating).
/// Meshes are drawn in linear light: the base colour decoded from sRGB unless its material is
/// ColorSpace::Linear, textures decoded from sRGB by the sampler, vertex colours as their mesh's
/// colorSpace says; the lit result is encoded to sRGB by the shader itself (no sRGB framebuffer
/// is asked for, so desktop GL and WebGL 2 write the same values) and blended in sRGB. Sprites,
/// UI images and text are pictures: their texels and colours are drawn as they are. A blended material, or a base
/// colour with alpha below 1, draws alpha blended; a "_Cutoff" float above 0 leaves out fragments whose alpha is below
/// it. Property blocks override "_BaseColor", "_MainTex", "_LayerIndex" and "_Cutoff".
///
/// Layered textures: when a mesh draw has a "_LayerIndex" float (from its property block or its
/// material) and its main texture is a vertical strip of N square layers (height = N × width,
/// N ≥ 2), the strip is used as an N-layer texture array and the draw samples layer
/// round(_LayerIndex), clamped to 0..N−1. Layer 0 is the top square of the picture as it is
/// seen (the first rows of its PNG file), layer N−1 the bottom one.
///
/// Sprites draw their texture rectangle (flips, pivot, pixelsPerUnit as SpriteRenderer says),
/// tinted by their colour and material colour, blended and unlit. Labels are rasterised with
/// DejaVu Sans at round(fontSize × canvas scale factor) pixels, wrapped to their rectangle's
/// width, aligned inside it, and cached per label until its text, size or rectangle width
/// changes. Textures upload once per Texture::Version(), meshes once per Mesh::Version().
///
/// Render() reads the live world (World::Current()), which must be the one passed. Every call,
/// the destructor included, needs the GL context it was created with to be current.
class GlRenderer {
public:
    /// Compiles the shaders and makes the shared buffers in the current context; fails when no
    /// OpenGL 3.3 or OpenGL ES 3.0 context is current or a shader does not build.
    static Result<std::unique_ptr<GlRenderer>> Create();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Draws what the world shows into the current framebuffer (which needs a depth buffer) at
    /// width × height pixels; the framebuffer binding is left as it was.
    void Render(World& world, int width, int height);

    /// The light of lit materials in frames whose scene has no enabled SceneLight.
    const LightSettings& Light() const;
    /// Replaces that light; a zero direction keeps the previous one.
    void SetLight(const LightSettings& light);

    /// Counts of the last Render().
    const RenderStats& LastStats() const;

    /// Low leaves shadows out; High (the default) draws them.
    void SetQuality(RenderQuality quality);
    RenderQuality Quality() const;

    /// Sends the last frame's GL work again, exactly as Render() sent it (its per-instance data
    /// uploaded, its draws already culled, sorted and batched) with no walk of the world: the
    /// floor against which Render()'s own cost is measured. Needs the same world, unchanged
    /// since that Render() apart from transforms, and the same framebuffer bound.
    void SubmitLastFrame();

private:
    struct State;
    GlRenderer();
    std::unique_ptr<State> m_state;
};

} // namespace spy
