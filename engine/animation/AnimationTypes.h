#pragma once

namespace spy {

/// Registers AnimationClip, AnimationPlayer and Animator with the type registry (once; later
/// calls do nothing). Call it before loading content that uses them.
void RegisterAnimationTypes();

} // namespace spy
