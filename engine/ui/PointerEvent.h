#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace spy {

/// What the UI hooks hear of the pointer. Positions are screen pixels from the bottom-left.
struct PointerEvent {
    /// Where the pointer is now.
    Vec2 position{0.0f};
    /// Movement since the previous frame, in pixels.
    Vec2 delta{0.0f};
    /// Where the pointer went down.
    Vec2 pressPosition{0.0f};
    /// -1 for the mouse, otherwise the id of the touch acting as the pointer.
    int pointerId = -1;
    /// The topmost UI element under the pointer when it went down.
    Handle<SceneObject> pressed;
    /// The topmost UI element under the pointer now; none when it is over no UI.
    Handle<SceneObject> hit;
};

} // namespace spy
