/*
 * Keeps one off-screen framebuffer whose colour and depth-stencil storage follows the size asked
 * for. Bind creates, resizes or just binds it, and Release returns the object to its initial
 * state.
 */
#include "engine/backends/sdl_gl/detail/FrameTarget.h"

#include "engine/backends/sdl_gl/detail/Gl.h"

namespace spy {

void FrameTarget::Bind(int width, int height)
{
    if (m_fbo && width == m_width && height == m_height) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        return;
    }
    if (!m_fbo) {
        glGenFramebuffers(1, &m_fbo);
        glGenRenderbuffers(1, &m_color);
        glGenRenderbuffers(1, &m_depth);
    }
    // A new size gives the same buffer names new storage, so what was drawn before is lost.
    glBindRenderbuffer(GL_RENDERBUFFER, m_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    m_width = width;
    m_height = height;
}

void FrameTarget::Release()
{
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_color) glDeleteRenderbuffers(1, &m_color);
    if (m_depth) glDeleteRenderbuffers(1, &m_depth);
    // Zeroed names make a second Release do nothing and the next Bind start afresh.
    m_fbo = m_color = m_depth = 0;
    m_width = m_height = 0;
}

} // namespace spy
