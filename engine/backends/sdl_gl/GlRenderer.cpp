#include "engine/backends/sdl_gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/backends/sdl_gl/detail/DrawList.h"
#include "engine/backends/sdl_gl/detail/Gl.h"
#include "engine/backends/sdl_gl/detail/TextRaster.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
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

// The shader language header (desktop or ES) goes before each of these.
//
// Two kinds of draw share the program. Scene draws (meshes, uScene = 1) work in linear light:
// the base colour is decoded from sRGB when its material writes it so (uColorSrgb), textures are
// sRGB textures the sampler decodes, vertex colours are uploaded linear, and the result is
// encoded to sRGB as the last step, so the frame holds sRGB values on every GL (no reliance on
// an sRGB framebuffer, which WebGL 2 cannot be asked for). Picture draws (UI, text, sprites,
// uScene = 0) show their texels and colours as they are.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModelViewProjection;
uniform mat3 uNormalMatrix;
uniform int uQuad;
uniform vec4 uQuadRect;
uniform vec4 uQuadUv;
uniform vec4 uTextureTransform;
uniform vec4 uColor;
uniform int uColorSrgb;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
vec3 DecodeSrgb(vec3 c)
{
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
void main()
{
    vec3 position = aPosition;
    vec2 uv = aUv * uTextureTransform.xy + uTextureTransform.zw;
    if (uQuad == 1) {
        position = vec3(mix(uQuadRect.xy, uQuadRect.zw, aPosition.xy), 0.0);
        uv = mix(uQuadUv.xy, uQuadUv.zw, aPosition.xy);
    }
    vec4 base = uColor;
    if (uColorSrgb == 1) base.rgb = DecodeSrgb(base.rgb);
    vNormal = uNormalMatrix * aNormal;
    vUv = uv;
    vColor = base * aColor;
    gl_Position = uModelViewProjection * vec4(position, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform float uAlphaCutoff;
uniform int uTextureMode;
uniform sampler2D uTexture;
uniform sampler2DArray uTextureArray;
uniform float uLayer;
uniform int uLit;
uniform int uScene;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
vec3 EncodeSrgb(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void main()
{
    vec4 color = vColor;
    if (uTextureMode == 1) color *= texture(uTexture, vUv);
    else if (uTextureMode == 2) color *= texture(uTextureArray, vec3(vUv, uLayer));
    if (color.a < uAlphaCutoff) discard;
    if (uLit == 1) {
        // The back of a two-sided surface faces the other way.
        vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
        color.rgb *= uAmbient + uLightColor * max(dot(n, uToLight), 0.0);
    }
    if (uScene == 1) color.rgb = EncodeSrgb(color.rgb);
    fragColor = color;
}
)";

/// Frames a GPU copy may go unused before it is freed.
constexpr std::uint64_t kEvictAfterFrames = 120;

std::uint64_t KeyOf(const Object& object)
{
    ObjectId id = object.Id();
    return (static_cast<std::uint64_t>(id.slot) << 32) | id.generation;
}

bool Alive(std::uint64_t key)
{
    return ObjectRegistry::Resolve(ObjectId{static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key)}) !=
           nullptr;
}

Result<GLuint> CompileShader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    const char* parts[] = {GlShaderHeader(), source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        return MakeError(fmt::format("GlRenderer: the {} shader does not compile: {}",
                                     kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log));
    }
    return shader;
}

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
    float layer = 0.0f;
};

TextLineAlign LineAlign(TextAlignment a)
{
    switch (a) {
    case TextAlignment::UpperLeft:
    case TextAlignment::MiddleLeft:
    case TextAlignment::LowerLeft: return TextLineAlign::Left;
    case TextAlignment::UpperRight:
    case TextAlignment::MiddleRight:
    case TextAlignment::LowerRight: return TextLineAlign::Right;
    default: return TextLineAlign::Center;
    }
}

} // namespace

struct GlRenderer::State {
    GLuint program = 0;
    struct {
        GLint modelViewProjection, normalMatrix, quad, quadRect, quadUv, textureTransform, color, textureMode, texture,
            textureArray, layer, lit, toLight, lightColor, ambient, alphaCutoff, colorSrgb, scene;
    } u{};
    GLuint quadVao = 0;
    GLuint quadVbo = 0;
    GLuint repeatSampler = 0;
    GLuint clampSampler = 0;
    GLuint sceneFbo = 0;
    GLuint sceneColor = 0;
    GLuint sceneDepth = 0;
    int sceneWidth = 0;
    int sceneHeight = 0;

    LightSettings light;
    RenderStats stats;
    std::uint64_t frame = 0;

    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::unordered_map<std::uint64_t, GpuText> texts;
    TextRaster raster;
    TextImage textScratch;
    std::vector<float> vertexScratch;
    std::vector<Vec3> normalScratch;
    std::vector<std::uint8_t> layerScratch;

    DrawList drawList;
    std::vector<Component*> cameraScratch;
    std::vector<Camera*> cameras;
    std::vector<std::pair<Canvas*, std::size_t>> canvases;
    bool warnedStrip = false;

    // The pixel size of the target the UI is drawn into, and the scissor box of the clips
    // (x0, y0, x1, y1) while one is in force.
    int targetWidth = 1;
    int targetHeight = 1;
    bool clipping = false;
    glm::ivec4 clipBox{0};

    // Per-draw state already set, so repeated values cost no GL call.
    int boundMode = -1;
    GLuint boundTexture = 0;
    GLenum frontFace = GL_CW;

    ~State();
    void Apply(const LightSettings& l);
    const GpuMesh* MeshFor(const Mesh& mesh);
    /// The texture as pictures show it (`srgb` false) or as meshes sample it, decoded to linear
    /// light; a layerIndex of 0 or more asks for the layered copy (meshes only).
    TextureBinding TextureFor(const Texture& texture, float layerIndex, bool srgb);
    void Bind(const TextureBinding& binding, GLuint sampler);
    void DrawScene(const DrawView& view);
    void DrawCanvas(const Canvas& canvas, const Mat4& viewProjection, bool snapToPixels);
    void DrawUITree(const SceneObject& object, const Mat4& viewProjection, float scaleFactor, bool snapToPixels);
    /// A rectangle's bounds in pixels of the current target, clamped to it.
    glm::ivec4 ScreenBox(const UIRect& rect, const Mat4& viewProjection) const;
    void DrawImage(const UIImage& image, const Mat4& viewProjection, float alpha);
    void DrawLabel(const TextLabel& label, const Mat4& viewProjection, float scaleFactor, bool snapToPixels,
                   float alpha);
    void DrawQuad(const Mat4& modelViewProjection, Vec4 rect, Vec4 uv, Vec4 color, const TextureBinding& binding);
    void EnsureSceneTarget(int width, int height);
    void Evict();
};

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
    if (repeatSampler) glDeleteSamplers(1, &repeatSampler);
    if (clampSampler) glDeleteSamplers(1, &clampSampler);
    if (quadVbo) glDeleteBuffers(1, &quadVbo);
    if (quadVao) glDeleteVertexArrays(1, &quadVao);
    if (program) glDeleteProgram(program);
}

GlRenderer::GlRenderer() : m_state(std::make_unique<State>()) {}

GlRenderer::~GlRenderer() = default;

Result<std::unique_ptr<GlRenderer>> GlRenderer::Create()
{
    if (std::string found; !CurrentGlContextIsUsable(found))
        return MakeError(
            fmt::format("GlRenderer: needs a current OpenGL 3.3 or OpenGL ES 3.0 context, found {}", found));
    auto vs = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    if (!vs) return vs.GetError();
    auto fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!fs) {
        glDeleteShader(vs.Value());
        return fs.GetError();
    }
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    State& s = *r->m_state;
    s.program = glCreateProgram();
    glAttachShader(s.program, vs.Value());
    glAttachShader(s.program, fs.Value());
    glLinkProgram(s.program);
    glDeleteShader(vs.Value());
    glDeleteShader(fs.Value());
    GLint linked = 0;
    glGetProgramiv(s.program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = {};
        glGetProgramInfoLog(s.program, sizeof log, nullptr, log);
        return MakeError(fmt::format("GlRenderer: the shader program does not link: {}", log));
    }
    auto at = [&](const char* name) { return glGetUniformLocation(s.program, name); };
    s.u.modelViewProjection = at("uModelViewProjection");
    s.u.normalMatrix = at("uNormalMatrix");
    s.u.quad = at("uQuad");
    s.u.quadRect = at("uQuadRect");
    s.u.quadUv = at("uQuadUv");
    s.u.textureTransform = at("uTextureTransform");
    s.u.color = at("uColor");
    s.u.textureMode = at("uTextureMode");
    s.u.texture = at("uTexture");
    s.u.textureArray = at("uTextureArray");
    s.u.layer = at("uLayer");
    s.u.lit = at("uLit");
    s.u.toLight = at("uToLight");
    s.u.lightColor = at("uLightColor");
    s.u.ambient = at("uAmbient");
    s.u.alphaCutoff = at("uAlphaCutoff");
    s.u.colorSrgb = at("uColorSrgb");
    s.u.scene = at("uScene");
    glUseProgram(s.program);
    glUniform1i(s.u.texture, 0);
    glUniform1i(s.u.textureArray, 1);

    const float corners[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    glGenVertexArrays(1, &s.quadVao);
    glBindVertexArray(s.quadVao);
    glGenBuffers(1, &s.quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glVertexAttrib3f(1, 0.0f, 0.0f, -1.0f);
    glVertexAttrib2f(2, 0.0f, 0.0f);
    glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    glBindVertexArray(0);

    glGenSamplers(1, &s.repeatSampler);
    glSamplerParameteri(s.repeatSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(s.repeatSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(s.repeatSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(s.repeatSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenSamplers(1, &s.clampSampler);
    glSamplerParameteri(s.clampSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s.clampSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s.clampSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(s.clampSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    s.Apply(s.light);
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        return MakeError(fmt::format("GlRenderer: setting up failed with GL error 0x{:x}", static_cast<unsigned>(e)));
    return r;
}

const LightSettings& GlRenderer::Light() const { return m_state->light; }

void GlRenderer::SetLight(const LightSettings& light)
{
    LightSettings l = light;
    if (glm::dot(l.direction, l.direction) <= 0.0f) l.direction = m_state->light.direction;
    m_state->light = l;
    m_state->Apply(l);
}

const RenderStats& GlRenderer::LastStats() const { return m_state->stats; }

void GlRenderer::State::Apply(const LightSettings& l)
{
    glUseProgram(program);
    Vec3 toLight = -glm::normalize(l.direction);
    glUniform3fv(u.toLight, 1, glm::value_ptr(toLight));
    glUniform3fv(u.lightColor, 1, glm::value_ptr(l.color));
    glUniform3fv(u.ambient, 1, glm::value_ptr(l.ambient));
}

const GpuMesh* GlRenderer::State::MeshFor(const Mesh& mesh)
{
    GpuMesh& g = meshes[KeyOf(mesh)];
    g.lastFrame = frame;
    if (g.vao && g.version == mesh.Version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    const std::size_t n = mesh.positions.size();
    const bool hasNormals = mesh.normals.size() == n;
    if (!hasNormals) {
        // Smooth normals from the faces, for meshes made without them.
        normalScratch.assign(n, Vec3(0.0f));
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            if (a >= n || b >= n || c >= n) continue;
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
    const std::size_t floats = hasColors ? 12 : 8;
    vertexScratch.resize(n * floats);
    for (std::size_t i = 0; i < n; ++i) {
        float* v = &vertexScratch[i * floats];
        Vec3 p = mesh.positions[i];
        Vec3 normal = hasNormals ? mesh.normals[i] : normalScratch[i];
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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(floats * sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    if (hasColors) {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8 * sizeof(float)));
    } else {
        // Without an array the attribute reads the constant white set at creation.
        glDisableVertexAttribArray(3);
    }
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    g.version = mesh.Version();
    ++stats.meshUploads;
    return &g;
}

TextureBinding GlRenderer::State::TextureFor(const Texture& texture, float layerIndex, bool srgb)
{
    const int w = texture.Width(), h = texture.Height();
    if (w <= 0 || h <= 0 || texture.Pixels().size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u)
        return {};
    GpuTexture& g = textures[KeyOf(texture)];
    g.lastFrame = frame;
    const int layers = h / w;
    const bool layered = layerIndex >= 0.0f && layers >= 2 && h % w == 0;
    if (layerIndex >= 0.0f && !layered && h != w && !warnedStrip) {
        warnedStrip = true;
        Log::Warning(fmt::format("GlRenderer: texture \"{}\" ({}x{}) has a _LayerIndex but is not a strip of square "
                                 "layers; drawing it whole",
                                 texture.Path(), w, h));
    }
    const std::uint8_t* pixels = texture.Pixels().data();
    if (layered) {
        if (!g.layered || g.layeredVersion != texture.Version() || g.layers != layers) {
            if (!g.layered) glGenTextures(1, &g.layered);
            glBindTexture(GL_TEXTURE_2D_ARRAY, g.layered);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_SRGB8_ALPHA8, w, w, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            const std::size_t layerBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(w) * 4u;
            // Rows run bottom-up, so the picture's top square (layer 0) is the last block of rows.
            for (int i = 0; i < layers; ++i)
                glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, i, w, w, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                pixels + static_cast<std::size_t>(layers - 1 - i) * layerBytes);
            glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
            g.layeredVersion = texture.Version();
            g.layers = layers;
            boundMode = -1;
            ++stats.textureUploads;
        }
        float layer = std::clamp(std::round(layerIndex), 0.0f, static_cast<float>(layers - 1));
        return {2, g.layered, layer};
    }
    GLuint& name = srgb ? g.srgb : g.plain;
    std::uint32_t& version = srgb ? g.srgbVersion : g.plainVersion;
    if (!name || version != texture.Version()) {
        if (!name) glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glGenerateMipmap(GL_TEXTURE_2D);
        version = texture.Version();
        boundMode = -1;
        ++stats.textureUploads;
    }
    return {1, name, 0.0f};
}

void GlRenderer::State::Bind(const TextureBinding& binding, GLuint sampler)
{
    if (binding.mode != boundMode) glUniform1i(u.textureMode, binding.mode);
    if (binding.mode == 1) {
        if (boundMode != 1 || boundTexture != binding.texture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, binding.texture);
        }
        glBindSampler(0, sampler);
    } else if (binding.mode == 2) {
        if (boundMode != 2 || boundTexture != binding.texture) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D_ARRAY, binding.texture);
        }
        glBindSampler(1, sampler);
        glUniform1f(u.layer, binding.layer);
    }
    boundMode = binding.mode;
    boundTexture = binding.texture;
}

void GlRenderer::State::DrawScene(const DrawView& view)
{
    bool blending = false;
    bool depthWrites = true;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const DrawItem& item : drawList.Items()) {
        if (item.color.w <= 0.0f && item.transparent) continue;
        if (item.transparent != blending) {
            blending = item.transparent;
            if (blending)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
        }
        if (depthWrites == item.transparent) {
            depthWrites = !item.transparent;
            glDepthMask(depthWrites ? GL_TRUE : GL_FALSE);
        }
        Mat4 mvp = view.viewProjection * item.localToWorld;
        TextureBinding binding;
        if (item.texture)
            binding = TextureFor(*item.texture, item.mesh ? item.layerIndex : -1.0f, item.mesh != nullptr);
        if (item.mesh) {
            const GpuMesh* g = MeshFor(*item.mesh);
            glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.localToWorld));
            // A mirroring transform turns the winding over.
            GLenum front = glm::determinant(glm::mat3(item.localToWorld)) < 0.0f ? GL_CCW : GL_CW;
            if (front != frontFace) {
                frontFace = front;
                glFrontFace(front);
            }
            if (item.twoSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            glUniformMatrix4fv(u.modelViewProjection, 1, GL_FALSE, glm::value_ptr(mvp));
            glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
            glUniform1i(u.quad, 0);
            glUniform4fv(u.textureTransform, 1, glm::value_ptr(item.textureTransform));
            glUniform4fv(u.color, 1, glm::value_ptr(item.color));
            glUniform1i(u.lit, item.lit ? 1 : 0);
            glUniform1i(u.scene, 1);
            glUniform1i(u.colorSrgb, item.colorSrgb ? 1 : 0);
            glUniform1f(u.alphaCutoff, item.alphaCutoff);
            Bind(binding, repeatSampler);
            glBindVertexArray(g->vao);
            glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
            stats.triangles += g->indexCount / 3;
        } else {
            glDisable(GL_CULL_FACE);
            glUniform1i(u.lit, 0);
            DrawQuad(mvp, item.quadRect, item.quadUv, item.color, binding);
        }
        ++stats.drawCalls;
    }
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

void GlRenderer::State::DrawQuad(const Mat4& modelViewProjection, Vec4 rect, Vec4 uv, Vec4 color,
                                 const TextureBinding& binding)
{
    glUniformMatrix4fv(u.modelViewProjection, 1, GL_FALSE, glm::value_ptr(modelViewProjection));
    glUniform1i(u.quad, 1);
    glUniform1i(u.scene, 0);
    glUniform1i(u.colorSrgb, 0);
    glUniform1f(u.alphaCutoff, 0.0f);
    glUniform4fv(u.quadRect, 1, glm::value_ptr(rect));
    glUniform4fv(u.quadUv, 1, glm::value_ptr(uv));
    glUniform4fv(u.color, 1, glm::value_ptr(color));
    Bind(binding, clampSampler);
    glBindVertexArray(quadVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void GlRenderer::State::DrawCanvas(const Canvas& canvas, const Mat4& viewProjection, bool snapToPixels)
{
    glUniform1i(u.lit, 0);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    DrawUITree(canvas.Owner(), viewProjection, canvas.ScaleFactor(), snapToPixels);
}

void GlRenderer::State::DrawUITree(const SceneObject& object, const Mat4& viewProjection, float scaleFactor,
                                   bool snapToPixels)
{
    float alpha = -1.0f;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        const TypeInfo& type = c->GetType();
        const bool image = type.IsA(UIImage::StaticType());
        const bool label = !image && type.IsA(TextLabel::StaticType());
        if ((!image && !label) || !c->IsActiveAndEnabled()) continue;
        if (alpha < 0.0f) alpha = EffectiveAlpha(object);
        if (alpha <= 0.0f) break;
        if (image)
            DrawImage(*static_cast<const UIImage*>(c), viewProjection, alpha);
        else
            DrawLabel(*static_cast<const TextLabel*>(c), viewProjection, scaleFactor, snapToPixels, alpha);
    }
    const bool wasClipping = clipping;
    const glm::ivec4 outerBox = clipBox;
    if (const UIRect* rect = ClipsChildren(object) ? object.GetComponent<UIRect>() : nullptr) {
        glm::ivec4 box = ScreenBox(*rect, viewProjection);
        if (clipping)
            box = glm::ivec4(std::max(box.x, clipBox.x), std::max(box.y, clipBox.y), std::min(box.z, clipBox.z),
                             std::min(box.w, clipBox.w));
        box.z = std::max(box.z, box.x);
        box.w = std::max(box.w, box.y);
        clipping = true;
        clipBox = box;
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x, box.y, box.z - box.x, box.w - box.y);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        const SceneObject* child = object.Child(i);
        if (child->IsActiveInHierarchy() && !child->IsDestroying())
            DrawUITree(*child, viewProjection, scaleFactor, snapToPixels);
    }
    if (clipping != wasClipping || clipBox != outerBox) {
        clipping = wasClipping;
        clipBox = outerBox;
        if (clipping)
            glScissor(clipBox.x, clipBox.y, clipBox.z - clipBox.x, clipBox.w - clipBox.y);
        else
            glDisable(GL_SCISSOR_TEST);
    }
}

glm::ivec4 GlRenderer::State::ScreenBox(const UIRect& rect, const Mat4& viewProjection) const
{
    UIRect::Rect r = rect.LocalRect();
    const Mat4 toClip = viewProjection * rect.Owner().LocalToWorld();
    Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (Vec2 corner : {r.min, r.max, Vec2(r.min.x, r.max.y), Vec2(r.max.x, r.min.y)}) {
        Vec4 c = toClip * Vec4(corner, 0.0f, 1.0f);
        // A corner behind the camera cannot be placed; the whole target then stays visible.
        if (c.w <= 0.0f) return glm::ivec4(0, 0, targetWidth, targetHeight);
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

void GlRenderer::State::DrawImage(const UIImage& image, const Mat4& viewProjection, float alpha)
{
    Vec4 color = image.color;
    color.w *= alpha;
    if (color.w <= 0.0f) return;
    UIRect::Rect r = image.DrawRect();
    if (r.Size().x <= 0.0f || r.Size().y <= 0.0f) return;
    TextureBinding binding;
    Vec4 uv(0.0f, 0.0f, 1.0f, 1.0f);
    if (const Sprite* sprite = image.sprite.Get()) {
        const Texture* texture = sprite->texture.Get();
        Vec4 texels = sprite->TextureRect();
        if (texture && texture->Width() > 0 && texture->Height() > 0 && texels.z > 0.0f && texels.w > 0.0f) {
            binding = TextureFor(*texture, -1.0f, false);
            Vec2 size(static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
            uv = Vec4(Vec2(texels.x, texels.y) / size, Vec2(texels.x + texels.z, texels.y + texels.w) / size);
        }
    }
    DrawQuad(viewProjection * image.Owner().LocalToWorld(), Vec4(r.min, r.max), uv, color, binding);
    ++stats.drawCalls;
}

void GlRenderer::State::DrawLabel(const TextLabel& label, const Mat4& viewProjection, float scaleFactor,
                                  bool snapToPixels, float alpha)
{
    Vec4 color = label.color;
    color.w *= alpha;
    if (color.w <= 0.0f || label.text.empty()) return;
    const UIRect* rect = label.GetComponent<UIRect>();
    if (!rect) return;
    UIRect::Rect area = rect->LocalRect();
    const float scale = scaleFactor > 0.0f ? scaleFactor : 1.0f;
    const int pixelSize = std::clamp(static_cast<int>(std::lround(static_cast<float>(label.fontSize) * scale)), 1, 512);
    const int wrapWidth = std::max(1, static_cast<int>(std::floor(area.Size().x * scale + 0.5f)));

    GpuText& t = texts[KeyOf(label)];
    t.lastFrame = frame;
    if (!t.texture || t.version != label.Version() || t.pixelSize != pixelSize || t.wrapWidth != wrapWidth ||
        t.alignment != label.alignment || t.text != label.text) {
        t.version = label.Version();
        t.pixelSize = pixelSize;
        t.wrapWidth = wrapWidth;
        t.alignment = label.alignment;
        t.text = label.text;
        t.empty = !raster.Rasterize(label.text, pixelSize, wrapWidth, LineAlign(label.alignment), textScratch);
        if (!t.texture) glGenTextures(1, &t.texture);
        if (!t.empty) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, t.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textScratch.width, textScratch.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, textScratch.rgba.data());
            t.width = textScratch.width;
            t.height = textScratch.height;
            boundMode = -1;
        }
        ++stats.textRenders;
    }
    if (t.empty) return;

    Vec2 size = Vec2(static_cast<float>(t.width), static_cast<float>(t.height)) / scale;
    const int a = static_cast<int>(label.alignment);
    const int column = a % 3, row = a / 3;
    Vec2 lo;
    lo.x = column == 0 ? area.min.x : column == 1 ? area.Center().x - size.x * 0.5f : area.max.x - size.x;
    lo.y = row == 0 ? area.max.y - size.y : row == 1 ? area.Center().y - size.y * 0.5f : area.min.y;
    const Mat4& model = label.Owner().LocalToWorld();
    if (snapToPixels && std::abs(model[0][1]) < 1e-6f && std::abs(model[1][0]) < 1e-6f && model[0][0] > 0.0f &&
        model[1][1] > 0.0f) {
        // Whole screen pixels keep the glyphs as sharp as they were rasterised.
        Vec2 at = Vec2(model * Vec4(lo, 0.0f, 1.0f));
        lo += (glm::round(at) - at) / Vec2(model[0][0], model[1][1]);
    }
    TextureBinding binding{1, t.texture, 0.0f};
    DrawQuad(viewProjection * model, Vec4(lo, lo + size), Vec4(0.0f, 1.0f, 1.0f, 0.0f), color, binding);
    ++stats.drawCalls;
}

void GlRenderer::State::EnsureSceneTarget(int width, int height)
{
    if (sceneFbo && sceneWidth == width && sceneHeight == height) return;
    if (!sceneFbo) {
        glGenFramebuffers(1, &sceneFbo);
        glGenTextures(1, &sceneColor);
        glGenRenderbuffers(1, &sceneDepth);
    }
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
    boundMode = -1;
}

void GlRenderer::State::Evict()
{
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
    boundMode = -1;
}

void GlRenderer::Render(World& world, int width, int height)
{
    State& s = *m_state;
    ++s.frame;
    s.stats = {};
    width = std::max(width, 1);
    height = std::max(height, 1);

    GLint output = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &output);
    const Screen* screen = world.Find<Screen>();
    const RenderWorld* renderWorld = world.Find<RenderWorld>();
    const float scale = renderWorld ? renderWorld->ResolutionScale() : 1.0f;
    const int sceneWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int sceneHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    const bool scaled = sceneWidth != width || sceneHeight != height;

    glUseProgram(s.program);
    // The scene's own light, if it has one, stands in for the renderer's for this frame.
    LightSettings light = s.light;
    if (const SceneLight* sceneLight = SceneLight::Current()) {
        if (glm::dot(sceneLight->direction, sceneLight->direction) > 0.0f) light.direction = sceneLight->direction;
        light.color = sceneLight->color;
        light.ambient = sceneLight->ambient;
    }
    s.Apply(light);
    s.boundMode = -1;
    s.frontFace = GL_CW;
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_SCISSOR_TEST);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (scaled) {
        s.EnsureSceneTarget(sceneWidth, sceneHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
    }
    glViewport(0, 0, sceneWidth, sceneHeight);

    Camera* main = Camera::Main();
    Vec4 background = main ? main->backgroundColor : Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    glClearColor(background.x, background.y, background.z, background.w);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    s.cameraScratch.clear();
    world.FindAll(Camera::StaticType(), s.cameraScratch);
    s.cameras.clear();
    for (Component* c : s.cameraScratch) s.cameras.push_back(static_cast<Camera*>(c));
    if (s.cameras.empty() && main) s.cameras.push_back(main);
    // Insertion sort: stable, so cameras of equal depth keep their scene order, and allocation-free.
    for (std::size_t i = 1; i < s.cameras.size(); ++i)
        for (std::size_t j = i; j > 0 && s.cameras[j]->depth < s.cameras[j - 1]->depth; --j)
            std::swap(s.cameras[j], s.cameras[j - 1]);

    s.canvases.clear();
    if (UILayout* layout = UILayout::Find()) {
        for (Canvas* c : layout->Canvases())
            if (c->IsRootCanvas()) s.canvases.emplace_back(c, s.canvases.size());
        // The list position breaks ties so that equal canvases keep one order from frame to frame.
        std::sort(s.canvases.begin(), s.canvases.end(), [](const auto& a, const auto& b) {
            return a.first->sortingOrder != b.first->sortingOrder ? a.first->sortingOrder < b.first->sortingOrder
                                                                  : a.second < b.second;
        });
    }

    std::span<Renderer* const> renderers;
    if (renderWorld) renderers = renderWorld->Renderers();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    s.targetWidth = sceneWidth;
    s.targetHeight = sceneHeight;
    for (Camera* camera : s.cameras) {
        ++s.stats.cameras;
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawView view = DrawView::FromCamera(*camera);
        s.drawList.Build(renderers, view);
        s.stats.culled += static_cast<int>(s.drawList.CulledCount());
        s.DrawScene(view);
        glDepthMask(GL_FALSE);
        for (const auto& [canvas, order] : s.canvases)
            if (canvas->EventCamera() == camera) s.DrawCanvas(*canvas, view.viewProjection, false);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_DEPTH_TEST);

    if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(output));
        glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(output));
    }
    glViewport(0, 0, width, height);

    // Overlay canvases work in screen pixels, whatever size the output has.
    const float screenWidth = screen ? static_cast<float>(screen->Width()) : static_cast<float>(width);
    const float screenHeight = screen ? static_cast<float>(screen->Height()) : static_cast<float>(height);
    const Mat4 pixels = glm::orthoLH_NO(0.0f, screenWidth, 0.0f, screenHeight, -100000.0f, 100000.0f);
    const bool snap = screenWidth == static_cast<float>(width) && screenHeight == static_cast<float>(height);
    s.targetWidth = width;
    s.targetHeight = height;
    for (const auto& [canvas, order] : s.canvases)
        if (!canvas->EventCamera()) s.DrawCanvas(*canvas, pixels, snap);

    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glBindSampler(0, 0);
    glBindSampler(1, 0);
    if (s.frame % 60 == 0) s.Evict();
}

} // namespace spy
