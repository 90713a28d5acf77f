#pragma once

#include "engine/core/Component.h"
#include "engine/core/UIEvent.h"
#include "engine/ui/UIRect.h"

namespace spy {

/// A value between a minimum and a maximum, set by clicking or dragging across the slider's
/// rectangle (left to right) and by code. onValueChanged reports every change with the new value.
/// The fill and the handle, when set, show the value: the fill's right anchor and both of the
/// handle's horizontal anchors sit at the value's fraction of the range.
class Slider : public Component {
    SPY_TYPE(Slider, Component)

    float minValue = 0.0f;
    float maxValue = 1.0f;
    /// Rounds the value to whole numbers.
    bool wholeNumbers = false;
    /// The value; SetValue keeps it in range.
    float value = 0.0f;
    bool interactable = true;
    UIEvent<float> onValueChanged;
    /// Stretched from the left edge to the value; default none.
    Handle<UIRect> fillRect;
    /// Anchored at the value; default none.
    Handle<UIRect> handleRect;

    /// Sets the value (clamped and rounded as configured) and reports it if it changed.
    void SetValue(float newValue);
    /// The same without reporting.
    void SetValueWithoutNotify(float newValue);
    /// The value as 0..1 of the range.
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);

protected:
    void OnEnable() override;
    void OnUIClick(const PointerEvent& event) override;
    void OnUIDragBegin(const PointerEvent& event) override;
    void OnUIDrag(const PointerEvent& event) override;

private:
    float Clean(float v) const;
    void ShowValue();
    void SetFromPointer(const PointerEvent& event);
};

} // namespace spy
