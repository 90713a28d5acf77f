#pragma once

#include "engine/core/Component.h"

namespace spy {

/// Clips what the elements below it draw, and where UI ray casts hit them, to this object's own
/// rectangle: the viewport of a scroll list, so rows scrolled out of it neither show nor take
/// taps. The object's own graphic is not affected. Clips nest: an element inside two shows where
/// both rectangles overlap. The clip is the rectangle's screen-aligned bounds.
class UIClip : public Component {
    SPY_TYPE(UIClip, Component)
};

/// Whether a UIClip on the object is enabled.
bool ClipsChildren(const SceneObject& object);

} // namespace spy
