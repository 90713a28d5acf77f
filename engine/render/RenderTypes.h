#pragma once

namespace spy {

/// Registers the render model's asset and component types with the type registry and makes the
/// built-in meshes reachable as "builtin/Cube", "builtin/Sphere", ... (once; later calls do nothing).
void RegisterRenderTypes();

} // namespace spy
