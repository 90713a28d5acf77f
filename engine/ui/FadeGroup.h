#pragma once

#include "engine/core/Component.h"

namespace spy {

/// Group settings over its object and everything below it: opacity, interaction, ray casts.
/// Groups combine up the hierarchy until one with ignoreParentGroups. Only enabled groups count.
class FadeGroup : public Component {
    SPY_TYPE(FadeGroup, Component)

    /// Opacity 0..1 multiplied into every element below; default 1.
    float alpha = 1.0f;
    /// False makes the buttons below ignore clicks; default true.
    bool interactable = true;
    /// False lets UI ray casts pass through every element below; default true.
    bool blocksRaycasts = true;
    /// Stops the groups above from affecting this one's objects; default false.
    bool ignoreParentGroups = false;
};

/// The product of the alphas (each clamped to 0..1) of the groups over the object, for renderers.
float EffectiveAlpha(const SceneObject& object);
/// False when a group over the object is not interactable.
bool GroupsInteractable(const SceneObject& object);
/// False when a group over the object does not block ray casts, so UI ray casts skip it.
bool GroupsAllowRaycasts(const SceneObject& object);

} // namespace spy
