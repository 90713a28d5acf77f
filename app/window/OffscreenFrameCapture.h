#pragma once

#include <memory>

#include "app/sim/ScenarioRunner.h"
#include "engine/core/Result.h"

namespace spy {

class World;

/// The frame capture of `spyglass sim --screenshots`: an offscreen OpenGL renderer at the
/// world's Screen size (for sim::Options::makeCapture).
Result<std::unique_ptr<sim::FrameCapture>> MakeOffscreenCapture(World& world);

} // namespace spy
