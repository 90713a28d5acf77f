/*
 * Holds the shader sources of the scene and shadow passes and builds the two programs from them.
 * BuildPrograms calls LinkProgram for each pair, which calls Compile for each stage; a failure
 * comes back as an error with the driver's log. Uniform locations are looked up once and stored
 * beside the program, and sampler units are set here too. Attribute locations are fixed in the
 * sources and agree between both vertex shaders, so the same vertex and instance layout can feed
 * either. A context must be current throughout.
 */
#include "engine/backends/sdl_gl/detail/GlShaders.h"

#include <fmt/format.h>

namespace spy {

namespace {

// The shader language header (desktop or ES) goes before each of these.
//
// Two kinds of draw share the scene program. Scene draws (meshes, uScene = 1) work in linear
// light: base colours arrive decoded from sRGB, textures are sRGB textures the sampler decodes,
// vertex colours are uploaded linear, and the result is encoded to sRGB as the last step, so the
// frame holds sRGB values on every GL (no reliance on an sRGB framebuffer, which WebGL 2 cannot
// be asked for). Picture draws (UI, text, sprites, uScene = 0) show their texels and colours as
// they are.
//
// Meshes are instanced: each instance brings the rows of its model matrix, its colour and its
// texture layer. Normals go through the cofactor matrix of the model's 3 × 3 part, which is its
// inverse transpose up to a factor (the determinant, whose sign is put back).
constexpr const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iExtra;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uShadowBias;
uniform int uShadows;
uniform vec3 uToLight;
uniform int uQuad;
uniform vec4 uQuadRect;
uniform vec4 uQuadUv;
uniform vec4 uTextureTransform;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vShadow;
flat out float vLayer;
void main()
{
    vec4 p = vec4(aPosition, 1.0);
    vec2 uv = aUv * uTextureTransform.xy + uTextureTransform.zw;
    if (uQuad == 1) {
        p = vec4(mix(uQuadRect.xy, uQuadRect.zw, aPosition.xy), 0.0, 1.0);
        uv = mix(uQuadUv.xy, uQuadUv.zw, aPosition.xy);
    }
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    vec3 n = aNormal.x * cross(c1, c2) + aNormal.y * cross(c2, c0) + aNormal.z * cross(c0, c1);
    n *= dot(c0, cross(c1, c2)) < 0.0 ? -1.0 : 1.0;
    vNormal = n;
    vUv = uv;
    vColor = iColor * aColor;
    vLayer = iExtra.x;
    vShadow = vec3(0.0);
    if (uShadows == 1) {
        // Looked up a little off the surface, towards the side the light is on, so that a
        // surface never shadows itself.
        float len = length(n);
        vec3 offset = len > 0.0 ? n / len : vec3(0.0);
        if (dot(offset, uToLight) < 0.0) offset = -offset;
        vec4 s = uLightViewProjection * vec4(world + offset * uShadowBias, 1.0);
        vShadow = s.xyz * 0.5 + 0.5;
    }
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The alpha test comes first, so discarded fragments skip the lighting, and sRGB encoding comes
// last because light adds up correctly only in linear values. Texture mode 0 leaves the colour
// untextured. Shadow dims the direct light but not the ambient: with facing 0.5 and two of four
// taps fully lit, the surface gets uAmbient + uLightColor × 0.25. Points beyond the sides or far
// end of the shadow map count as fully lit.
constexpr const char* kSceneFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vShadow;
flat in float vLayer;
uniform float uAlphaCutoff;
uniform int uTextureMode;
uniform sampler2D uTexture;
uniform sampler2DArray uTextureArray;
uniform sampler2DShadow uShadowMap;
uniform int uLit;
uniform int uScene;
uniform int uShadows;
uniform vec2 uShadowTexel;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
vec3 EncodeSrgb(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
// The share of the light that reaches the point: four filtered taps of the shadow map (each
// compares and blends 2 × 2 texels), so edges fade over a few texels.
float LightReaching(vec3 s)
{
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    vec2 d = uShadowTexel;
    float sum = texture(uShadowMap, vec3(s.xy + vec2(-d.x, -d.y), s.z));
    sum += texture(uShadowMap, vec3(s.xy + vec2(d.x, -d.y), s.z));
    sum += texture(uShadowMap, vec3(s.xy + vec2(-d.x, d.y), s.z));
    sum += texture(uShadowMap, vec3(s.xy + vec2(d.x, d.y), s.z));
    return sum * 0.25;
}
void main()
{
    vec4 color = vColor;
    if (uTextureMode == 1) color *= texture(uTexture, vUv);
    else if (uTextureMode == 2) color *= texture(uTextureArray, vec3(vUv, vLayer));
    if (color.a < uAlphaCutoff) discard;
    if (uLit == 1) {
        // The back of a two-sided surface faces the other way.
        vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
        float facing = max(dot(n, uToLight), 0.0);
        if (uShadows == 1 && facing > 0.0) facing *= LightReaching(vShadow);
        color.rgb *= uAmbient + uLightColor * facing;
    }
    if (uScene == 1) color.rgb = EncodeSrgb(color.rgb);
    fragColor = color;
}
)";

// Places vertices as the scene shader does for meshes, without normals or lighting. The scene
// shader compares depths made with uLightViewProjection against the shadow map, so uViewProjection
// here must be that same matrix when the map is drawn. vAlpha carries instance alpha × vertex
// alpha, so that the fragment stage cuts the same holes as the scene's alpha test.
constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iExtra;
uniform mat4 uViewProjection;
uniform vec4 uTextureTransform;
out vec2 vUv;
out float vAlpha;
flat out float vLayer;
void main()
{
    vec4 p = vec4(aPosition, 1.0);
    vUv = aUv * uTextureTransform.xy + uTextureTransform.zw;
    vAlpha = iColor.a * aColor.a;
    vLayer = iExtra.x;
    gl_Position = uViewProjection * vec4(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p), 1.0);
}
)";

// Only an alpha-tested caster needs its texture; the rest write depth alone.
constexpr const char* kShadowFragment = R"(
in vec2 vUv;
in float vAlpha;
flat in float vLayer;
uniform float uAlphaCutoff;
uniform int uTextureMode;
uniform sampler2D uTexture;
uniform sampler2DArray uTextureArray;
void main()
{
    if (uAlphaCutoff > 0.0) {
        float a = vAlpha;
        if (uTextureMode == 1) a *= texture(uTexture, vUv).a;
        else if (uTextureMode == 2) a *= texture(uTextureArray, vec3(vUv, vLayer)).a;
        if (a < uAlphaCutoff) discard;
    }
}
)";

// On success the caller owns the shader; on failure it is already deleted and the error names the
// stage.
Result<GLuint> Compile(GLenum kind, const char* source, const char* owner, const char* what)
{
    GLuint shader = glCreateShader(kind);
    // The header must be the first part, since #version has to precede the rest of the source. The
    // null lengths passed below tell GL that both strings end at their terminating zero.
    const char* parts[] = {GlShaderHeader(), source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        // The log is read before the shader is deleted, as it goes with it; text beyond the buffer
        // is cut off.
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        return MakeError(fmt::format("{}: the {}{} shader does not compile: {}", owner, what,
                                     kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log));
    }
    return shader;
}

} // namespace

// Returns a program the caller must delete; no shader or program is left behind on an error path.
// `what` is put straight before the next word, so it needs its own trailing space: "scene " gives
// "the scene vertex shader".
Result<GLuint> LinkProgram(const char* vertex, const char* fragment, const char* owner, const char* what)
{
    auto vs = Compile(GL_VERTEX_SHADER, vertex, owner, what);
    if (!vs) return vs.GetError();
    auto fs = Compile(GL_FRAGMENT_SHADER, fragment, owner, what);
    if (!fs) {
        // The vertex shader compiled, but nothing else will own it once this returns.
        glDeleteShader(vs.Value());
        return fs.GetError();
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs.Value());
    glAttachShader(program, fs.Value());
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it when the program goes. Doing so
    // before the link check covers both outcomes.
    glDeleteShader(vs.Value());
    glDeleteShader(fs.Value());
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        return MakeError(fmt::format("{}: the {}shader program does not link: {}", owner, what, log));
    }
    return program;
}

// Fills `scene` first, then `shadow`. If the shadow program fails, scene.program is already set
// and remains the caller's to delete.
Result<void> BuildPrograms(SceneProgram& scene, ShadowProgram& shadow)
{
    auto made = LinkProgram(kSceneVertex, kSceneFragment, "GlRenderer", "scene ");
    if (!made) return made.GetError();
    scene.program = made.Value();
    auto at = [&](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
    GLuint p = scene.program;
    // The locations are assigned by position, so this list must keep the order of the members of
    // `u`. A name the linker dropped as unused gives -1, which glUniform calls silently ignore.
    scene.u = {at(p, "uViewProjection"),
               at(p, "uLightViewProjection"),
               at(p, "uShadowBias"),
               at(p, "uQuad"),
               at(p, "uQuadRect"),
               at(p, "uQuadUv"),
               at(p, "uTextureTransform"),
               at(p, "uAlphaCutoff"),
               at(p, "uTextureMode"),
               at(p, "uLit"),
               at(p, "uScene"),
               at(p, "uToLight"),
               at(p, "uLightColor"),
               at(p, "uAmbient"),
               at(p, "uShadows"),
               at(p, "uShadowTexel")};
    // glUniform1i writes to the program in use, so it has to be made current first.
    glUseProgram(p);
    // Samplers start at unit 0, and samplers of different types may not share a unit when drawing,
    // even if the shader's branch reads just one. The values stay with the program, so setting
    // them once is enough.
    glUniform1i(at(p, "uTexture"), kUnitTexture);
    glUniform1i(at(p, "uTextureArray"), kUnitTextureArray);
    glUniform1i(at(p, "uShadowMap"), kUnitShadowMap);

    auto depth = LinkProgram(kShadowVertex, kShadowFragment, "GlRenderer", "shadow ");
    if (!depth) return depth.GetError();
    shadow.program = depth.Value();
    // From here `p` is the shadow program, and the lookups below go to it.
    p = shadow.program;
    shadow.u = {at(p, "uViewProjection"), at(p, "uTextureTransform"), at(p, "uAlphaCutoff"), at(p, "uTextureMode")};
    glUseProgram(p);
    glUniform1i(at(p, "uTexture"), kUnitTexture);
    glUniform1i(at(p, "uTextureArray"), kUnitTextureArray);
    // Leaves no program current, so drawing code has to select one itself.
    glUseProgram(0);
    return {};
}

} // namespace spy
