/*
 * Looks up the live world's store; an in-memory fallback, once installed, serves later calls.
 */
#include "engine/services/Preferences.h"

namespace spy {

PreferencesStore& Prefs()
{
    World& world = World::Current();
    if (Preferences* p = world.Find<Preferences>()) return p->Store();
    return world.Install(std::make_unique<Preferences>(PreferencesStore::OpenInMemory())).Store();
}

} // namespace spy
