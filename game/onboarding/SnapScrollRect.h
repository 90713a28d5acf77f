#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/FrameRoutine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIRect.h"

/// Turns a horizontal row of equally wide items into a paged carousel: a drag moves the row
/// with the finger; on release the row glides to the next, the previous or the same item,
/// overshoots a little and springs back. The glide takes the same time from any distance.
///
/// The scroll view under it must not move the content as well: content gives it
/// `horizontal` and `vertical` false and `movementType` Unrestricted (see docs/content-format.md).
class SnapScrollRect : public spy::Component {
    SPY_TYPE(SnapScrollRect, spy::Component)

    spy::Handle<spy::ScrollView> scrollRect;
    /// The row; each child is one item.
    spy::Handle<spy::UIRect> content;
    /// Converts pointer pixels to canvas units; when empty, the nearest canvas on this object
    /// or above it, taken on start.
    spy::Handle<spy::Canvas> canvas;
    /// Canvas units between neighbouring resting positions; 0 or less means the first item's width.
    float stepOffset = 0.0f;
    /// The overshoot past the target, as a fraction of an item's width; default 0.1.
    float overshootFactor = 0.1f;
    /// The spring-back lasts the glide's duration divided by this; 0 or less makes it immediate.
    float returnSpeedMultiplier = 1.5f;

    /// Seconds of the glide towards the overshoot point.
    static constexpr float SnapDuration = 0.2f;

    std::int32_t CurrentIndex() const { return currentIndex; }
    bool IsSnapping() const { return isSnapping; }

protected:
    void OnStart() override;
    void OnUIDragBegin(const spy::PointerEvent& event) override;
    void OnUIDrag(const spy::PointerEvent& event) override;
    void OnUIDragEnd(const spy::PointerEvent& event) override;

private:
    spy::FrameRoutine SmoothMove(float fromX, float toX);
    void SetContentX(float x);
    float ScaleFactor() const;

    float itemWidth = 0.0f;
    std::int32_t totalItems = 0;
    std::int32_t currentIndex = 0;
    bool isSnapping = false;
    bool m_started = false;
    spy::Vec2 lastPointerPosition{0.0f};
    spy::Vec2 dragDelta{0.0f};
};
