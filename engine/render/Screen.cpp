#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>

namespace spy {

Screen& Screen::Current()
{
    World& world = World::Current();
    if (Screen* s = world.Find<Screen>()) return *s;
    return world.Install(std::make_unique<Screen>());
}

void Screen::RenderSize(int& width, int& height) const
{
    width = m_width;
    height = m_height;
    // Where the request resized the screen, the screen is the target already.
    if (!HasRequest() || m_effect == RequestEffect::ResizesScreen) return;
    // In doubles, clamped before the conversion: a request and a screen each up to the int range.
    auto share = [](int requested, int base, int now) {
        const double size = std::round(static_cast<double>(requested) * now / std::max(base, 1));
        return static_cast<int>(std::clamp(size, 1.0, 1073741823.0));
    };
    width = share(m_requestedWidth, m_requestBaseWidth, m_width);
    height = share(m_requestedHeight, m_requestBaseHeight, m_height);
}

} // namespace spy
