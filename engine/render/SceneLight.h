#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace spy {

/// The directional light and the ambient term of lit ("Standard") materials while it is enabled
/// on an object active in the hierarchy: colour = base × (ambient + color × max(0, dot(normal,
/// −direction))). The first one enabled lights the frame; without one the renderer's built-in
/// light does, which travels down and towards +Z.
class SceneLight : public Component {
    SPY_TYPE(SceneLight, Component)

    /// The way the light travels, in world space; need not be of unit length. A zero direction
    /// keeps the built-in light's.
    Vec3 direction{0.3f, -1.0f, 0.6f};
    /// The light's colour on a surface facing it.
    Vec3 color{0.75f, 0.75f, 0.75f};
    /// The light every lit surface gets, facing the light or not.
    Vec3 ambient{0.35f, 0.35f, 0.35f};

    /// The light of the frame: the first enabled SceneLight on an active object, in the order
    /// they were enabled; nullptr if there is none.
    static SceneLight* Current();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace spy
