#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/backends/sdl_gl/GlApi.h"
#include "engine/backends/sdl_gl/ObjectIdPass.h"
#include "engine/backends/sdl_gl/detail/FrameTarget.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace spy {

class GlRenderer;
class World;

/// A frame read back from the GPU: RGBA8, rows from the bottom up like Texture and screen
/// pixels, so Pixel(x, y) is the screen pixel (x, y).
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    /// RGBA 0..1 of one pixel; (0, 0, 0, 0) outside the image.
    Vec4 Pixel(int x, int y) const;
};

/// Renders worlds without a display: a hidden SDL window (SDL's offscreen video driver unless
/// SDL_VIDEODRIVER names another) holding an OpenGL 3.3 core context, a framebuffer object of
/// the world's Screen size (resized when the screen changes) and a GlRenderer. It leaves its
/// context current; every call makes it current again first. The context is OpenGL 3.3 core,
/// or OpenGL ES 3.0 (the web build's API, which a desktop build can make too, to test it).
class OffscreenCapture final {
public:
    /// Starts SDL video and makes the window (width × height) and context; the error says what
    /// could not be made, e.g. that no OpenGL 3.3 context is available.
    static Result<std::unique_ptr<OffscreenCapture>> Create(int width, int height, GlApi api = DefaultGlApi());
    ~OffscreenCapture();
    OffscreenCapture(const OffscreenCapture&) = delete;
    OffscreenCapture& operator=(const OffscreenCapture&) = delete;

    /// Draws the world's current frame at its Screen size into the offscreen framebuffer and waits
    /// until the GPU has finished it. `world` must be the live world (World::Current()).
    Result<void> DrawFrame(World& world);
    /// Sends the last DrawFrame's GL work again with no walk of the world (see
    /// GlRenderer::SubmitLastFrame) and waits for it: the floor of a frame's cost.
    Result<void> SubmitLastFrame();
    /// DrawFrame, then reads the pixels back.
    Result<FrameImage> RenderFrame(World& world);
    /// RenderFrame, written as a PNG (top row first, opaque); the error names the file.
    Result<void> Capture(World& world, const std::filesystem::path& png);

    /// The object-id picture of the world's main camera view at its Screen size (see
    /// ObjectIdPass): `ids` gets one number per pixel, rows from the bottom up.
    Result<void> RenderObjectIds(World& world, const ObjectIdPass::IdOf& idOf, std::vector<std::uint32_t>& ids);

    /// The renderer, e.g. for its light or its last frame's counts.
    GlRenderer& Renderer() { return *m_renderer; }

private:
    OffscreenCapture() = default;
    bool MakeCurrent() const;

    void* m_window = nullptr;
    void* m_context = nullptr;
    bool m_videoStarted = false;
    std::unique_ptr<GlRenderer> m_renderer;
    std::unique_ptr<ObjectIdPass> m_idPass;
    FrameTarget m_target;
};

/// Writes RGBA8 pixels stored bottom-up as a PNG with the top row first, alpha made opaque.
Result<void> WritePng(const std::filesystem::path& png, int width, int height, const std::vector<std::uint8_t>& rgba);

} // namespace spy
