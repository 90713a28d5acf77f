#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace spy {

class Canvas;
class SceneObject;

/// One UI element under a screen point.
struct UIHit {
    /// The element's object; valid for the frame.
    SceneObject* object = nullptr;
    /// The TextLabel or UIImage that was hit.
    Component* element = nullptr;
    /// The root canvas the element was found on.
    Canvas* canvas = nullptr;
    /// The canvas's sortingOrder.
    int sortingOrder = 0;
    /// Draw order within the canvas: higher is drawn later, on top.
    int order = 0;
};

/// Which elements below a canvas a ray cast asks about.
enum class NestedCanvases {
    /// Those of canvases nested below it too, laid out as its own elements (the UI event system).
    Include,
    /// Only the canvas's own: nothing at or below an enabled canvas nested in it.
    Skip,
};

/// Finds the elements of the Canvas on its object under a screen point.
class UIRaycaster : public Component {
    SPY_TYPE(UIRaycaster, Component)

    /// Appends, topmost first, every element of the canvas under the point that takes pointer
    /// hits: an enabled TextLabel or UIImage with raycastTarget on an object active in the
    /// hierarchy, whose rectangle contains the point (seen through the canvas camera), and under
    /// no FadeGroup that lets ray casts through. Later in the hierarchy is on top. Allocates
    /// only to grow `out`.
    void Raycast(Vec2 screenPoint, std::vector<UIHit>& out, NestedCanvases nested = NestedCanvases::Include) const;

protected:
    void OnEnable() override;
};

} // namespace spy
