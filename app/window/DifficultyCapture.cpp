/*
 * Adapts one OffscreenCapture to the check::DifficultyRenderer interface, so colour frames and
 * object ids come from the same capture; the class is local here, and callers reach it through the
 * factory at the end.
 */
#include "app/window/DifficultyCapture.h"

#include "engine/backends/sdl_gl/OffscreenCapture.h"

namespace spy {

namespace {

class DifficultyCapture final : public check::DifficultyRenderer {
public:
    explicit DifficultyCapture(std::unique_ptr<OffscreenCapture> capture) : m_capture(std::move(capture)) {}

    Result<check::Frame> RenderColour(World& world) override
    {
        auto frame = m_capture->RenderFrame(world);
        if (!frame) return frame.GetError();
        FrameImage& f = frame.Value();
        // Moves the pixel buffer out instead of copying it, as the local frame ends here.
        return check::Frame{f.width, f.height, std::move(f.rgba)};
    }

    Result<void> RenderIds(World& world, const std::function<std::uint32_t(const Renderer&)>& idOf,
                           std::vector<std::uint32_t>& ids) override
    {
        return m_capture->RenderObjectIds(world, idOf, ids);
    }

private:
    // Used without a null check: the factory passes on a capture only after Create succeeded.
    std::unique_ptr<OffscreenCapture> m_capture;
};

} // namespace

Result<std::unique_ptr<check::DifficultyRenderer>> MakeDifficultyCapture(int width, int height)
{
    auto made = OffscreenCapture::Create(width, height);
    if (!made) return made.GetError();
    return std::unique_ptr<check::DifficultyRenderer>(std::make_unique<DifficultyCapture>(std::move(made).Value()));
}

} // namespace spy
