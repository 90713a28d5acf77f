#include "engine/backends/sdl_gl/ScaledOutput.h"

#include <algorithm>
#include <cmath>

#include "engine/backends/sdl_gl/GlRenderer.h"
#include "engine/backends/sdl_gl/detail/Gl.h"

namespace spy {

ScaledOutput::~ScaledOutput() { m_target.Release(); }

Vec4 ScaledOutput::FitArea(int width, int height, int drawableWidth, int drawableHeight)
{
    const float w = static_cast<float>(std::max(1, width)), h = static_cast<float>(std::max(1, height));
    const float dw = static_cast<float>(std::max(1, drawableWidth)),
                dh = static_cast<float>(std::max(1, drawableHeight));
    // The tighter side decides: 1280x720 in 1920x1200 gives min(1.5, 1.667) = 1.5, so the frame
    // becomes 1920x1080 at (0, 60).
    const float scale = std::min(dw / w, dh / h);
    const float fw = std::round(w * scale), fh = std::round(h * scale);
    return Vec4(std::floor((dw - fw) * 0.5f), std::floor((dh - fh) * 0.5f), fw, fh);
}

void ScaledOutput::Present(GlRenderer& renderer, World& world, int width, int height, int drawableWidth,
                           int drawableHeight)
{
    width = std::max(1, width);
    height = std::max(1, height);
    // A request beyond what the GPU can hold draws at the largest size of the same shape.
    GLint most = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &most);
    if (most > 0 && (width > most || height > most)) {
        const double shrink = static_cast<double>(most) / std::max(width, height);
        width = std::max(1, static_cast<int>(width * shrink));
        height = std::max(1, static_cast<int>(height * shrink));
    }
    if (width == drawableWidth && height == drawableHeight) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        renderer.Render(world, width, height);
        return;
    }
    m_target.Bind(width, height);
    renderer.Render(world, width, height);

    // The frame was laid out for the window's shape, whatever the target's: stretched back over
    // the whole window it shows that layout, and taps land where the window's input says.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target.Framebuffer());
    glBlitFramebuffer(0, 0, width, height, 0, 0, drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace spy
