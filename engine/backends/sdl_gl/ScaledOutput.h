#pragma once

#include "engine/backends/sdl_gl/detail/FrameTarget.h"
#include "engine/core/Math.h"

namespace spy {

class GlRenderer;
class World;

/// Shows a frame rendered at another size than the window's (display tuning's resolution): the
/// frame, laid out for the window's screen, is drawn into a framebuffer of its own and stretched
/// over the whole window, so a render target of any size fills it without bars. When the sizes
/// match it draws straight into the window. Needs the window's GL context current for every
/// call, its destruction included.
class ScaledOutput {
public:
    ScaledOutput() = default;
    ~ScaledOutput();
    ScaledOutput(const ScaledOutput&) = delete;
    ScaledOutput& operator=(const ScaledOutput&) = delete;

    /// Where a frame of width × height lands in a drawable of drawableWidth × drawableHeight:
    /// x, y, width, height in drawable pixels from the bottom-left, centred, as large as fits.
    static Vec4 FitArea(int width, int height, int drawableWidth, int drawableHeight);

    /// Draws the world at width × height (shrunk, keeping its shape, to what the GPU allows) and
    /// shows it over the whole of the window's default framebuffer of drawableWidth × drawableHeight.
    void Present(GlRenderer& renderer, World& world, int width, int height, int drawableWidth, int drawableHeight);

private:
    FrameTarget m_target;
};

} // namespace spy
