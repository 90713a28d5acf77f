#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/World.h"

namespace spy {

class Renderer;
class Screen;

/// The render model of the live world: every renderer that is enabled on an object active in
/// the hierarchy, and the resolution the frame is drawn at. A render backend walks Renderers()
/// each frame rather than the scene.
class RenderWorld : public WorldService {
public:
    RenderWorld() = default;
    ~RenderWorld() override;

    /// The live world's render model, installed on first use.
    static RenderWorld& Current();

    /// The listed renderers in the order they were (last) enabled; a renderer re-enabled goes
    /// to the end, one whose destruction was requested stays until it takes effect (before
    /// EndFrame). Valid until a renderer is next enabled, disabled or destroyed.
    std::span<Renderer* const> Renderers() const;
    /// Number of listed renderers.
    std::size_t RendererCount() const { return m_renderers.size() - m_holes; }
    /// Entries the list holds, gaps left by removals included: never more than twice the
    /// listed renderers plus kCompactFloor, however many come and go.
    std::size_t SlotCount() const { return m_renderers.size(); }
    /// Gaps the list may hold before a removal closes them whatever the listed count.
    static constexpr std::size_t kCompactFloor = 64;

    /// Fraction of the screen's size the frame is drawn at, in (0, 1]; 1 (default) is full resolution.
    float ResolutionScale() const { return m_resolutionScale; }
    /// Values above 1 become 1; zero, negative or non-finite values log a warning and change nothing.
    void SetResolutionScale(float scale);
    /// Width in pixels the frame is drawn at: the screen's width times the resolution scale, rounded, at least 1.
    int RenderWidth(const Screen& screen) const;
    /// The same for the height.
    int RenderHeight(const Screen& screen) const;

private:
    friend class Renderer;

    void Add(Renderer& renderer);
    void Remove(Renderer& renderer);
    /// Closes the gaps left by removals, keeping the order.
    void Compact() const;

    // Removals leave a gap, closed on the next read or once gaps are the majority, so tearing
    // down a scene stays linear and a run that never reads the list (headless) stays bounded.
    mutable std::vector<Renderer*> m_renderers;
    mutable std::size_t m_holes = 0;
    float m_resolutionScale = 1.0f;
};

} // namespace spy
