#pragma once

namespace spy {

/// Makes the built-in meshes reachable as "builtin/Cube", "builtin/Sphere", ... (once; later
/// calls do nothing).
void RegisterBuiltinMeshes();

} // namespace spy
