#pragma once

namespace spy {

/// A framebuffer with a colour (RGBA8) and a depth-stencil render buffer, made on first use and
/// remade only when its size changes. Needs a GL context current for every call; the owner
/// calls Release while its context is still current (destruction alone leaks nothing only if
/// the context is already gone, taking the objects with it).
class FrameTarget {
public:
    FrameTarget() = default;
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    /// Makes or resizes the buffers to width × height and binds the framebuffer for drawing
    /// and reading.
    void Bind(int width, int height);
    /// Deletes the GL objects; the next Bind makes new ones.
    void Release();

    unsigned Framebuffer() const { return m_fbo; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    unsigned m_fbo = 0;
    unsigned m_color = 0;
    unsigned m_depth = 0;
    int m_width = 0;
    int m_height = 0;
};

} // namespace spy
