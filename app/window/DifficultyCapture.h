#pragma once

#include <memory>

#include "app/check/Difficulty.h"
#include "engine/core/Result.h"

namespace spy {

/// The renderer of `spyglass check --difficulty`: the offscreen OpenGL renderer of screenshots
/// and its object-id pass, on a width × height framebuffer (for check::DifficultyRendererFactory).
Result<std::unique_ptr<check::DifficultyRenderer>> MakeDifficultyCapture(int width, int height);

} // namespace spy
