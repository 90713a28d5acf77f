#pragma once

// The OpenGL functions the back end calls: desktop OpenGL and OpenGL ES through libepoxy, or,
// with SPYGLASS_GLES defined, OpenGL ES 3.0 from the platform's own header (Emscripten's WebGL 2).
// Code in the back end uses only what OpenGL 3.3 core and OpenGL ES 3.0 both have, so the calls
// need no switch; what differs is the shader language, whose header comes from GlShaderHeader().
#if defined(SPYGLASS_GLES)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include "engine/backends/sdl_gl/GlApi.h"

namespace spy {

/// The API of the current context.
GlApi CurrentGlApi();

/// The first lines of every shader for the current context: "#version 330 core", or
/// "#version 300 es" with the default precisions ES requires (high for floats and integers, and
/// for the sampler types that have no default).
const char* GlShaderHeader();

} // namespace spy
