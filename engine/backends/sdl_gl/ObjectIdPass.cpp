/*
 * Draws the main camera's view with a flat number per pixel in place of a colour and reads it back
 * as integers. Create() links one program and makes a unit quad and a sampler; Render() builds a
 * draw list, asks the caller for each drawn item's number, packs it into a colour and unpacks the
 * bytes after the read. GL copies of meshes and textures stay in State between frames, keyed by
 * object id and uploaded again when the source's version differs. Creation, rendering and
 * destruction need the same GL context current.
 */
#include "engine/backends/sdl_gl/ObjectIdPass.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/backends/sdl_gl/detail/DrawList.h"
#include "engine/backends/sdl_gl/detail/Gl.h"
#include "engine/backends/sdl_gl/detail/GlShaders.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/spatial/Camera.h"

namespace spy {

namespace {

// After the context's shader header (GlShaderHeader: its version and precision).
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
uniform mat4 uModelViewProjection;
uniform int uQuad;
uniform vec4 uQuadRect;
uniform vec4 uQuadUv;
uniform vec4 uTextureTransform;
out vec2 vUv;
void main()
{
    vec3 position = aPosition;
    vec2 uv = aUv * uTextureTransform.xy + uTextureTransform.zw;
    if (uQuad == 1) {
        position = vec3(mix(uQuadRect.xy, uQuadRect.zw, aPosition.xy), 0.0);
        uv = mix(uQuadUv.xy, uQuadUv.zw, aPosition.xy);
    }
    vUv = uv;
    gl_Position = uModelViewProjection * vec4(position, 1.0);
}
)";

// Alpha only decides whether a fragment counts: one below uCutoff is discarded and leaves neither
// number nor depth behind, the others write uId untouched by alpha or texture colour.
constexpr const char* kFragmentShader = R"(
in vec2 vUv;
uniform vec4 uId;
uniform float uAlpha;
uniform float uCutoff;
uniform int uTextured;
uniform sampler2D uTexture;
out vec4 fragColor;
void main()
{
    float alpha = uAlpha;
    if (uTextured == 1) alpha *= texture(uTexture, vUv).a;
    if (alpha < uCutoff) discard;
    fragColor = uId;
}
)";

/// Blended draws hide what is behind them only where they are at least this opaque.
constexpr float kBlendedCutoff = 0.5f;

// Slot above, generation below: slot 2 with generation 5 gives 0x0000000200000005. Two ids that
// share a slot but differ in generation therefore get separate cache entries.
std::uint64_t KeyOf(const Object& object)
{
    ObjectId id = object.Id();
    return (static_cast<std::uint64_t>(id.slot) << 32) | id.generation;
}

// GL copy of one mesh. A vao of 0 means nothing has been made yet, count is the number of indices,
// and version is the mesh version last uploaded.
struct IdMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    std::uint32_t version = 0;
};

// GL copy of one texture, with the source version its texels came from; a texture of 0 means none
// made yet.
struct IdTexture {
    GLuint texture = 0;
    std::uint32_t version = 0;
};

} // namespace

// Handles start at 0 and are checked before deletion, so a pass that fails halfway through
// Create() can still be destroyed.
struct ObjectIdPass::State {
    GLuint program = 0;
    // Uniform locations; GL ignores writes to location -1, so a uniform missing from the program
    // does no harm.
    GLint mvp = -1, quad = -1, quadRect = -1, quadUv = -1, textureTransform = -1, id = -1, alpha = -1, cutoff = -1,
          textured = -1, texture = -1;
    GLuint quadVao = 0, quadVbo = 0, sampler = 0;
    std::unordered_map<std::uint64_t, IdMesh> meshes;
    std::unordered_map<std::uint64_t, IdTexture> textures;
    // Staging memory for vertex uploads, kept so that its capacity is reused from one mesh to the
    // next.
    std::vector<float> scratch;
    std::vector<std::uint8_t> pixels;
    DrawList drawList;

    // Deletes GL objects directly, so the context that made them must be current.
    ~State()
    {
        for (auto& [key, m] : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ebo);
        }
        for (auto& [key, t] : textures) glDeleteTextures(1, &t.texture);
        if (sampler) glDeleteSamplers(1, &sampler);
        if (quadVbo) glDeleteBuffers(1, &quadVbo);
        if (quadVao) glDeleteVertexArrays(1, &quadVao);
        if (program) glDeleteProgram(program);
    }

    // Returns the mesh's GL copy, uploading only on first use or after a version change. The
    // reference survives later insertions, since unordered_map does not move its elements. An
    // upload ends with no vertex array bound, so the caller must bind the returned one itself.
    const IdMesh& MeshFor(const Mesh& mesh)
    {
        IdMesh& g = meshes[KeyOf(mesh)];
        if (g.vao && g.version == mesh.Version()) return g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
        }
        const std::size_t n = mesh.positions.size();
        // Five floats per vertex, position then uv: vertex 2 starts at float 10.
        scratch.resize(n * 5);
        for (std::size_t i = 0; i < n; ++i) {
            const Vec3& p = mesh.positions[i];
            // Vertices beyond the end of a short or empty uv list get (0, 0).
            const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0.0f);
            float* v = &scratch[i * 5];
            v[0] = p.x, v[1] = p.y, v[2] = p.z, v[3] = uv.x, v[4] = uv.y;
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)), scratch.data(),
                     GL_STATIC_DRAW);
        // The index buffer binding is recorded in the bound vertex array, so this has to happen
        // between binding g.vao and unbinding it.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        // Locations 0 and 2 match the vertex shader's layout. The stride is 20 bytes and the uvs
        // begin at byte 12, after three floats.
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(mesh.indices.size());
        g.version = mesh.Version();
        return g;
    }

    // Returns 0 when the picture has no area or fewer than w × h × 4 bytes (64 × 32 needs 8192);
    // Render() then draws the item untextured, with its colour's alpha alone.
    GLuint TextureFor(const Texture& source)
    {
        const int w = source.Width(), h = source.Height();
        if (w <= 0 || h <= 0 || source.Pixels().size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u)
            return 0;
        IdTexture& t = textures[KeyOf(source)];
        if (t.texture && t.version == source.Version()) return t.texture;
        if (!t.texture) glGenTextures(1, &t.texture);
        // Binds on the active unit, which Render() has set to unit 0, the one the shader samples.
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, source.Pixels().data());
        // The pass's sampler minifies through mipmaps; without the full chain the texture would be
        // incomplete and its alpha could not be sampled.
        glGenerateMipmap(GL_TEXTURE_2D);
        t.version = source.Version();
        return t.texture;
    }
};

ObjectIdPass::ObjectIdPass() : m_state(std::make_unique<State>()) {}

ObjectIdPass::~ObjectIdPass() = default;

Result<std::unique_ptr<ObjectIdPass>> ObjectIdPass::Create()
{
    if (std::string found; !CurrentGlContextIsUsable(found))
        return MakeError("ObjectIdPass: needs a current OpenGL 3.3 or OpenGL ES 3.0 context, found " + found);
    auto program = LinkProgram(kVertexShader, kFragmentShader, "ObjectIdPass", "");
    if (!program) return program.GetError();
    std::unique_ptr<ObjectIdPass> pass(new ObjectIdPass());
    State& s = *pass->m_state;
    // State owns the program from here on, so a later error return deletes it along with the pass.
    s.program = program.Value();
    auto at = [&](const char* name) { return glGetUniformLocation(s.program, name); };
    s.mvp = at("uModelViewProjection");
    s.quad = at("uQuad");
    s.quadRect = at("uQuadRect");
    s.quadUv = at("uQuadUv");
    s.textureTransform = at("uTextureTransform");
    s.id = at("uId");
    s.alpha = at("uAlpha");
    s.cutoff = at("uCutoff");
    s.textured = at("uTextured");
    s.texture = at("uTexture");
    glUseProgram(s.program);
    // The sampler uniform keeps its value in the program, so Render() only has to bind textures on
    // unit 0.
    glUniform1i(s.texture, 0);

    // Corners in triangle strip order. The vertex shader uses them as mix factors: with uQuadRect
    // (-1, -2, 3, 4), corner (1, 0) lands at (3, -2).
    const float corners[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    glGenVertexArrays(1, &s.quadVao);
    glBindVertexArray(s.quadVao);
    glGenBuffers(1, &s.quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    // The quad has no uv array, so aUv reads this constant; the shader replaces the uv computed
    // from it when uQuad is 1.
    glVertexAttrib2f(2, 0.0f, 0.0f);
    glBindVertexArray(0);
    glGenSamplers(1, &s.sampler);
    // Nearest texels: an id picture has no business blending a sprite's edge.
    glSamplerParameteri(s.sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    // Repeats, so texture coordinates outside 0..1 tile as they do in the drawn frame.
    glSamplerParameteri(s.sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(s.sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(s.sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        return MakeError(fmt::format("ObjectIdPass: setting up failed with GL error 0x{:x}", static_cast<unsigned>(e)));
    return pass;
}

// Clears, draws if there is something to look through, then reads back in either case, so `ids` is
// always resized and filled. Sizes below 1 are raised to 1.
void ObjectIdPass::Render(World& world, int width, int height, const IdOf& idOf, std::vector<std::uint32_t>& ids)
{
    State& s = *m_state;
    width = std::max(width, 1);
    height = std::max(height, 1);
    glViewport(0, 0, width, height);
    // Blending would mix two numbers into a third, and a scissor box would confine the clear to
    // part of the picture.
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // glClear honours the depth mask, so depth writes must be on before it.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Camera* camera = Camera::Main();
    const RenderWorld* renderWorld = world.Find<RenderWorld>();
    if (camera && renderWorld) {
        glUseProgram(s.program);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glCullFace(GL_BACK);
        glActiveTexture(GL_TEXTURE0);
        // A bound sampler overrides the filter and wrap settings of whatever texture sits on the
        // unit.
        glBindSampler(0, s.sampler);
        DrawView view = DrawView::FromCamera(*camera);
        s.drawList.Build(renderWorld->Renderers(), view);
        for (const DrawItem& item : s.drawList.Items()) {
            // Texture alpha is at most 1 and can only lower the product, so no fragment of this
            // item could reach the cutoff.
            if (item.transparent && item.color.w < kBlendedCutoff) continue;
            // Only 24 bits fit in the three colour channels, lowest byte in red: 0x123456 becomes
            // bytes 0x56, 0x34, 0x12. Dividing by 255 lets an 8-bit channel store each byte
            // exactly.
            const std::uint32_t id = idOf(*item.renderer) & 0xffffffu;
            const Vec4 encoded(static_cast<float>(id & 0xffu) / 255.0f, static_cast<float>((id >> 8) & 0xffu) / 255.0f,
                               static_cast<float>((id >> 16) & 0xffu) / 255.0f, 1.0f);
            glUniform4fv(s.id, 1, glm::value_ptr(encoded));
            glUniform1f(s.alpha, item.color.w);
            // Colour alpha 0.8 over a texel of 0.5 gives 0.4: dropped in a blended draw, kept in
            // an opaque one whose cutoff is 0.
            glUniform1f(s.cutoff, item.transparent ? kBlendedCutoff : item.alphaCutoff);
            // Blended draws keep the frame's rule: tested against the depth, never writing it,
            // so their draw order decides between them.
            glDepthMask(item.transparent ? GL_FALSE : GL_TRUE);
            GLuint texture = item.texture ? s.TextureFor(*item.texture) : 0;
            glUniform1i(s.textured, texture ? 1 : 0);
            if (texture) glBindTexture(GL_TEXTURE_2D, texture);
            const Mat4 mvp = view.viewProjection * *item.localToWorld;
            glUniformMatrix4fv(s.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
            if (item.mesh) {
                // Mirroring reverses the winding on screen, so the front face turns with it;
                // otherwise culling would remove the faces turned to the camera.
                glFrontFace(item.mirrored ? GL_CCW : GL_CW);
                if (item.twoSided)
                    glDisable(GL_CULL_FACE);
                else
                    glEnable(GL_CULL_FACE);
                glUniform1i(s.quad, 0);
                glUniform4fv(s.textureTransform, 1, glm::value_ptr(item.textureTransform));
                const IdMesh& g = s.MeshFor(*item.mesh);
                glBindVertexArray(g.vao);
                glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
            } else {
                // A quad seen from behind, or with a rectangle running backwards, has the opposite
                // winding and must still draw.
                glDisable(GL_CULL_FACE);
                glUniform1i(s.quad, 1);
                glUniform4fv(s.quadRect, 1, glm::value_ptr(item.quadRect));
                glUniform4fv(s.quadUv, 1, glm::value_ptr(item.quadUv));
                glBindVertexArray(s.quadVao);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
        }
        glBindVertexArray(0);
        // Left bound, the sampler would impose nearest filtering on textures that later code draws
        // through unit 0.
        glBindSampler(0, 0);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    }
    glFinish();
    s.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, s.pixels.data());
    // Pixel (x, y) is at y × width + x with row 0 at the bottom: in a picture 4 wide, (1, 2) is
    // ids[9].
    ids.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Reverses the packing: bytes 0x56, 0x34, 0x12 give 0x123456 again. Alpha is ignored and the
    // top byte stays 0.
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<std::uint32_t>(s.pixels[i * 4]) | (static_cast<std::uint32_t>(s.pixels[i * 4 + 1]) << 8) |
                 (static_cast<std::uint32_t>(s.pixels[i * 4 + 2]) << 16);
}

} // namespace spy
