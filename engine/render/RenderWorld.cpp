#include "engine/render/RenderWorld.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace spy {

RenderWorld::~RenderWorld()
{
    // Renderers still listed (objects kept past the world's scenes) must not reach back here.
    for (Renderer* r : m_renderers)
        if (r) r->m_world = nullptr;
}

RenderWorld& RenderWorld::Current()
{
    World& world = World::Current();
    if (RenderWorld* r = world.Find<RenderWorld>()) return *r;
    return world.Install(std::make_unique<RenderWorld>());
}

void RenderWorld::Add(Renderer& renderer)
{
    if (renderer.m_world) return;
    renderer.m_world = this;
    renderer.m_index = static_cast<std::uint32_t>(m_renderers.size());
    m_renderers.push_back(&renderer);
}

void RenderWorld::Remove(Renderer& renderer)
{
    if (renderer.m_world != this) return;
    m_renderers[renderer.m_index] = nullptr;
    ++m_holes;
    renderer.m_world = nullptr;
    // Closing the gaps once they outnumber the listed renderers costs each removal O(1) on
    // average; shrinking the size keeps the capacity, so nothing is allocated.
    if (m_holes > kCompactFloor && m_holes * 2 > m_renderers.size()) Compact();
}

void RenderWorld::Compact() const
{
    std::size_t kept = 0;
    for (Renderer* r : m_renderers) {
        if (!r) continue;
        r->m_index = static_cast<std::uint32_t>(kept);
        m_renderers[kept++] = r;
    }
    m_renderers.resize(kept);
    m_holes = 0;
}

std::span<Renderer* const> RenderWorld::Renderers() const
{
    if (m_holes) Compact();
    return m_renderers;
}

void RenderWorld::SetResolutionScale(float scale)
{
    if (!std::isfinite(scale) || scale <= 0.0f) {
        Log::Warning(fmt::format("RenderWorld::SetResolutionScale: the scale must be above 0, got {}", scale));
        return;
    }
    m_resolutionScale = scale > 1.0f ? 1.0f : scale;
}

namespace {

int Scaled(int pixels, float scale)
{
    long scaled = std::lround(static_cast<float>(pixels) * scale);
    return scaled < 1 ? 1 : static_cast<int>(scaled);
}

} // namespace

int RenderWorld::RenderWidth(const Screen& screen) const { return Scaled(screen.Width(), m_resolutionScale); }

int RenderWorld::RenderHeight(const Screen& screen) const { return Scaled(screen.Height(), m_resolutionScale); }

} // namespace spy
