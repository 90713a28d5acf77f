/*
 * Owns a hidden SDL window with its GL context and draws worlds into an offscreen target, handing
 * back pixels, object numbers or a PNG file. Each drawing call makes the context current, binds
 * the target, draws, and turns a GL error into a failed Result. Capture() goes through
 * RenderFrame(), which goes through DrawFrame(), and ends in WritePng(). Pixel rows run from the
 * bottom up until WritePng() turns them over.
 */
#include "engine/backends/sdl_gl/OffscreenCapture.h"

#include <algorithm>
#include <cstdlib>

#include <SDL.h>
#include <fmt/format.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/backends/sdl_gl/GlRenderer.h"
#include "engine/backends/sdl_gl/detail/Gl.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/services/OutputFile.h"

namespace spy {

// Channels come back as 0..1, and a position outside the picture gives all zeros. Four bytes per
// pixel: in a picture 4 wide, (1, 2) starts at byte 36. rgba must hold width × height × 4 bytes.
Vec4 FrameImage::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) return Vec4(0.0f);
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4u;
    return Vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
}

// Each thing made is stored in the object at once, so an early error return lets the destructor
// undo just the steps that succeeded.
Result<std::unique_ptr<OffscreenCapture>> OffscreenCapture::Create(int width, int height, GlApi api)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    std::unique_ptr<OffscreenCapture> c(new OffscreenCapture());
    // Without a choice in the environment, the display-less driver: screenshots need no screen.
    const bool pickDriver = SDL_WasInit(SDL_INIT_VIDEO) == 0 && std::getenv("SDL_VIDEODRIVER") == nullptr;
    if (pickDriver) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    const int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    // Reset before the result is checked, so that neither outcome leaves the hint to steer a later
    // start of SDL video.
    if (pickDriver) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (started != 0) return MakeError(fmt::format("OffscreenCapture: cannot start SDL video: {}", SDL_GetError()));
    // Set only after success: SDL counts subsystem starts, and the destructor must give back
    // exactly this one.
    c->m_videoStarted = true;

    // GL attributes apply to windows and contexts made afterwards, so they come before
    // SDL_CreateWindow.
    RequestGlContext(api);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("Spyglass offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        return MakeError(fmt::format("OffscreenCapture: cannot make a {}x{} OpenGL window ({} video driver): {}", width,
                                     height, SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no",
                                     SDL_GetError()));
    c->m_window = window;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return MakeError(
            fmt::format("OffscreenCapture: no {} context can be made: {}", GlApiName(api), SDL_GetError()));
    c->m_context = context;
    if (!c->MakeCurrent())
        return MakeError(fmt::format("OffscreenCapture: cannot make the OpenGL context current: {}", SDL_GetError()));
    // A driver may hand out a different context from the one requested. `found` is empty when the
    // context is usable but of the other API, and the message then names that API instead.
    if (std::string found; !CurrentGlContextIsUsable(found) || CurrentGlApi() != api)
        return MakeError(fmt::format("OffscreenCapture: asked for an {} context, got {}", GlApiName(api),
                                     found.empty() ? GlApiName(CurrentGlApi()) : found));
    auto renderer = GlRenderer::Create();
    if (!renderer) return renderer.GetError();
    c->m_renderer = std::move(renderer).Value();
    // Binding the target now reports an unusable framebuffer here instead of at the first frame.
    c->m_target.Bind(width, height);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return MakeError("OffscreenCapture: the offscreen framebuffer is incomplete");
    return c;
}

// Order matters: GL objects go while their context is current, then the context, then its window,
// and SDL video last.
OffscreenCapture::~OffscreenCapture()
{
    if (m_context && MakeCurrent()) {
        m_renderer.reset();
        m_idPass.reset();
        m_target.Release();
    }
    if (m_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    if (m_window) SDL_DestroyWindow(static_cast<SDL_Window*>(m_window));
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Called at the start of each drawing operation, since other code on the thread may have switched
// contexts in between. SDL reports success as 0.
bool OffscreenCapture::MakeCurrent() const
{
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), static_cast<SDL_GLContext>(m_context)) == 0;
}

// Leaves the picture in m_target, where RenderFrame() reads it. A world without a Screen is drawn
// at 1280 × 720.
Result<void> OffscreenCapture::DrawFrame(World& world)
{
    if (!MakeCurrent())
        return MakeError(fmt::format("OffscreenCapture: cannot make the OpenGL context current: {}", SDL_GetError()));
    const Screen* screen = world.Find<Screen>();
    const int width = screen ? screen->Width() : 1280;
    const int height = screen ? screen->Height() : 720;
    m_target.Bind(width, height);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return MakeError(fmt::format("OffscreenCapture: no complete {}x{} framebuffer", width, height));
    m_renderer->Render(world, width, height);
    // Waits for the GPU, so the time spent in this call includes the drawing itself.
    glFinish();
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        return MakeError(
            fmt::format("OffscreenCapture: drawing the frame failed with GL error 0x{:x}", static_cast<unsigned>(e)));
    return {};
}

// Repeats the GL work of the last DrawFrame(), so one must have come before, with the world
// unchanged since then apart from transforms.
Result<void> OffscreenCapture::SubmitLastFrame()
{
    if (!MakeCurrent())
        return MakeError(fmt::format("OffscreenCapture: cannot make the OpenGL context current: {}", SDL_GetError()));
    // Binds at the size the target already has, because the replay needs the framebuffer the frame
    // was drawn into.
    m_target.Bind(m_target.Width(), m_target.Height());
    m_renderer->SubmitLastFrame();
    glFinish();
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        return MakeError(fmt::format("OffscreenCapture: sending the frame again failed with GL error 0x{:x}",
                                     static_cast<unsigned>(e)));
    return {};
}

// DrawFrame() has already made the context current and sized the target, so the picture's size is
// taken from the target and not from the Screen again.
Result<FrameImage> OffscreenCapture::RenderFrame(World& world)
{
    if (auto drawn = DrawFrame(world); !drawn) return drawn.GetError();
    FrameImage image;
    image.width = m_target.Width();
    image.height = m_target.Height();
    image.rgba.resize(static_cast<std::size_t>(m_target.Width()) * static_cast<std::size_t>(m_target.Height()) * 4u);
    // glReadPixels reads from the read binding, which is pointed at the target explicitly instead
    // of relying on what drawing left bound.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target.Framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_target.Width(), m_target.Height(), GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        return MakeError(fmt::format("OffscreenCapture: reading the frame back failed with GL error 0x{:x}",
                                     static_cast<unsigned>(e)));
    return image;
}

// Uses the same size rule as DrawFrame(), so for an unchanged Screen the numbers line up pixel for
// pixel with RenderFrame(). It draws into the same target and so replaces the frame held there.
Result<void> OffscreenCapture::RenderObjectIds(World& world, const ObjectIdPass::IdOf& idOf,
                                               std::vector<std::uint32_t>& ids)
{
    if (!MakeCurrent())
        return MakeError(fmt::format("OffscreenCapture: cannot make the OpenGL context current: {}", SDL_GetError()));
    // Made on first use and then kept, so captures that never ask for ids do not compile its
    // shader.
    if (!m_idPass) {
        auto pass = ObjectIdPass::Create();
        if (!pass) return pass.GetError();
        m_idPass = std::move(pass).Value();
    }
    const Screen* screen = world.Find<Screen>();
    const int width = screen ? screen->Width() : 1280;
    const int height = screen ? screen->Height() : 720;
    m_target.Bind(width, height);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return MakeError(fmt::format("OffscreenCapture: no complete {}x{} framebuffer", width, height));
    m_idPass->Render(world, m_target.Width(), m_target.Height(), idOf, ids);
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        return MakeError(fmt::format("OffscreenCapture: the object-id picture failed with GL error 0x{:x}",
                                     static_cast<unsigned>(e)));
    return {};
}

// Puts the file's path in front of a drawing error, which does not know which picture it was for.
Result<void> OffscreenCapture::Capture(World& world, const std::filesystem::path& png)
{
    auto frame = RenderFrame(world);
    if (!frame) return MakeError(fmt::format("{}: {}", png.string(), frame.Message()));
    const FrameImage& f = frame.Value();
    return WritePng(png, f.width, f.height, f.rgba);
}

// Takes rows from the bottom up, as glReadPixels delivers them. Bytes beyond width × height × 4
// are ignored; too few, or a size below 1, is an error.
Result<void> WritePng(const std::filesystem::path& png, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    // A negative width would wrap to a huge number here, but the check below rejects it before
    // `row` is used.
    const std::size_t row = static_cast<std::size_t>(width) * 4u;
    if (width < 1 || height < 1 || rgba.size() < row * static_cast<std::size_t>(height))
        return MakeError(fmt::format("{}: no {}x{} picture to write", png.string(), width, height));
    std::vector<std::uint8_t> topDown(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // PNG stores the top row first: with height 3, output row 0 comes from source row 2.
        const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::uint8_t* dst = topDown.data() + static_cast<std::size_t>(y) * row;
        std::copy(src, src + row, dst);
        // Alpha is every fourth byte, starting at 3. Blending can leave it below 255 in the frame,
        // which would make the saved picture see-through.
        for (std::size_t x = 3; x < row; x += 4) dst[x] = 255;
    }
    // Encoded in memory first: the file is written whole or not at all.
    std::string encoded;
    // Captures nothing, so it converts to the plain function pointer stb expects; the string
    // travels through the context argument.
    auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    // Returns 0 on failure. The 4 is the number of channels, and the last argument is the distance
    // between rows in bytes.
    if (!stbi_write_png_to_func(append, &encoded, width, height, 4, topDown.data(), static_cast<int>(row)))
        return MakeError(fmt::format("{}: cannot encode the PNG file", png.string()));
    return WriteOutputFile(png, encoded);
}

} // namespace spy
