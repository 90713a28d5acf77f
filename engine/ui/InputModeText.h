#pragma once

#include <string>

#include "engine/core/Component.h"

namespace spy {

/// Gives the TextLabel on its object the text for how the game is played: `mouseText` in a
/// mouse-driven window, `touchText` otherwise (touch screens, scenarios). Set on enable.
class InputModeText : public Component {
    SPY_TYPE(InputModeText, Component)

    std::string touchText;
    std::string mouseText;

protected:
    void OnEnable() override;
};

} // namespace spy
