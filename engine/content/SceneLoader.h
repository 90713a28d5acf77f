#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace spy {

/// Loads a scene when content asks: buttons bind its operations to their clicks.
class SceneLoader : public Component {
    SPY_TYPE(SceneLoader, Component)

    /// Replaces the active scene at the end of the frame; an unknown name logs an error.
    void Load(std::string sceneName);
    void LoadIndex(std::int32_t buildIndex);
    /// Loads the active scene again from its content.
    void Reload();
};

} // namespace spy
