/*
 * Adapts the engine's offscreen renderer to the frame-capture interface that scenario runs use:
 * the factory creates the renderer first, and only a successful one is wrapped and handed out.
 */
#include "app/window/OffscreenFrameCapture.h"

#include "engine/backends/sdl_gl/OffscreenCapture.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"

namespace spy {

namespace {

class OffscreenFrameCapture final : public sim::FrameCapture {
public:
    explicit OffscreenFrameCapture(std::unique_ptr<OffscreenCapture> capture) : m_capture(std::move(capture)) {}
    Result<void> Capture(World& world, const std::filesystem::path& png) override
    {
        return m_capture->Capture(world, png);
    }

private:
    std::unique_ptr<OffscreenCapture> m_capture;
};

} // namespace

Result<std::unique_ptr<sim::FrameCapture>> MakeOffscreenCapture(World& world)
{
    // A world without a Screen gives null here, and the renderer is then made at 1280 by 720.
    const Screen* screen = world.Find<Screen>();
    auto made = OffscreenCapture::Create(screen ? screen->Width() : 1280, screen ? screen->Height() : 720);
    if (!made) return made.GetError();
    // Ownership of the renderer moves into the wrapper, so it lives as long as the returned
    // capture.
    return std::unique_ptr<sim::FrameCapture>(std::make_unique<OffscreenFrameCapture>(std::move(made).Value()));
}

} // namespace spy
