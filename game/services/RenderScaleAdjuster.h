#pragma once

#include "engine/core/Component.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/CanvasScaler.h"

/// Trades picture sharpness for speed when its scene starts: asks for a resolution of
/// renderScale times the display's, narrows the main camera's field of view a little for lower
/// scales, sets the fixed-DPI scaling factor and pins the UI scale.
class RenderScaleAdjuster : public spy::Component {
    SPY_TYPE(RenderScaleAdjuster, spy::Component)

    /// Fraction of the display resolution to render at; 0 or less changes no resolution.
    float renderScale = 1.0f;

protected:
    void OnStart() override;

private:
    void ApplyRenderScale();

    spy::Handle<spy::Camera> mainCamera;
    spy::Handle<spy::CanvasScaler> canvasScaler;
};
