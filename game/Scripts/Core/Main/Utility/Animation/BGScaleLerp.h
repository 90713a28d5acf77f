#pragma once

#include "engine/core/Math.h"
#include "game/Scripts/Core/Main/Utility/Animation/QuarrowLerp.h"

namespace Scripts::Core::Main::Utility::Animation {

/// Grows a background effect from nothing to its designed size along the curve. It hides and
/// shrinks itself at creation, so the content leaves it active; its next activation (a found
/// object's hit) starts the animation.
class BGScaleLerp : public QuarrowLerp {
    SPY_TYPE_NAMED(BGScaleLerp, QuarrowLerp, "Scripts.Core.Main.Utility.Animation.BGScaleLerp")

    /// Use FromScale and ToScale; otherwise grow from zero to the scale set in the content.
    bool UseCustomScale = false;
    /// Local scale at amount 0.
    spy::Vec3 FromScale{0.0f};
    /// Local scale at amount 1; a curve above 1 overshoots it.
    spy::Vec3 ToScale{0.0f};

protected:
    void OnCreate() override;
    void EveryFrame() override;
};

} // namespace Scripts::Core::Main::Utility::Animation
