#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace spy {

/// How a CanvasScaler picks its canvas's scale factor.
enum class UIScaleMode {
    /// A fixed scaleFactor.
    ConstantPixelSize,
    /// The screen's size against referenceResolution, see matchWidthOrHeight.
    ScaleWithScreenSize,
};

/// How a ScaleWithScreenSize scaler weighs the screen's width and height against the reference.
enum class ScreenMatchMode {
    /// A blend of the two ratios, see matchWidthOrHeight.
    MatchWidthOrHeight,
    /// The smaller ratio: the canvas is at least the reference size in both directions, so what is
    /// laid out within the reference fits any screen shape (a reference square keeps the shorter
    /// side at its size, upright or on its side).
    Expand,
    /// The larger ratio: the canvas is at most the reference size in both directions.
    Shrink,
};

/// Sets the scale factor of the Canvas on its object, on enable and in the layout pass at the
/// start of every frame. Disabling it puts the canvas back at scale factor 1.
class CanvasScaler : public Component {
    SPY_TYPE(CanvasScaler, Component)

    /// Default ConstantPixelSize.
    UIScaleMode uiScaleMode = UIScaleMode::ConstantPixelSize;
    /// The scale factor in ConstantPixelSize mode; default 1.
    float scaleFactor = 1.0f;
    /// The screen size in pixels the UI was designed for; default 800 × 600.
    Vec2 referenceResolution{800.0f, 600.0f};
    /// Default MatchWidthOrHeight.
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// For MatchWidthOrHeight: 0 follows the width ratio, 1 the height ratio, between them a
    /// blend in log space; default 0.
    float matchWidthOrHeight = 0.0f;

    /// The scale factor these settings give on a screen of `screenSize` pixels; 1 for settings
    /// that give none (a scale factor or reference size of 0 or below).
    float ComputeScaleFactor(Vec2 screenSize) const;
    /// Sets the canvas's scale factor now.
    void Apply();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_warned = false;
};

} // namespace spy

SPY_ENUM_NAMES(spy::UIScaleMode, "ConstantPixelSize", "ScaleWithScreenSize")
SPY_ENUM_NAMES(spy::ScreenMatchMode, "MatchWidthOrHeight", "Expand", "Shrink")
