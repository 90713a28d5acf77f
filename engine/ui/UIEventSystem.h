#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UIRaycaster.h"

namespace spy {

class Canvas;

/// Turns the primary pointer into UI clicks and drags (through the UIInput service it installs)
/// and answers what UI is under a point. One per scene; when several are enabled the one enabled
/// last is current.
///
/// A click goes to the nearest object, from the element hit upwards, with an enabled component
/// that overrides OnUIClick, and to every such component on it. It is delivered on release when
/// the release resolves to that same object. Moving pixelDragThreshold pixels from the press
/// with a drag handler found (the same way, for any of the drag hooks) begins a drag instead:
/// OnUIDragBegin, OnUIDrag every frame the pointer moves, OnUIDragEnd on release, and no click.
class UIEventSystem : public Component {
    SPY_TYPE(UIEventSystem, Component)

    /// Pixels the pointer must move from the press before a drag begins; default 10.
    int pixelDragThreshold = 10;

    /// The event system enabled last that is still enabled, or nullptr.
    static UIEventSystem* Current();

    /// Replaces `out` with the elements under the point on every active root canvas with an
    /// enabled UIRaycaster, topmost first: higher canvas sortingOrder first, at equal order the
    /// canvas later in the hierarchy. Allocates only to grow `out`.
    void RaycastAll(Vec2 screenPoint, std::vector<UIHit>& out);
    /// Whether any element takes a hit at the point.
    bool IsPointerOverUI(Vec2 screenPoint);

    /// Delivers a click to the object as if it had been clicked on its screen position, with the
    /// same bubbling; works without an event system. Logs a warning and returns false when
    /// nothing on the object or above it handles clicks.
    static bool ClickObject(SceneObject& object);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<UIHit> m_hits;
    std::vector<Canvas*> m_canvases;
};

} // namespace spy
