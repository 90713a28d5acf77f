#pragma once

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"

/// A panel the back key closes, and the button that closes it.
struct BackKeyPanel {
    SPY_RECORD(BackKeyPanel)
    /// The panel; it counts as open while it is active in the hierarchy.
    spy::Handle<spy::SceneObject> panel;
    /// Clicked by the back key while the panel is open; none makes the back key do nothing
    /// then (a finish panel that only goes on).
    spy::Handle<spy::Button> closeButton;
};
