/*
 * Applies one scale factor to the display resolution, the main camera and the canvas scaler, once,
 * on start. The camera and scaler are looked up first and each is skipped if none is found.
 */
#include "game/services/RenderScaleAdjuster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"

using namespace spy;

SPY_DEFINE_TYPE(RenderScaleAdjuster)
{
    t.Field<&RenderScaleAdjuster::renderScale>("renderScale");
    t.State<&RenderScaleAdjuster::mainCamera>("mainCamera");
    t.State<&RenderScaleAdjuster::canvasScaler>("canvasScaler");
}

namespace {

/// renderScale × size as a 32-bit float, rounded to the nearest integer with halves to even,
/// within the int range.
int Scaled(float scale, int size)
{
    const float product = std::nearbyint(scale * static_cast<float>(size));
    // 2^30 as a float, which still fits an int, so the cast below cannot overflow; the lower bound
    // keeps a tiny scale from giving a size of 0.
    constexpr float kMost = static_cast<float>(std::numeric_limits<int>::max() / 2);
    return static_cast<int>(std::clamp(product, 1.0f, kMost));
}

} // namespace

void RenderScaleAdjuster::OnStart()
{
    mainCamera = Camera::Main();
    canvasScaler = World::Current().FindFirst<CanvasScaler>();
    ApplyRenderScale();
}

void RenderScaleAdjuster::ApplyRenderScale()
{
    // Also false for NaN.
    const bool usable = renderScale > 0.0f;
    if (Camera* camera = mainCamera.Get()) {
        // A scale of 0.75 gives c = 0.25 and a view of 57.5 degrees; 1 or more gives 60, an
        // unusable scale 50.
        const float c = usable ? std::clamp(1.0f - renderScale, 0.0f, 1.0f) : 1.0f;
        camera->fieldOfView = 60.0f - 10.0f * c;
    }
    Screen& screen = Screen::Current();
    if (usable) {
        screen.RequestResolution(Scaled(renderScale, screen.NativeWidth()), Scaled(renderScale, screen.NativeHeight()),
                                 screen.FullScreen());
        screen.SetResolutionScalingFixedDpiFactor(renderScale);
    } else {
        Log::Warning(fmt::format("RenderScaleAdjuster on \"{}\": renderScale {} is not above 0; the resolution is "
                                 "left as it is",
                                 Owner().Path(), renderScale));
    }
    // Outside the branch, so it also happens when the scale is unusable.
    if (CanvasScaler* scaler = canvasScaler.Get()) scaler->scaleFactor = 1.0f;
}
