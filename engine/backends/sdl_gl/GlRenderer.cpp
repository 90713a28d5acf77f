/*
 * Draws a world through OpenGL in two steps, a build that reads the scene and a submit that sends
 * the result to GL. Render counts the frame, has State::Build fill flat arrays of instances,
 * batches, camera passes and UI operations, then has State::Submit replay them in order: shadow
 * map, each camera's batches and canvases, then the overlay canvases. Meshes, textures and
 * rasterised labels are uploaded during the build and cached by object key and version, and unused
 * ones are freed now and then. As the arrays stay until the next build, SubmitLastFrame can send
 * the same frame again without looking at the world. All of it needs the GL context that was
 * current at creation, and the methods share one State, including a record of GL settings already
 * made.
 */
#include "engine/backends/sdl_gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/backends/sdl_gl/TextMeasure.h"
#include "engine/backends/sdl_gl/detail/DrawBatches.h"
#include "engine/backends/sdl_gl/detail/DrawList.h"
#include "engine/backends/sdl_gl/detail/Gl.h"
#include "engine/backends/sdl_gl/detail/GlShaders.h"
#include "engine/backends/sdl_gl/detail/TextRaster.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SceneLight.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIClip.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRect.h"

namespace spy {

namespace {

/// Frames a GPU copy may go unused before it is freed.
constexpr std::uint64_t kEvictAfterFrames = 120;

/// Texels along each side of the shadow map.
constexpr int kShadowMapSize = 1024;

// Packs an object's identity into one map key, slot in the high half and generation in the low
// half. Slot 3 with generation 2 gives 0x0000000300000002, so two objects that hold the same slot
// at different generations do not share a cache entry.
std::uint64_t KeyOf(const Object& object)
{
    ObjectId id = object.Id();
    return (static_cast<std::uint64_t>(id.slot) << 32) | id.generation;
}

// Undoes KeyOf: the shift recovers the slot, and the narrowing cast drops it to leave the
// generation. The caches hold keys and no pointers, so an entry can be checked after its object
// has gone.
bool Alive(std::uint64_t key)
{
    return ObjectRegistry::Resolve(ObjectId{static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key)}) !=
           nullptr;
}

// A mesh's buffers and the mesh version they were filled from. The vao doubles as the "already
// made" mark, so a new entry is uploaded even when the mesh's version happens to equal the initial
// 0.
struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    GLsizei indexCount = 0;
    std::uint32_t version = 0;
    std::uint64_t lastFrame = 0;
};

/// A texture's GPU copies: as plain RGBA8 for pictures, as sRGB (decoded when sampled) for
/// meshes, and as a layered sRGB array; each made when first drawn that way.
struct GpuTexture {
    GLuint plain = 0;
    std::uint32_t plainVersion = 0;
    GLuint srgb = 0;
    std::uint32_t srgbVersion = 0;
    GLuint layered = 0;
    std::uint32_t layeredVersion = 0;
    int layers = 0;
    std::uint64_t lastFrame = 0;
};

// A label's rasterised picture, with every input that shaped it so that RecordLabel can tell when
// it is out of date. `empty` records that rasterising gave nothing to draw, which spares trying
// again each frame.
struct GpuText {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    std::uint32_t version = 0;
    std::string text;
    int pixelSize = 0;
    int wrapWidth = 0;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool empty = true;
    std::uint64_t lastFrame = 0;
};

/// A bound texture for one draw.
struct TextureBinding {
    int mode = 0; // 0 none, 1 plain, 2 layered
    GLuint texture = 0;
};

/// One batch of a pass as GL draws it: the mesh's buffers and the texture resolved.
struct GlBatch {
    // batch.first is followed again in SubmitBatches and SubmitShadows, so the draw lists it came
    // from must stay untouched between Build and Submit.
    DrawBatch batch;
    GLuint vao = 0;
    GLsizei indexCount = 0;
    TextureBinding binding;
    /// The first item's alpha test and facing, kept for comparing batches across frames.
    float cutoff = 0.0f;
    bool twoSided = false;
    bool mirrored = false;
};

/// One thing drawn in a UI pass, or a change of the clip or of the view.
struct UiOp {
    // UI is replayed strictly in the order recorded, so a Clip or View holds for the quads after
    // it until another one replaces it. The kind decides which of the fields below are read.
    enum class Kind { Quad, Clip, Unclip, View } kind = Kind::Quad;
    /// Quad: the model matrix's rows; View: the view-projection matrix (as rows 0..2 and rows3).
    Vec4 rows[3]{};
    // Quad: the corners (x0, y0, x1, y1) in the object's local units; uv holds the texture
    // coordinates at the same two corners.
    Vec4 rect{0.0f};
    Vec4 uv{0.0f};
    Vec4 color{1.0f};
    TextureBinding binding;
    /// Clip: the scissor box (x0, y0, x1, y1).
    glm::ivec4 box{0};
    // The matrix of a View operation; SubmitUi reads it from this field.
    Mat4 view{1.0f};
};

/// A camera's part of the frame: its batches, then the UI of its Camera-mode canvases.
struct CameraPass {
    // The ranges index State::batches and State::ui, which all cameras share. Indices are used
    // because those vectors may still move as later cameras append to them.
    Mat4 viewProjection{1.0f};
    std::uint32_t firstBatch = 0, batchCount = 0;
    std::uint32_t firstUi = 0, uiCount = 0;
};

// glm indexes a matrix as m[column][row], so each row is gathered across the columns and the
// translation lands in the w parts. The fourth row is dropped, which is right just for affine
// matrices, where it is (0, 0, 0, 1).
void Rows(const Mat4& m, Vec4 (&rows)[3])
{
    for (int r = 0; r < 3; ++r) rows[r] = Vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
}

/// An orthographic view along `direction` that holds `box`, for the shadow map. Its corners are
/// snapped to a coarse grid in the light's space, so small changes of the box (a car driving
/// about) leave the map's texels where they were and shadow edges do not crawl.
Mat4 LightViewProjection(Vec3 direction, const Bounds& box)
{
    // A zero direction would turn the whole matrix into NaN. SetLight refuses one, and Build
    // ignores one that comes from the scene's light.
    const Vec3 d = glm::normalize(direction);
    // An up vector nearly parallel to the view direction leaves lookAt without a usable sideways
    // axis, so a light shining almost straight down or up takes z as its up.
    const Vec3 up = std::abs(d.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 view = glm::lookAtLH(Vec3(0.0f), d, up);
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    // The three low bits of i choose min or max per axis: i = 5 is max x, min y, max z. All eight
    // corners are needed, because after rotation any of them can be the outermost.
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                          (i & 4) ? box.max.z : box.min.z);
        const Vec3 p = Vec3(view * Vec4(corner, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // One sixty-fourth of the longer side, but at least a quarter unit: a box 32 units wide in the
    // light's view gets 0.5, one 8 units wide would get 0.125 and is raised to 0.25.
    const float grid = std::max(0.25f, std::max(hi.x - lo.x, hi.y - lo.y) / 64.0f);
    // Rounds outward, then adds one more cell on each side. With a grid of 0.5, an extent from 3.3
    // to 35.3 becomes 2.5 to 36, so a caster may drift within its cell without changing the
    // matrix. An unchanged matrix is also what lets SubmitShadows keep the old map.
    lo = glm::floor(lo / grid) * grid - grid;
    hi = glm::ceil(hi / grid) * grid + grid;
    return glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z) * view;
}

} // namespace

// What the frame methods share: the GL objects, the caches, the scratch storage, the frame as last
// built and the GL settings already made. Build writes the frame part and Submit reads it; the GL
// names are owned here and freed in the destructor.
struct GlRenderer::State {
    SceneProgram scene;
    ShadowProgram depth;
    GLuint quadVao = 0;
    GLuint quadVbo = 0;
    GLuint instanceVbo = 0;
    GLuint repeatSampler = 0;
    GLuint clampSampler = 0;
    GLuint sceneFbo = 0;
    GLuint sceneColor = 0;
    GLuint sceneDepth = 0;
    int sceneWidth = 0;
    int sceneHeight = 0;
    GLuint shadowFbo = 0;
    GLuint shadowMap = 0;

    LightSettings light;
    RenderQuality quality = RenderQuality::High;
    RenderStats stats;
    // Counts calls of Render, so the first frame is 1. Cache entries are stamped with it to
    // measure their age; sending a frame again does not advance it.
    std::uint64_t frame = 0;

    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::unordered_map<std::uint64_t, GpuText> texts;
    TextRaster raster;
    TextImage textScratch;
    // The scratch vectors are members so that their capacity survives from use to use; their
    // contents mean nothing between uploads.
    std::vector<float> vertexScratch;
    std::vector<Vec3> normalScratch;
    std::vector<std::uint8_t> layerScratch;
    // One warning for the renderer's whole life, whichever texture caused it; otherwise the
    // message would come every frame.
    bool warnedStrip = false;

    // The frame as built, kept until the next one so that it can be sent again.
    std::vector<DrawList> cameraLists;
    DrawList casters;
    std::vector<DrawBatch> batchScratch;
    // Instances of the shadow pass and of all cameras, one after another. Submit uploads them as
    // one buffer, and each batch finds its own through firstInstance.
    std::vector<InstanceData> instances;
    std::vector<GlBatch> batches;
    std::vector<GlBatch> shadowBatches;
    std::vector<CameraPass> passes;
    std::vector<UiOp> ui;
    // Splits `ui` in two: operations before this index belong to camera passes, those from it on
    // are the overlay.
    std::uint32_t overlayFirstUi = 0;
    bool shadowed = false;
    Mat4 lightViewProjection{1.0f};
    // What the shadow map holds: the casters' instances and batches and the light it was drawn
    // with. A frame whose casters are all as they were (a still scene, however the camera
    // moves) keeps the map instead of drawing it again.
    std::uint32_t casterFirst = 0, casterCount = 0;
    std::vector<InstanceData> mapInstances;
    // For comparison with a later frame only through the fields copied into GlBatch. Their
    // batch.first refers to draw items that have since been rebuilt and must not be followed.
    std::vector<GlBatch> mapBatches;
    Mat4 mapLight{0.0f};
    bool mapValid = false;
    /// The last Submit drew the map (rather than keeping the one before).
    bool mapDrawn = false;
    LightSettings frameLight;
    // The framebuffer that was bound when Render was called. Submit draws into it, and
    // SubmitLastFrame uses the same one again.
    GLint output = 0;
    int outputWidth = 1, outputHeight = 1;
    int frameSceneWidth = 1, frameSceneHeight = 1;
    Vec4 background{0.0f, 0.0f, 0.0f, 1.0f};

    std::vector<Component*> cameraScratch;
    std::vector<Camera*> cameras;
    std::vector<std::pair<Canvas*, std::size_t>> canvases;

    // While recording UI: the pixel size of its target and the clip in force (x0, y0, x1, y1).
    int targetWidth = 1;
    // With targetWidth, the scene's size while camera canvases are recorded and the output's size
    // for overlays. ScreenBox turns clip rectangles into pixels with it, so a stale value would
    // put scissor boxes in the wrong place.
    int targetHeight = 1;
    bool clipping = false;
    glm::ivec4 clipBox{0};

    // GL state already set while submitting, so repeated values cost no call.
    struct {
        // The starting values below match no real setting (-1 where 0 and 1 are meant), so the
        // first request after a reset reaches GL.
        GLuint program = 0;
        int mode = -1;
        GLuint texture = 0;
        GLuint sampler = 0;
        int blend = -1, depthWrite = -1, cull = -1, mirrored = -1, lit = -1, scene = -1, quad = -1;
        float cutoff = -1.0f;
        Vec4 textureTransform{-1.0f};
    } gl;

    ~State();
    void ApplyLight(const LightSettings& l);
    const GpuMesh* MeshFor(const Mesh& mesh);
    /// The texture as pictures show it (`srgb` false) or as meshes sample it, decoded to linear
    /// light; `layered` asks for the copy as a layered array (meshes only).
    TextureBinding TextureFor(const Texture& texture, bool layered, bool srgb);

    void Build(World& world, int width, int height);
    void BuildShadows(std::span<Renderer* const> renderers);
    void ResolveBatches(std::span<const DrawBatch> from, std::vector<GlBatch>& into, BatchPass pass);
    void RecordCanvas(const Canvas& canvas, const Mat4& viewProjection, bool snapToPixels);
    void RecordUITree(const SceneObject& object, float scaleFactor, bool snapToPixels, const Mat4& viewProjection);
    /// A rectangle's bounds in pixels of the current target, clamped to it.
    glm::ivec4 ScreenBox(const UIRect& rect, const Mat4& viewProjection) const;
    void RecordImage(const UIImage& image, float alpha);
    void RecordLabel(const TextLabel& label, float scaleFactor, bool snapToPixels, float alpha);

    void Submit();
    void SubmitShadows();
    void SubmitBatches(const CameraPass& pass);
    void SubmitUi(std::uint32_t first, std::uint32_t count);
    void SubmitQuad(const Vec4 (&rows)[3], Vec4 rect, Vec4 uv, Vec4 color, const TextureBinding& binding);
    void PointInstances(GLuint vao, std::uint32_t firstInstance);

    void UseProgram(GLuint program);
    void Bind(const TextureBinding& binding, GLuint sampler);
    void SetBlend(bool on);
    void SetDepthWrite(bool on);
    void SetCull(bool on, bool mirrored);
    void SetInt(GLint location, int& cached, int value);
    void ForgetGlState();

    void EnsureSceneTarget(int width, int height);
    void EnsureShadowMap();
    void Evict();
};

// Deletes GL names, so the context they were made in must still be current. A State whose creation
// stopped halfway is freed here too, hence the tests for names that were not made yet.
GlRenderer::State::~State()
{
    for (auto& [key, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [key, t] : textures) {
        if (t.plain) glDeleteTextures(1, &t.plain);
        if (t.srgb) glDeleteTextures(1, &t.srgb);
        if (t.layered) glDeleteTextures(1, &t.layered);
    }
    for (auto& [key, t] : texts)
        if (t.texture) glDeleteTextures(1, &t.texture);
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowMap) glDeleteTextures(1, &shadowMap);
    if (repeatSampler) glDeleteSamplers(1, &repeatSampler);
    if (clampSampler) glDeleteSamplers(1, &clampSampler);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    if (quadVbo) glDeleteBuffers(1, &quadVbo);
    if (quadVao) glDeleteVertexArrays(1, &quadVao);
    if (scene.program) glDeleteProgram(scene.program);
    if (depth.program) glDeleteProgram(depth.program);
}

GlRenderer::GlRenderer() : m_state(std::make_unique<State>()) {}

// Defined here rather than in the class, because destroying the unique_ptr needs the full
// definition of State.
GlRenderer::~GlRenderer() = default;

// Checks the context before creating anything in it. On a later failure the returned error drops
// `r`, and State's destructor frees whatever had been made by then.
Result<std::unique_ptr<GlRenderer>> GlRenderer::Create()
{
    if (std::string found; !CurrentGlContextIsUsable(found))
        return MakeError(
            fmt::format("GlRenderer: needs a current OpenGL 3.3 or OpenGL ES 3.0 context, found {}", found));
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    State& s = *r->m_state;
    if (auto built = BuildPrograms(s.scene, s.depth); !built) return built.GetError();

    glGenBuffers(1, &s.instanceVbo);
    // The unit square in the corner order a triangle strip needs: (0,0), (1,0), (0,1), (1,1).
    // SubmitQuad sends the real rectangle as a uniform, so this buffer is filled once.
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &s.quadVao);
    glGenBuffers(1, &s.quadVbo);
    glBindVertexArray(s.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    // Attributes without an array read these: a white vertex colour, a normal facing the camera.
    glVertexAttrib4f(kAttrColor, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib3f(kAttrNormal, 0.0f, 0.0f, -1.0f);

    // Sampler objects override a texture's own filter and wrap settings, which is why the upload
    // code sets none. Meshes tile and use mipmaps through the first sampler.
    glGenSamplers(1, &s.repeatSampler);
    glSamplerParameteri(s.repeatSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(s.repeatSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(s.repeatSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(s.repeatSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Pictures and text clamp, so that filtering at one edge does not pull in texels from the
    // opposite one. The filter without mipmaps matters for label textures: they have a single
    // level, and GL's default minifying filter would treat them as incomplete.
    glGenSamplers(1, &s.clampSampler);
    glSamplerParameteri(s.clampSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s.clampSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s.clampSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(s.clampSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    s.ApplyLight(s.light);
    // The record in `gl` still names the scene program after this; Submit forgets the record
    // before it relies on it.
    glUseProgram(0);
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        return MakeError(fmt::format("GlRenderer: setting up failed with GL error 0x{:x}", static_cast<unsigned>(e)));
    return r;
}

const LightSettings& GlRenderer::Light() const { return m_state->light; }

// A light with a zero direction keeps the previous direction but still brings its colour and
// ambient. The change shows from the next Render, as Build copies the light into the frame.
void GlRenderer::SetLight(const LightSettings& light)
{
    LightSettings l = light;
    if (glm::dot(l.direction, l.direction) <= 0.0f) l.direction = m_state->light.direction;
    m_state->light = l;
}

const RenderStats& GlRenderer::LastStats() const { return m_state->stats; }

// Read while a frame is built, so it takes effect with the next Render and not with
// SubmitLastFrame. Shadows are built at High.
void GlRenderer::SetQuality(RenderQuality quality) { m_state->quality = quality; }

RenderQuality GlRenderer::Quality() const { return m_state->quality; }

// The shader gets the direction towards the light, so the light's travel direction is negated, and
// normalised first. This leaves the scene program in use.
void GlRenderer::State::ApplyLight(const LightSettings& l)
{
    UseProgram(scene.program);
    Vec3 toLight = -glm::normalize(l.direction);
    glUniform3fv(scene.u.toLight, 1, glm::value_ptr(toLight));
    glUniform3fv(scene.u.lightColor, 1, glm::value_ptr(l.color));
    glUniform3fv(scene.u.ambient, 1, glm::value_ptr(l.ambient));
}

// Returns the mesh's buffers, uploading them when the entry is new or the mesh's version has moved
// on. The pointer stays good while other meshes are added, as an unordered_map keeps its elements
// in place, but not once Evict erases the entry. The shared instance buffer must exist already,
// because the vertex array records it.
const GpuMesh* GlRenderer::State::MeshFor(const Mesh& mesh)
{
    GpuMesh& g = meshes[KeyOf(mesh)];
    // Stamped on a hit as well, or a mesh drawn every frame but not changed would age and be
    // evicted.
    g.lastFrame = frame;
    if (g.vao && g.version == mesh.Version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    const std::size_t n = mesh.positions.size();
    // Normals count when there is one per vertex; any other number is treated as none and they are
    // computed below.
    const bool hasNormals = mesh.normals.size() == n;
    if (!hasNormals) {
        // Smooth normals from the faces, for meshes made without them.
        normalScratch.assign(n, Vec3(0.0f));
        // Testing i + 2 leaves out one or two indices at the end that make no whole triangle.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            if (a >= n || b >= n || c >= n) continue;
            // Not normalised on purpose: the cross product's length is twice the triangle's area,
            // so in the sums below large faces weigh more than slivers.
            Vec3 face = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
            normalScratch[a] += face;
            normalScratch[b] += face;
            normalScratch[c] += face;
        }
    }
    // Vertex colours, when the mesh has them, follow the other attributes in each vertex.
    const bool hasColors = mesh.colors.size() == n;
    // The shader works in linear light.
    const bool srgbColors = mesh.colorSpace == ColorSpace::Srgb;
    // Position 3, normal 3 and texture coordinates 2 make 8 floats (32 bytes); a colour adds 4 for
    // 12 floats (48 bytes). The attribute offsets below follow this layout and must change with
    // it.
    const std::size_t floats = hasColors ? 12 : 8;
    vertexScratch.resize(n * floats);
    for (std::size_t i = 0; i < n; ++i) {
        float* v = &vertexScratch[i * floats];
        Vec3 p = mesh.positions[i];
        Vec3 normal = hasNormals ? mesh.normals[i] : normalScratch[i];
        // A vertex that no triangle uses, or whose faces cancel out, has a zero sum. It keeps that
        // zero, since normalising it would give NaN.
        if (!hasNormals && glm::dot(normal, normal) > 0.0f) normal = glm::normalize(normal);
        Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0.0f);
        v[0] = p.x, v[1] = p.y, v[2] = p.z, v[3] = normal.x, v[4] = normal.y, v[5] = normal.z, v[6] = uv.x, v[7] = uv.y;
        if (hasColors) {
            const Vec4 c = srgbColors ? SrgbToLinear(mesh.colors[i]) : mesh.colors[i];
            v[8] = c.x, v[9] = c.y, v[10] = c.z, v[11] = c.w;
        }
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexScratch.size() * sizeof(float)), vertexScratch.data(),
                 GL_STATIC_DRAW);
    // The vertex array remembers this binding, so it has to be made while g.vao is bound; the draw
    // calls then need no index buffer of their own.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(floats * sizeof(float));
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(kAttrNormal);
    glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kAttrUv);
    glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    if (hasColors) {
        glEnableVertexAttribArray(kAttrColor);
        glVertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(8 * sizeof(float)));
    } else {
        // Without an array the attribute reads the constant white set at creation.
        glDisableVertexAttribArray(kAttrColor);
    }
    // The instance attributes step once per instance; where they point is set per batch.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Relies on the instance attributes having consecutive locations from kAttrRow0 to kAttrExtra,
    // as PointInstances does too.
    for (GLuint a = kAttrRow0; a <= kAttrExtra; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    PointInstances(g.vao, 0);
    // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    g.version = mesh.Version();
    // Render looks at this count after the build: new geometry makes it discard the kept shadow
    // map.
    ++stats.meshUploads;
    return &g;
}

// Finds or makes the GPU copy that suits the use and returns it with its sampling mode. The plain,
// sRGB and layered copies each have their own version, so a change to the texture uploads again
// just the copies that are drawn.
TextureBinding GlRenderer::State::TextureFor(const Texture& texture, bool layered, bool srgb)
{
    const int w = texture.Width(), h = texture.Height();
    // Fewer than four bytes per texel would make GL read past the end of the pixels, so such a
    // texture yields mode 0 and is drawn untextured. The product is formed in size_t, where large
    // sides do not overflow an int.
    if (w <= 0 || h <= 0 || texture.Pixels().size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u)
        return {};
    GpuTexture& g = textures[KeyOf(texture)];
    g.lastFrame = frame;
    // A strip stacks square layers vertically: 64x256 has 4. A 64x100 texture divides to 1 and is
    // no strip, so it is drawn whole with a warning; a 64x64 one is a single layer and is drawn
    // whole silently.
    const int layers = h / w;
    const bool strip = layered && layers >= 2 && h % w == 0;
    if (layered && !strip && h != w && !warnedStrip) {
        warnedStrip = true;
        Log::Warning(fmt::format("GlRenderer: texture \"{}\" ({}x{}) has a _LayerIndex but is not a strip of square "
                                 "layers; drawing it whole",
                                 texture.Path(), w, h));
    }
    const std::uint8_t* pixels = texture.Pixels().data();
    if (strip) {
        if (!g.layered || g.layeredVersion != texture.Version() || g.layers != layers) {
            if (!g.layered) glGenTextures(1, &g.layered);
            glBindTexture(GL_TEXTURE_2D_ARRAY, g.layered);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // With a null pointer this just reserves storage for all layers; they are filled one
            // at a time because their order in the picture is the reverse of the array's.
            glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_SRGB8_ALPHA8, w, w, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // For a 64x256 strip a layer is 64 * 64 * 4 = 16384 bytes, so layer 0 is read from
            // byte 3 * 16384 = 49152 and layer 3 from byte 0.
            const std::size_t layerBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(w) * 4u;
            // Rows run bottom-up, so the picture's top square (layer 0) is the last block of rows.
            for (int i = 0; i < layers; ++i)
                glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, i, w, w, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                pixels + static_cast<std::size_t>(layers - 1 - i) * layerBytes);
            glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
            g.layeredVersion = texture.Version();
            g.layers = layers;
            gl.mode = -1;
            ++stats.textureUploads;
        }
        return {2, g.layered};
    }
    // References, so that the code below fills in whichever copy was chosen. A texture used by
    // both a mesh and a picture ends up with two copies.
    GLuint& name = srgb ? g.srgb : g.plain;
    std::uint32_t& version = srgb ? g.srgbVersion : g.plainVersion;
    if (!name || version != texture.Version()) {
        if (!name) glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glGenerateMipmap(GL_TEXTURE_2D);
        version = texture.Version();
        gl.mode = -1;
        ++stats.textureUploads;
    }
    return {1, name};
}

// --- Building the frame: everything but the draws themselves. ---

void GlRenderer::State::Build(World& world, int width, int height)
{
    // Clearing keeps the capacity, so steady frames need little allocation. The record of what the
    // shadow map holds is left alone on purpose, as it describes the map and not this frame.
    instances.clear();
    batches.clear();
    shadowBatches.clear();
    passes.clear();
    ui.clear();
    shadowed = false;

    const Screen* screen = world.Find<Screen>();
    // Without a RenderWorld the scale is 1 and there are no renderers, but cameras and canvases
    // are still handled.
    const RenderWorld* renderWorld = world.Find<RenderWorld>();
    const float scale = renderWorld ? renderWorld->ResolutionScale() : 1.0f;
    outputWidth = width;
    outputHeight = height;
    // Rounded and kept at 1 or more, as a framebuffer cannot have an empty side: 1280 at a scale
    // of 0.5 gives 640, and a tiny scale still gives 1.
    frameSceneWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    frameSceneHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));

    // The scene's own light, if it has one, stands in for the renderer's for this frame.
    frameLight = light;
    const SceneLight* sceneLight = SceneLight::Current();
    if (sceneLight) {
        // A zero direction keeps the renderer's own, while colour and ambient are taken
        // regardless. frameLight is a copy, so the light set through SetLight comes back once the
        // scene's light is gone.
        if (glm::dot(sceneLight->direction, sceneLight->direction) > 0.0f) frameLight.direction = sceneLight->direction;
        frameLight.color = sceneLight->color;
        frameLight.ambient = sceneLight->ambient;
    }

    Camera* main = Camera::Main();
    background = main ? main->backgroundColor : Vec4(0.0f, 0.0f, 0.0f, 1.0f);

    cameraScratch.clear();
    world.FindAll(Camera::StaticType(), cameraScratch);
    cameras.clear();
    for (Component* c : cameraScratch) cameras.push_back(static_cast<Camera*>(c));
    // The main camera stands in when the search of the world finds none. With no camera at all,
    // the frame is the background colour and the overlay canvases.
    if (cameras.empty() && main) cameras.push_back(main);
    // Insertion sort: stable, so cameras of equal depth keep their scene order, and allocation-free.
    for (std::size_t i = 1; i < cameras.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras[j]->depth < cameras[j - 1]->depth; --j)
            std::swap(cameras[j], cameras[j - 1]);

    // Only root canvases are listed: anything below one is reached by RecordUITree through the
    // hierarchy, and listing it here as well would draw it twice.
    canvases.clear();
    if (UILayout* layout = UILayout::Find()) {
        for (Canvas* c : layout->Canvases())
            if (c->IsRootCanvas()) canvases.emplace_back(c, canvases.size());
        // The list position breaks ties so that equal canvases keep one order from frame to frame.
        std::sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) {
            return a.first->sortingOrder != b.first->sortingOrder ? a.first->sortingOrder < b.first->sortingOrder
                                                                  : a.second < b.second;
        });
    }

    std::span<Renderer* const> renderers;
    if (renderWorld) renderers = renderWorld->Renderers();
    // The conditions mean that the renderer's own light casts no shadows; a SceneLight has to ask
    // for them. This runs before the cameras, so the casters' instances come first in the shared
    // array.
    if (quality == RenderQuality::High && sceneLight && sceneLight->shadows && !cameras.empty())
        BuildShadows(renderers);

    // Grown before the loop and not shrunk: batches refer to items inside these lists, and spare
    // lists keep their storage for when more cameras return.
    if (cameraLists.size() < cameras.size()) cameraLists.resize(cameras.size());
    targetWidth = frameSceneWidth;
    targetHeight = frameSceneHeight;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        ++stats.cameras;
        const DrawView view = DrawView::FromCamera(*cameras[i]);
        DrawList& list = cameraLists[i];
        list.Build(renderers, view);
        stats.culled += static_cast<int>(list.CulledCount());
        CameraPass pass;
        pass.viewProjection = view.viewProjection;
        // The start is noted before appending and the count taken afterwards, because the array
        // already holds the earlier cameras' batches. The UI range below works the same way.
        pass.firstBatch = static_cast<std::uint32_t>(batches.size());
        batchScratch.clear();
        AppendBatches(list.Items(), BatchPass::Scene, batchScratch, instances);
        ResolveBatches(batchScratch, batches, BatchPass::Scene);
        pass.batchCount = static_cast<std::uint32_t>(batches.size()) - pass.firstBatch;
        stats.drawn += static_cast<int>(list.Items().size());
        pass.firstUi = static_cast<std::uint32_t>(ui.size());
        for (const auto& [canvas, order] : canvases)
            if (canvas->EventCamera() == cameras[i]) RecordCanvas(*canvas, view.viewProjection, false);
        pass.uiCount = static_cast<std::uint32_t>(ui.size()) - pass.firstUi;
        passes.push_back(pass);
    }

    // Overlay canvases work in screen pixels, whatever size the output has.
    const float screenWidth = screen ? static_cast<float>(screen->Width()) : static_cast<float>(width);
    const float screenHeight = screen ? static_cast<float>(screen->Height()) : static_cast<float>(height);
    // The wide depth range keeps elements with a large z offset from being cut off by the near and
    // far planes.
    const Mat4 pixels = glm::orthoLH_NO(0.0f, screenWidth, 0.0f, screenHeight, -100000.0f, 100000.0f);
    // Snapping makes sense when one canvas unit in screen space is one output pixel. A 1920x1080
    // screen rendered to a 960x540 image is not snapped.
    const bool snap = screenWidth == static_cast<float>(width) && screenHeight == static_cast<float>(height);
    targetWidth = width;
    targetHeight = height;
    overlayFirstUi = static_cast<std::uint32_t>(ui.size());
    for (const auto& [canvas, order] : canvases)
        if (!canvas->EventCamera()) RecordCanvas(*canvas, pixels, snap);
}

// Collects the shadow casters and fits the light's view around their bounds. Without casters
// `shadowed` stays false, and Submit then neither draws a map nor samples one.
void GlRenderer::State::BuildShadows(std::span<Renderer* const> renderers)
{
    casters.BuildCasters(renderers);
    if (casters.Items().empty()) return;
    shadowed = true;
    lightViewProjection = LightViewProjection(frameLight.direction, casters.CasterBounds());
    batchScratch.clear();
    casterFirst = static_cast<std::uint32_t>(instances.size());
    AppendBatches(casters.Items(), BatchPass::Shadow, batchScratch, instances);
    // Together with casterFirst this marks the casters' slice of the instances, which
    // SubmitShadows compares byte for byte with that of the map.
    casterCount = static_cast<std::uint32_t>(instances.size()) - casterFirst;
    ResolveBatches(batchScratch, shadowBatches, BatchPass::Shadow);
    stats.shadowCasters = static_cast<int>(casters.Items().size());
}

// Looks up the GPU copies for each batch, uploading as needed. It belongs to the build and not to
// the submit, because Render must know of new uploads before it decides whether the shadow map
// still holds. The first item's settings stand for the whole batch.
void GlRenderer::State::ResolveBatches(std::span<const DrawBatch> from, std::vector<GlBatch>& into, BatchPass pass)
{
    for (const DrawBatch& b : from) {
        const DrawItem& item = *b.first;
        GlBatch g;
        g.batch = b;
        g.cutoff = item.alphaCutoff;
        g.twoSided = item.twoSided;
        g.mirrored = item.mirrored;
        if (item.mesh) {
            const GpuMesh* mesh = MeshFor(*item.mesh);
            g.vao = mesh->vao;
            g.indexCount = mesh->indexCount;
            // Five instances of a mesh with 36 indices add 5 * 12 = 60. Shadow passes are left
            // out, so the figure is what the cameras draw.
            if (pass == BatchPass::Scene) stats.triangles += static_cast<int>(b.count) * (mesh->indexCount / 3);
        }
        // The shadow pass samples only for an alpha test.
        const bool needsTexture = pass == BatchPass::Scene || item.alphaCutoff > 0.0f;
        // Layers and sRGB decoding are for meshes; an item without a mesh is a flat picture and
        // takes the plain copy. A negative layer index means the item has no layer.
        if (item.texture && needsTexture)
            g.binding = TextureFor(*item.texture, item.mesh && item.layerIndex >= 0.0f, item.mesh != nullptr);
        into.push_back(g);
    }
}

void GlRenderer::State::RecordCanvas(const Canvas& canvas, const Mat4& viewProjection, bool snapToPixels)
{
    // The projection must come before the canvas's first quad, or the quads would use the previous
    // canvas's. `op` is filled in at once, since recording more operations may move the vector and
    // leave the reference dangling.
    UiOp& op = ui.emplace_back();
    op.kind = UiOp::Kind::View;
    op.view = viewProjection;
    RecordUITree(canvas.Owner(), canvas.ScaleFactor(), snapToPixels, viewProjection);
    if (clipping) {
        clipping = false;
        ui.emplace_back().kind = UiOp::Kind::Unclip;
    }
}

// Walks the tree depth first: an object's own pictures and labels, then its children, so children
// and later siblings are painted on top. An object's clip starts after its own graphics, so it
// limits the children and not the object itself.
void GlRenderer::State::RecordUITree(const SceneObject& object, float scaleFactor, bool snapToPixels,
                                     const Mat4& viewProjection)
{
    // Negative means not worked out yet; objects without a picture or label skip the calculation.
    float alpha = -1.0f;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        const TypeInfo& type = c->GetType();
        const bool image = type.IsA(UIImage::StaticType());
        const bool label = !image && type.IsA(TextLabel::StaticType());
        if ((!image && !label) || !c->IsActiveAndEnabled()) continue;
        if (alpha < 0.0f) alpha = EffectiveAlpha(object);
        // Ends this object's own drawing and nothing more. The children are still visited below,
        // and each works out its own alpha.
        if (alpha <= 0.0f) break;
        if (image)
            RecordImage(*static_cast<const UIImage*>(c), alpha);
        else
            RecordLabel(*static_cast<const TextLabel*>(c), scaleFactor, snapToPixels, alpha);
    }
    // The clip in force outside this object, put back once its children are done.
    const bool wasClipping = clipping;
    const glm::ivec4 outerBox = clipBox;
    if (const UIRect* rect = ClipsChildren(object) ? object.GetComponent<UIRect>() : nullptr) {
        glm::ivec4 box = ScreenBox(*rect, viewProjection);
        // A nested clip narrows the outer one to their overlap: (100, 100, 300, 300) with (200,
        // 50, 400, 250) gives (200, 100, 300, 250).
        if (clipping)
            box = glm::ivec4(std::max(box.x, clipBox.x), std::max(box.y, clipBox.y), std::min(box.z, clipBox.z),
                             std::min(box.w, clipBox.w));
        // Boxes that do not overlap give a right edge left of the left one, say x from 150 to 100.
        // Raising it to 150 makes the box empty, which hides everything; a negative size would be
        // a GL error and leave the old scissor box in force.
        box.z = std::max(box.z, box.x);
        box.w = std::max(box.w, box.y);
        clipping = true;
        clipBox = box;
        UiOp& op = ui.emplace_back();
        op.kind = UiOp::Kind::Clip;
        op.box = box;
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        const SceneObject* child = object.Child(i);
        if (child->IsActiveInHierarchy() && !child->IsDestroying())
            RecordUITree(*child, scaleFactor, snapToPixels, viewProjection);
    }
    // Recorded operations run in order, so restoring the clip takes an operation of its own.
    // Without it, the siblings that follow would be cut to this object's box.
    if (clipping != wasClipping || clipBox != outerBox) {
        clipping = wasClipping;
        clipBox = outerBox;
        UiOp& op = ui.emplace_back();
        op.kind = clipping ? UiOp::Kind::Clip : UiOp::Kind::Unclip;
        op.box = clipBox;
    }
}

// Projects all four corners and takes their bounds, because a rotated rectangle's outermost points
// need not be its min and max. For such a rectangle the clip is the upright box around it.
glm::ivec4 GlRenderer::State::ScreenBox(const UIRect& rect, const Mat4& viewProjection) const
{
    UIRect::Rect r = rect.LocalRect();
    const Mat4 toClip = viewProjection * rect.Owner().LocalToWorld();
    Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (Vec2 corner : {r.min, r.max, Vec2(r.min.x, r.max.y), Vec2(r.max.x, r.min.y)}) {
        Vec4 c = toClip * Vec4(corner, 0.0f, 1.0f);
        // A corner behind the camera cannot be placed; the whole target then stays visible.
        if (c.w <= 0.0f) return glm::ivec4(0, 0, targetWidth, targetHeight);
        // Maps clip space from -1..1 to pixels counted from the lower left, as glScissor wants
        // them: 0 in a target 1280 wide becomes 640.
        Vec2 pixel =
            (Vec2(c) / c.w * 0.5f + 0.5f) * Vec2(static_cast<float>(targetWidth), static_cast<float>(targetHeight));
        lo = glm::min(lo, pixel);
        hi = glm::max(hi, pixel);
    }
    auto toPixel = [](float v, int limit) {
        return static_cast<int>(std::clamp(std::round(v), 0.0f, static_cast<float>(limit)));
    };
    return glm::ivec4(toPixel(lo.x, targetWidth), toPixel(lo.y, targetHeight), toPixel(hi.x, targetWidth),
                      toPixel(hi.y, targetHeight));
}

// Adds one quad for the image unless it would be invisible. Without a usable sprite the binding
// stays at mode 0 and the rectangle is filled with the plain colour.
void GlRenderer::State::RecordImage(const UIImage& image, float alpha)
{
    Vec4 color = image.color;
    color.w *= alpha;
    if (color.w <= 0.0f) return;
    UIRect::Rect r = image.DrawRect();
    if (r.Size().x <= 0.0f || r.Size().y <= 0.0f) return;
    UiOp& op = ui.emplace_back();
    op.uv = Vec4(0.0f, 0.0f, 1.0f, 1.0f);
    if (const Sprite* sprite = image.sprite.Get()) {
        const Texture* texture = sprite->texture.Get();
        Vec4 texels = sprite->TextureRect();
        if (texture && texture->Width() > 0 && texture->Height() > 0 && texels.z > 0.0f && texels.w > 0.0f) {
            op.binding = TextureFor(*texture, false, false);
            Vec2 size(static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
            // Texels to 0..1: a sprite at (64, 32) of size 32x32 in a 128x128 texture gets (0.5,
            // 0.25, 0.75, 0.5).
            op.uv = Vec4(Vec2(texels.x, texels.y) / size, Vec2(texels.x + texels.z, texels.y + texels.w) / size);
        }
    }
    Rows(image.Owner().LocalToWorld(), op.rows);
    op.rect = Vec4(r.min, r.max);
    op.color = color;
    ++stats.drawn;
}

// Rasterises the label at its size on screen and draws the result as a quad in canvas units. The
// picture is kept in `texts` and made again only when something that shapes it has changed; colour
// and alpha are applied at draw time and need no new picture.
void GlRenderer::State::RecordLabel(const TextLabel& label, float scaleFactor, bool snapToPixels, float alpha)
{
    Vec4 color = label.color;
    color.w *= alpha;
    if (color.w <= 0.0f || label.text.empty()) return;
    const UIRect* rect = label.GetComponent<UIRect>();
    if (!rect) return;
    UIRect::Rect area = rect->LocalRect();
    // Guards the division further down against a canvas with no scale.
    const float scale = scaleFactor > 0.0f ? scaleFactor : 1.0f;
    const LabelRasterSize rasterSize = RasterSizeFor(label, area, scale);
    const int pixelSize = rasterSize.pixelSize;
    const int wrapWidth = rasterSize.wrapWidth;

    GpuText& t = texts[KeyOf(label)];
    t.lastFrame = frame;
    // The text and alignment are compared directly as well as the version, so a change to either
    // is noticed even if the version did not move.
    if (!t.texture || t.version != label.Version() || t.pixelSize != pixelSize || t.wrapWidth != wrapWidth ||
        t.alignment != label.alignment || t.text != label.text) {
        t.version = label.Version();
        t.pixelSize = pixelSize;
        t.wrapWidth = wrapWidth;
        t.alignment = label.alignment;
        t.text = label.text;
        t.empty = !raster.Rasterize(label.text, pixelSize, wrapWidth, LineAlignOf(label.alignment), textScratch);
        // Made even when there is nothing to show, because a nonzero name marks the entry as
        // filled in. Otherwise a label with no visible glyphs would be rasterised again every
        // frame.
        if (!t.texture) glGenTextures(1, &t.texture);
        if (!t.empty) {
            glActiveTexture(GL_TEXTURE0 + kUnitTexture);
            glBindTexture(GL_TEXTURE_2D, t.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textScratch.width, textScratch.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, textScratch.rgba.data());
            t.width = textScratch.width;
            t.height = textScratch.height;
            gl.mode = -1;
        }
        ++stats.textRenders;
    }
    if (t.empty) return;

    // Undoes the raster scale: a picture 240 pixels wide at a scale of 2 covers 120 canvas units,
    // which the canvas brings back to 240 pixels.
    Vec2 size = Vec2(static_cast<float>(t.width), static_cast<float>(t.height)) / scale;
    Vec2 lo = PlaceTextBlock(area, size, label.alignment);
    const Mat4& model = label.Owner().LocalToWorld();
    // Just for upright, unflipped labels; on a rotated one, moving by whole pixels would not line
    // the glyphs up with the pixel grid.
    if (snapToPixels && std::abs(model[0][1]) < 1e-6f && std::abs(model[1][0]) < 1e-6f && model[0][0] > 0.0f &&
        model[1][1] > 0.0f) {
        // Whole screen pixels keep the glyphs as sharp as they were rasterised.
        Vec2 at = Vec2(model * Vec4(lo, 0.0f, 1.0f));
        // Moves the corner by the rounding error, converted back to local units: at pixel 10.3
        // with a model scale of 2 the shift is -0.3 / 2 = -0.15.
        lo += (glm::round(at) - at) / Vec2(model[0][0], model[1][1]);
    }
    UiOp& op = ui.emplace_back();
    Rows(model, op.rows);
    op.rect = Vec4(lo, lo + size);
    // Top and bottom are swapped, because the raster's first row is the top of the text, while v =
    // 0 goes to the bottom edge elsewhere.
    op.uv = Vec4(0.0f, 1.0f, 1.0f, 0.0f);
    op.color = color;
    op.binding = TextureBinding{1, t.texture};
    ++stats.drawn;
}

// --- Submitting the frame: GL calls only. ---

void GlRenderer::State::UseProgram(GLuint program)
{
    // Uniform values belong to a program, so on a switch everything remembered about them is
    // dropped. The texture, sampler, blend and cull records stay, as those settings belong to the
    // context.
    if (gl.program == program) return;
    glUseProgram(program);
    gl.program = program;
    gl.mode = -1;
    gl.lit = gl.scene = gl.quad = -1;
    gl.cutoff = -1.0f;
    gl.textureTransform = Vec4(-1.0f);
}

// Brings back the "unknown" starting values, so each setting is sent again on next use. Needed at
// the start of a submit, as uploads and code outside the renderer change GL behind this record.
void GlRenderer::State::ForgetGlState() { gl = {}; }

// Writes to the program in use, so `location` must belong to it; `cached` must be the field of
// `gl` that stands for the same uniform.
void GlRenderer::State::SetInt(GLint location, int& cached, int value)
{
    if (cached == value) return;
    glUniform1i(location, value);
    cached = value;
}

void GlRenderer::State::Bind(const TextureBinding& binding, GLuint sampler)
{
    // The two programs have their own location for the mode, yet one cached value is enough
    // because UseProgram resets it.
    const GLint modeLocation = gl.program == depth.program ? depth.u.textureMode : scene.u.textureMode;
    SetInt(modeLocation, gl.mode, binding.mode);
    if (binding.mode == 0) return;
    const GLint unit = binding.mode == 1 ? kUnitTexture : kUnitTextureArray;
    // One remembered name serves both units, since GL gives 2D and array textures their names from
    // the same pool, so equal names mean the same texture on the same unit.
    if (gl.texture != binding.texture) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(binding.mode == 1 ? GL_TEXTURE_2D : GL_TEXTURE_2D_ARRAY, binding.texture);
        gl.texture = binding.texture;
    }
    if (gl.sampler != sampler) {
        glBindSampler(static_cast<GLuint>(kUnitTexture), sampler);
        glBindSampler(static_cast<GLuint>(kUnitTextureArray), sampler);
        gl.sampler = sampler;
    }
}

void GlRenderer::State::SetBlend(bool on)
{
    if (gl.blend == static_cast<int>(on)) return;
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    gl.blend = on;
}

// Clearing depth obeys this mask too, so it has to be on before a glClear of the depth buffer or
// the clear does nothing.
void GlRenderer::State::SetDepthWrite(bool on)
{
    if (gl.depthWrite == static_cast<int>(on)) return;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    gl.depthWrite = on;
}

// Clockwise faces are the front ones unless the transform mirrors. With culling off, the winding
// is left as it was and so is its record.
void GlRenderer::State::SetCull(bool on, bool mirrored)
{
    if (gl.cull != static_cast<int>(on)) {
        if (on)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        gl.cull = on;
    }
    // A mirroring transform turns the winding over.
    if (on && gl.mirrored != static_cast<int>(mirrored)) {
        glFrontFace(mirrored ? GL_CCW : GL_CW);
        gl.mirrored = mirrored;
    }
}

// Points the bound vertex array at a batch's first instance. OpenGL 3.3 and ES 3.0 have no draw
// call that takes a first instance, so the attribute offsets are moved instead: attribute
// kAttrRow0 + 2 of instance n is read from n * sizeof(InstanceData) + 32. The caller must have
// bound the vertex array the pointers are meant for.
void GlRenderer::State::PointInstances(GLuint vao, std::uint32_t firstInstance)
{
    (void)vao;
    const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    const std::size_t base = static_cast<std::size_t>(firstInstance) * sizeof(InstanceData);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint a = kAttrRow0; a <= kAttrExtra; ++a)
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + (a - kAttrRow0) * sizeof(Vec4)));
}

// Draws one rectangle with the scene program, which must be in use, and leaves blending, depth
// writes and culling to the caller. Matrix rows and colour go in as constant attributes, since the
// quad's vertex array has no instance arrays; that spares a buffer entry per UI element.
void GlRenderer::State::SubmitQuad(const Vec4 (&rows)[3], Vec4 rect, Vec4 uv, Vec4 color, const TextureBinding& binding)
{
    SetInt(scene.u.quad, gl.quad, 1);
    SetInt(scene.u.scene, gl.scene, 0);
    SetInt(scene.u.lit, gl.lit, 0);
    // A mesh drawn before may have left an alpha test behind, which would cut the soft edges off
    // pictures and text.
    if (gl.cutoff != 0.0f) {
        glUniform1f(scene.u.alphaCutoff, 0.0f);
        gl.cutoff = 0.0f;
    }
    glUniform4fv(scene.u.quadRect, 1, glm::value_ptr(rect));
    glUniform4fv(scene.u.quadUv, 1, glm::value_ptr(uv));
    for (GLuint r = 0; r < 3; ++r) glVertexAttrib4fv(kAttrRow0 + r, glm::value_ptr(rows[r]));
    glVertexAttrib4fv(kAttrInstanceColor, glm::value_ptr(color));
    Bind(binding, clampSampler);
    glBindVertexArray(quadVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats.drawCalls;
}

// Draws the casters' depth from the light, or leaves the map as it is when nothing that shapes it
// has changed.
void GlRenderer::State::SubmitShadows()
{
    EnsureShadowMap();
    // The size tests come before std::equal and memcmp, which would otherwise read past the
    // shorter side. Comparing bytes errs towards drawing: 0.0 and -0.0 count as different and
    // merely cost a redraw.
    const bool same =
        mapValid && mapLight == lightViewProjection && mapBatches.size() == shadowBatches.size() &&
        mapInstances.size() == casterCount &&
        std::equal(shadowBatches.begin(), shadowBatches.end(), mapBatches.begin(),
                   [](const GlBatch& a, const GlBatch& b) {
                       return a.vao == b.vao && a.indexCount == b.indexCount && a.batch.count == b.batch.count &&
                              a.cutoff == b.cutoff && a.twoSided == b.twoSided && a.mirrored == b.mirrored &&
                              a.binding.texture == b.binding.texture;
                   }) &&
        std::memcmp(mapInstances.data(), instances.data() + casterFirst, casterCount * sizeof(InstanceData)) == 0;
    if (same) return;
    mapDrawn = true;
    mapValid = true;
    mapLight = lightViewProjection;
    mapBatches.assign(shadowBatches.begin(), shadowBatches.end());
    mapInstances.assign(instances.begin() + casterFirst, instances.begin() + casterFirst + casterCount);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    // Must come before the clear below, which a closed depth mask would block.
    SetDepthWrite(true);
    glClear(GL_DEPTH_BUFFER_BIT);
    SetBlend(false);
    UseProgram(depth.program);
    glUniformMatrix4fv(depth.u.viewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    // Depth is pushed back by the surface's slope, against acne on lit faces.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    for (const GlBatch& b : shadowBatches) {
        const DrawItem& item = *b.batch.first;
        SetCull(!item.twoSided, item.mirrored);
        const float cutoff = item.alphaCutoff;
        if (gl.cutoff != cutoff) {
            glUniform1f(depth.u.alphaCutoff, cutoff);
            gl.cutoff = cutoff;
        }
        // Without an alpha test the texture is not sampled, and ResolveBatches has left the
        // binding empty for this pass.
        if (cutoff > 0.0f) {
            if (gl.textureTransform != item.textureTransform) {
                glUniform4fv(depth.u.textureTransform, 1, glm::value_ptr(item.textureTransform));
                gl.textureTransform = item.textureTransform;
            }
            Bind(b.binding, repeatSampler);
        }
        glBindVertexArray(b.vao);
        PointInstances(b.vao, b.batch.firstInstance);
        glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.batch.count));
        ++stats.drawCalls;
    }
    // Left on, it would push back the scene's own depths as well.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::State::SubmitBatches(const CameraPass& pass)
{
    UseProgram(scene.program);
    glUniformMatrix4fv(scene.u.viewProjection, 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
    for (std::uint32_t i = pass.firstBatch; i < pass.firstBatch + pass.batchCount; ++i) {
        const GlBatch& b = batches[i];
        const DrawItem& item = *b.batch.first;
        // A fully transparent item adds nothing to the picture. Just a batch of one can be skipped
        // on this test, as the first item's colour says nothing about the other instances.
        if (item.color.w <= 0.0f && item.transparent && b.batch.count == 1) continue;
        SetBlend(item.transparent);
        // Transparent surfaces are still tested against depth but do not write it, so they do not
        // hide things drawn after them.
        SetDepthWrite(!item.transparent);
        if (item.mesh) {
            SetCull(!item.twoSided, item.mirrored);
            SetInt(scene.u.quad, gl.quad, 0);
            SetInt(scene.u.scene, gl.scene, 1);
            SetInt(scene.u.lit, gl.lit, item.lit ? 1 : 0);
            if (gl.cutoff != item.alphaCutoff) {
                glUniform1f(scene.u.alphaCutoff, item.alphaCutoff);
                gl.cutoff = item.alphaCutoff;
            }
            if (gl.textureTransform != item.textureTransform) {
                glUniform4fv(scene.u.textureTransform, 1, glm::value_ptr(item.textureTransform));
                gl.textureTransform = item.textureTransform;
            }
            Bind(b.binding, repeatSampler);
            glBindVertexArray(b.vao);
            PointInstances(b.vao, b.batch.firstInstance);
            glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(b.batch.count));
            ++stats.drawCalls;
        } else {
            SetCull(false, false);
            // The rows come from the built instances on the CPU side, because SubmitQuad sends
            // them as constants instead of reading the instance buffer.
            const InstanceData& d = instances[b.batch.firstInstance];
            SubmitQuad(d.rows, item.quadRect, item.quadUv, item.color, b.binding);
        }
    }
}

// Replays a range of UI operations in order. Whether depth hides them is up to the caller: camera
// canvases run with the depth test on and can be covered by the scene, the overlay runs after it
// is switched off.
void GlRenderer::State::SubmitUi(std::uint32_t first, std::uint32_t count)
{
    UseProgram(scene.program);
    SetBlend(true);
    SetDepthWrite(false);
    SetCull(false, false);
    for (std::uint32_t i = first; i < first + count; ++i) {
        const UiOp& op = ui[i];
        switch (op.kind) {
        case UiOp::Kind::View: glUniformMatrix4fv(scene.u.viewProjection, 1, GL_FALSE, glm::value_ptr(op.view)); break;
        case UiOp::Kind::Clip:
            glEnable(GL_SCISSOR_TEST);
            // From two corners to corner and size: (200, 100, 300, 250) becomes 100 wide and 150
            // high at (200, 100).
            glScissor(op.box.x, op.box.y, op.box.z - op.box.x, op.box.w - op.box.y);
            break;
        case UiOp::Kind::Unclip: glDisable(GL_SCISSOR_TEST); break;
        case UiOp::Kind::Quad: SubmitQuad(op.rows, op.rect, op.uv, op.color, op.binding); break;
        }
    }
}

// Sends the built frame and reads nothing from the world, so it can run more than once per build.
// The order matters: instances first, as every mesh draw reads them, then the shadow map the scene
// samples, the cameras, the scaling and last the overlay at full size.
void GlRenderer::State::Submit()
{
    ForgetGlState();
    mapDrawn = false;
    // Clears and blits obey the scissor box too, so one left on by other code would cut them.
    glDisable(GL_SCISSOR_TEST);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1 gives 0.5
    // + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    // The frame's per-instance values go up in one piece.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)),
                 instances.empty() ? nullptr : instances.data(), GL_STREAM_DRAW);

    ApplyLight(frameLight);
    if (shadowed) {
        SubmitShadows();
        // SubmitShadows leaves the depth program in use when it draws, and the uniforms below
        // belong to the scene program.
        UseProgram(scene.program);
        glUniformMatrix4fv(scene.u.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
        glUniform2f(scene.u.shadowTexel, 1.0f / kShadowMapSize, 1.0f / kShadowMapSize);
        // About a texel and a half of the map, in world units, off the surface.
        const float texel = 2.0f / std::max(std::abs(lightViewProjection[0][0]), 1e-6f) / kShadowMapSize;
        glUniform1f(scene.u.shadowBias, texel * 1.5f);
        glActiveTexture(GL_TEXTURE0 + kUnitShadowMap);
        glBindTexture(GL_TEXTURE_2D, shadowMap);
        // No sampler object, so that the depth comparison set on the texture itself applies.
        glBindSampler(static_cast<GLuint>(kUnitShadowMap), 0);
    }
    UseProgram(scene.program);
    // Sent every frame, because the program keeps the value of the frame before.
    glUniform1i(scene.u.shadows, shadowed ? 1 : 0);

    // A 1920x1080 output at half scale draws the scene into a 960x540 target first and stretches
    // it below. At equal sizes the scene goes straight to the output, without the extra copy.
    const bool scaled = frameSceneWidth != outputWidth || frameSceneHeight != outputHeight;
    if (scaled) {
        EnsureSceneTarget(frameSceneWidth, frameSceneHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(output));
    }
    glViewport(0, 0, frameSceneWidth, frameSceneHeight);
    glClearColor(background.x, background.y, background.z, background.w);
    SetDepthWrite(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const CameraPass& pass : passes) {
        // The UI of the camera before switched depth writes off. Each camera starts with empty
        // depth but keeps the colour, so a later camera paints over the earlier ones wherever it
        // draws.
        SetDepthWrite(true);
        glClear(GL_DEPTH_BUFFER_BIT);
        SubmitBatches(pass);
        SubmitUi(pass.firstUi, pass.uiCount);
    }
    glDisable(GL_DEPTH_TEST);

    if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(output));
        // Colour only: nothing after this needs the scene's depth, and GL does not allow linear
        // filtering when depth is copied.
        glBlitFramebuffer(0, 0, frameSceneWidth, frameSceneHeight, 0, 0, outputWidth, outputHeight, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(output));
    }
    glViewport(0, 0, outputWidth, outputHeight);
    SubmitUi(overlayFirstUi, static_cast<std::uint32_t>(ui.size()) - overlayFirstUi);

    // Leaves plain settings for whatever uses the context next. These calls bypass the record in
    // `gl`, which the next submit forgets first.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CW);
    glBindVertexArray(0);
    // A sampler left bound would override the filtering of textures other code puts on these
    // units.
    glBindSampler(static_cast<GLuint>(kUnitTexture), 0);
    glBindSampler(static_cast<GLuint>(kUnitTextureArray), 0);
}

// Keeps an offscreen target of exactly this size. When the size changes the same names get new
// storage, so nothing has to be deleted; the framebuffer is left bound.
void GlRenderer::State::EnsureSceneTarget(int width, int height)
{
    if (sceneFbo && sceneWidth == width && sceneHeight == height) return;
    if (!sceneFbo) {
        glGenFramebuffers(1, &sceneFbo);
        glGenTextures(1, &sceneColor);
        glGenRenderbuffers(1, &sceneDepth);
    }
    glActiveTexture(GL_TEXTURE0 + kUnitTexture);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    sceneWidth = width;
    sceneHeight = height;
    // The upload unit now holds sceneColor, so the remembered texture name no longer matches it.
    gl.texture = 0;
}

// Made once, on the first frame with shadows, and kept, as the size is fixed.
void GlRenderer::State::EnsureShadowMap()
{
    if (shadowFbo) return;
    // A depth texture that compares as it is sampled (and filters the comparisons), which
    // OpenGL ES 3.0 and WebGL 2 have as well.
    glGenTextures(1, &shadowMap);
    glActiveTexture(GL_TEXTURE0 + kUnitShadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    // The framebuffer has depth and no colour, so drawing and reading of colour are switched off;
    // OpenGL 3.3 would otherwise call it incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

// Frees the GPU copies of objects that are gone or have not been drawn for a while. What this
// frame drew carries the current frame number, so as long as its objects live it stays for
// SubmitLastFrame.
void GlRenderer::State::Evict()
{
    // An entry last used in frame 100 is stale from frame 221. As Render calls this on every 60th
    // frame, it goes in frame 240; entries of dead objects go at the next call whatever their age.
    auto stale = [&](std::uint64_t key, std::uint64_t last) { return last + kEvictAfterFrames < frame || !Alive(key); };
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (stale(it->first, it->second.lastFrame)) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (stale(it->first, it->second.lastFrame)) {
            if (it->second.plain) glDeleteTextures(1, &it->second.plain);
            if (it->second.srgb) glDeleteTextures(1, &it->second.srgb);
            if (it->second.layered) glDeleteTextures(1, &it->second.layered);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts.begin(); it != texts.end();) {
        if (stale(it->first, it->second.lastFrame)) {
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
    // GL may hand a deleted name out again, and a remembered one would then pass for a texture
    // that is no longer bound.
    gl.texture = 0;
}

// Builds and sends one frame into the framebuffer the caller has bound. The frame number moves on
// before the build, which stamps cache entries with it, and the eviction comes last, after
// everything has been drawn.
void GlRenderer::Render(World& world, int width, int height)
{
    State& s = *m_state;
    ++s.frame;
    s.stats = {};
    // A minimised window may report 0; at least 1 keeps the sizes usable for framebuffers.
    width = std::max(width, 1);
    height = std::max(height, 1);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.output);
    s.Build(world, width, height);
    // New geometry or pixels may sit under an unchanged instance.
    if (s.stats.meshUploads > 0 || s.stats.textureUploads > 0) s.mapValid = false;
    s.Submit();
    if (s.frame % 60 == 0) s.Evict();
}

// Sends the last built frame again to the same framebuffer, without a new build or any change to
// the caches.
void GlRenderer::SubmitLastFrame()
{
    State& s = *m_state;
    // The counts made during the build still describe this frame, so they are put back after the
    // submit has added its draw calls a second time.
    const RenderStats built = s.stats;
    s.stats.drawCalls = 0;
    // A frame that drew its shadow map draws it again, as it did.
    if (s.mapDrawn) s.mapValid = false;
    s.Submit();
    s.stats = built;
}

} // namespace spy
