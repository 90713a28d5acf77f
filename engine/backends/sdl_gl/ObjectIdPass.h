#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Result.h"

namespace spy {

class Renderer;
class World;

/// A picture of which object each pixel shows, for measuring what the player can see of an
/// object: every renderer the main camera draws, in the order and with the occlusion of the
/// frame GlRenderer draws (depth, then sortingOrder and back-to-front order for blended draws),
/// written as one flat number per pixel instead of its colour. Lighting, vertex colours and UI
/// canvases play no part. A fragment counts where it would be opaque: opaque draws keep their
/// material's "_Cutoff"; blended draws (sprites, glass) count only where their alpha (colour ×
/// texture) is at least one half, so faint glass does not hide what is behind it.
class ObjectIdPass final {
public:
    /// Maps a renderer to the number its pixels get; 0 is what the clear leaves (no object).
    using IdOf = std::function<std::uint32_t(const Renderer&)>;

    /// Compiles the pass's shader in the current OpenGL 3.3 context.
    static Result<std::unique_ptr<ObjectIdPass>> Create();
    ~ObjectIdPass();
    ObjectIdPass(const ObjectIdPass&) = delete;
    ObjectIdPass& operator=(const ObjectIdPass&) = delete;

    /// Draws the live world's main camera view into the current framebuffer (which needs a depth
    /// buffer) at width × height and reads it back into `ids`: width × height numbers below 2^24,
    /// rows from the bottom up like screen pixels. Without a main camera every pixel is 0.
    void Render(World& world, int width, int height, const IdOf& idOf, std::vector<std::uint32_t>& ids);

private:
    struct State;
    ObjectIdPass();
    std::unique_ptr<State> m_state;
};

} // namespace spy
