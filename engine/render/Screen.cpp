/*
 * Finds the live world's screen, installing a default one if needed.
 */
#include "engine/render/Screen.h"

namespace spy {

Screen& Screen::Current()
{
    World& world = World::Current();
    if (Screen* s = world.Find<Screen>()) return *s;
    return world.Install(std::make_unique<Screen>());
}

} // namespace spy
