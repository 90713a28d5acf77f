#pragma once

#include <string>

namespace spy {

/// Which OpenGL a context speaks. The renderer is one source for both: desktop OpenGL 3.3 core,
/// and OpenGL ES 3.0, which is what WebGL 2 is. A desktop build can make either kind of context
/// (libepoxy dispatches to both); a build with SPYGLASS_GLES defined (the web build) has only ES.
enum class GlApi { Desktop, Es };

/// The kind of context windows and offscreen captures make unless told otherwise: Es when built
/// with SPYGLASS_GLES, else Desktop.
GlApi DefaultGlApi();

/// Sets SDL's attributes for the next context: OpenGL 3.3 core, or OpenGL ES 3.0.
void RequestGlContext(GlApi api);

/// "OpenGL 3.3 core" or "OpenGL ES 3.0", for messages.
const char* GlApiName(GlApi api);

/// Whether the current context can run the renderer (OpenGL 3.3 or later, or OpenGL ES 3.0 or
/// later); when it cannot, `found` says what it is ("OpenGL 2.1").
bool CurrentGlContextIsUsable(std::string& found);

} // namespace spy
