/*
 * Turns the screen size into a scale factor and hands it to the Canvas on the same object.
 * ComputeScaleFactor does the arithmetic without touching any state, while Apply reads the current
 * screen, warns about unusable settings and calls Canvas::SetScaleFactor. OnEnable registers with
 * UILayout and applies at once.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILayout.h"

namespace spy {

SPY_DEFINE_TYPE(CanvasScaler)
{
    t.EditModeHooks();
    t.Field<&CanvasScaler::uiScaleMode>("uiScaleMode");
    t.Field<&CanvasScaler::scaleFactor>("scaleFactor");
    t.Field<&CanvasScaler::referenceResolution>("referenceResolution");
    t.Field<&CanvasScaler::screenMatchMode>("screenMatchMode");
    t.Field<&CanvasScaler::matchWidthOrHeight>("matchWidthOrHeight");
}

float CanvasScaler::ComputeScaleFactor(Vec2 screenSize) const
{
    if (uiScaleMode == UIScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    // The ratios below are divided by the reference and may go through a logarithm, so sizes of 0
    // or less leave early with 1.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenSize.x <= 0.0f || screenSize.y <= 0.0f)
        return 1.0f;
    const float widthRatio = screenSize.x / referenceResolution.x;
    const float heightRatio = screenSize.y / referenceResolution.y;
    // For a 1600 × 900 screen and an 800 × 600 reference the ratios are 2 and 1.5: Expand gives
    // 1.5, Shrink gives 2, and a 0.5 match gives about 1.73.
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(widthRatio, heightRatio);
    case ScreenMatchMode::Shrink: return std::max(widthRatio, heightRatio);
    case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // Blending the ratios' logarithms makes a screen twice as wide and half as high come out
    // at 1 for a 0.5 match, where a plain average would not.
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float logWidth = std::log2(widthRatio);
    float logHeight = std::log2(heightRatio);
    // Match 0 returns the width ratio and match 1 the height ratio.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void CanvasScaler::Apply()
{
    Canvas* canvas = GetComponent<Canvas>();
    bool usable = uiScaleMode == UIScaleMode::ConstantPixelSize
                      ? scaleFactor > 0.0f
                      : referenceResolution.x > 0.0f && referenceResolution.y > 0.0f;
    // Apply runs every frame, so each problem is reported once per scaler.
    if ((!canvas || !usable) && !m_warned) {
        m_warned = true;
        if (canvas)
            Log::Warning(fmt::format("CanvasScaler on \"{}\" has no usable scale; using 1", Owner().Path()));
        else
            Log::Warning(fmt::format("CanvasScaler on \"{}\" has no Canvas on its object", Owner().Path()));
    }
    if (!canvas) return;
    const Screen& screen = Screen::Current();
    // Unusable settings still reach the canvas, as factor 1, so it does not keep an earlier
    // factor. SetScaleFactor returns early on an equal value, which keeps repeated calls cheap.
    canvas->SetScaleFactor(
        ComputeScaleFactor(Vec2(static_cast<float>(screen.Width()), static_cast<float>(screen.Height()))));
}

void CanvasScaler::OnEnable()
{
    UILayout::Current().Add(*this);
    Apply();
}

void CanvasScaler::OnDisable()
{
    if (UILayout* layout = UILayout::Find()) layout->Remove(*this);
    // 1 is also the factor a Canvas starts with.
    if (Canvas* canvas = GetComponent<Canvas>()) canvas->SetScaleFactor(1.0f);
}

} // namespace spy
