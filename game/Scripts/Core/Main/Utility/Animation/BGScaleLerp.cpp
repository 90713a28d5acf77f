/*
 * Scales its object between two sizes, with the curve's value at the base class's currentTime as
 * the blend amount.
 */
#include "game/Scripts/Core/Main/Utility/Animation/BGScaleLerp.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Main::Utility::Animation {

SPY_DEFINE_TYPE(BGScaleLerp)
{
    t.Field<&BGScaleLerp::UseCustomScale>("UseCustomScale");
    t.Field<&BGScaleLerp::FromScale>("FromScale");
    t.Field<&BGScaleLerp::ToScale>("ToScale");
}

void BGScaleLerp::OnCreate()
{
    if (!UseCustomScale) {
        FromScale = spy::Vec3(0.0f);
        // The designed scale has to be read before the last line of this method sets it to zero.
        ToScale = Owner().LocalScale();
    }
    Owner().SetActive(false);
    Owner().SetLocalScale(spy::Vec3(0.0f));
}

void BGScaleLerp::EveryFrame()
{
    // Not clamped: a curve that rises above 1 overshoots ToScale.
    const float a = AnimationCurve.Evaluate(currentTime);
    // With FromScale 0, ToScale 2 and a curve value of 1.1, the scale is 2.2.
    Owner().SetLocalScale(FromScale * (1.0f - a) + ToScale * a);
}

} // namespace Scripts::Core::Main::Utility::Animation
