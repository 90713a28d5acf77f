/*
 * Animates a click on a button as a short shrink and return. On start it finds the button, fixes
 * the rest and pressed sizes and subscribes to the click; each click then runs a frame routine
 * that blends between those two sizes. Disabling puts the rest size back.
 */
#include "game/services/ButtonPressEffect.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

SPY_DEFINE_TYPE(ButtonPressEffect)
{
    t.Field<&ButtonPressEffect::button>("button");
    t.Field<&ButtonPressEffect::pressScale>("pressScale");
    t.Field<&ButtonPressEffect::pressDuration>("pressDuration");
    t.State<&ButtonPressEffect::originalScale>("originalScale");
    t.State<&ButtonPressEffect::pressedScale>("pressedScale");
    t.Operation<&ButtonPressEffect::OnButtonClick>("OnButtonClick");
}

void ButtonPressEffect::OnStart()
{
    if (!button) button = GetComponent<spy::Button>();
    spy::Button* target = button.Get();
    if (!target) return;
    originalScale = target->Owner().LocalScale();
    // Worked out once here, so a later change of pressScale has no effect, while pressDuration is
    // read anew at each press.
    pressedScale = originalScale * pressScale;
    m_started = true;
    target->onClick.AddListener<&ButtonPressEffect::OnButtonClick>(this);
}

void ButtonPressEffect::OnDisable()
{
    // Before a successful start originalScale is still the default 1 and would overwrite the
    // button's real size.
    if (m_started) SetScale(originalScale);
}

void ButtonPressEffect::OnButtonClick()
{
    if (!Owner().IsActiveInHierarchy()) return;
    StartRoutine(PressEffect());
}

void ButtonPressEffect::SetScale(spy::Vec3 scale)
{
    if (spy::Button* target = button.Get()) target->Owner().SetLocalScale(scale);
}

spy::FrameRoutine ButtonPressEffect::PressEffect()
{
    const float half = pressDuration * 0.5f;
    auto setScale = [this](spy::Vec3 scale) { SetScale(scale); };
    float elapsed = 0.0f;
    // With the default 0.1 s, half is 0.05: frames of 0.02 s blend at 0, 0.4 and 0.8, so a size of
    // 1 goes 1, 0.96, 0.92. A zero duration skips both loops, and so the division by half.
    while (elapsed < half) {
        setScale(glm::mix(originalScale, pressedScale, std::clamp(elapsed / half, 0.0f, 1.0f)));
        elapsed += spy::Time().DeltaTime();
        co_await spy::NextFrame{};
    }
    setScale(pressedScale);
    elapsed = 0.0f;
    while (elapsed < half) {
        setScale(glm::mix(pressedScale, originalScale, std::clamp(elapsed / half, 0.0f, 1.0f)));
        elapsed += spy::Time().DeltaTime();
        co_await spy::NextFrame{};
    }
    // The loop ends before its blend reaches 1, so the exact rest size is set here.
    setScale(originalScale);
}
