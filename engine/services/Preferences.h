#pragma once

#include <memory>

#include "engine/core/World.h"
#include "engine/services/PreferencesStore.h"

namespace spy {

/// The world's preferences store. Without one installed, a store in memory is made on first use.
class Preferences : public WorldService {
public:
    explicit Preferences(std::unique_ptr<PreferencesStore> store) : m_store(std::move(store)) {}
    PreferencesStore& Store() { return *m_store; }

private:
    std::unique_ptr<PreferencesStore> m_store;
};

/// The live world's preferences store.
PreferencesStore& Prefs();

} // namespace spy
