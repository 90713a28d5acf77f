#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "game/services/BackKeyPanel.h"

/// The back key (Escape in a window, a phone's back button) in a scene: it closes the top open
/// panel by clicking that panel's close button, as the player would, so the panel closes with its
/// own sound and animation; a panel still in its opening or closing animation keeps the key. With
/// no panel open it clicks openButton (a level's pause button), or does nothing without one.
/// The back key's turn at a list of panels, the one drawn on top first: the first open one takes
/// the key (its close button is clicked, or nothing happens for a panel without one, or one still
/// in its opening or closing animation). False when none of them is open.
bool BackToOpenPanel(const std::vector<BackKeyPanel>& panels);

class BackKeyHandler : public spy::Component {
    SPY_TYPE(BackKeyHandler, spy::Component)

    /// The scene's panels, the one drawn on top first: the first open one is the one closed.
    std::vector<BackKeyPanel> panels;
    /// Clicked when no panel of the list is open; optional.
    spy::Handle<spy::Button> openButton;

    /// What one press of the back key does.
    void Back();

protected:
    void EveryFrame() override;
};
