#pragma once

#include "engine/backends/sdl_gl/detail/Gl.h"
#include "engine/core/Result.h"

namespace spy {

/// Vertex attribute locations both programs share: the mesh's (position, normal, uv, colour)
/// and, from the per-frame instance buffer, the model matrix's rows, the colour and extras.
enum GlAttribute : GLuint {
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrUv = 2,
    kAttrColor = 3,
    kAttrRow0 = 4,
    kAttrRow1 = 5,
    kAttrRow2 = 6,
    kAttrInstanceColor = 7,
    kAttrExtra = 8,
};

/// Texture units: the main texture, its layered copy, the shadow map.
enum GlTextureUnit : GLint { kUnitTexture = 0, kUnitTextureArray = 1, kUnitShadowMap = 2 };

/// The program that draws meshes, sprites, UI and text.
struct SceneProgram {
    GLuint program = 0;
    struct {
        GLint viewProjection, lightViewProjection, shadowBias, quad, quadRect, quadUv, textureTransform, alphaCutoff,
            textureMode, lit, scene, toLight, lightColor, ambient, shadows, shadowTexel;
    } u{};
};

/// The program that draws the depth of shadow casters from the light.
struct ShadowProgram {
    GLuint program = 0;
    struct {
        GLint viewProjection, textureTransform, alphaCutoff, textureMode;
    } u{};
};

/// Compiles and links a program of the two sources (the shader header of the current context
/// put before each); the error, led by `owner`, says which shader failed and why.
Result<GLuint> LinkProgram(const char* vertex, const char* fragment, const char* owner, const char* what);

/// Builds both programs for the current context (desktop or ES); the error says which shader
/// failed and why. The caller deletes the programs.
Result<void> BuildPrograms(SceneProgram& scene, ShadowProgram& shadow);

} // namespace spy
