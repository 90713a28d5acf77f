#pragma once

#include "engine/core/Component.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIRect.h"

/// Keeps a vertical list inside limits: after every drag, and after every frame the mouse wheel
/// turns, the content's vertical position is put back into [minY, maxY] (canvas units). Unless code set limits, they
/// are taken on start so that the list can scroll down by as much as it is taller than the viewport; a list shorter
/// than its viewport stays at 0. Content anchors the list at the viewport's bottom and starts it
/// at minY, its top row at the viewport's top.
class ClampedScrollRect : public spy::Component {
    SPY_TYPE(ClampedScrollRect, spy::Component)

    spy::Handle<spy::ScrollView> scrollRect;
    /// The list.
    spy::Handle<spy::UIRect> content;

    /// Sets the limits (given in either order) and clamps the list at once.
    void SetLimits(float newMinY, float newMaxY);
    /// Puts the list's vertical position back into the limits; x stays.
    void ClampContentPosition();
    float MinY() const { return minY; }
    float MaxY() const { return maxY; }

protected:
    void OnStart() override;
    void OnUIDragEnd(const spy::PointerEvent& event) override;
    void LateEveryFrame() override;

private:
    float minY = 0.0f;
    float maxY = 0.0f;
};
