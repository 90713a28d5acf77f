#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace spy {

/// The directional light and the ambient term of lit ("Standard") materials while it is enabled
/// on an object active in the hierarchy: colour = base × (ambient + color × max(0, dot(normal,
/// −direction))). The first one enabled lights the frame; without one the renderer's built-in
/// light does, which travels down and towards +Z.
///
/// Light is added and multiplied in linear terms (the base colour decoded from sRGB first, the
/// sum encoded to sRGB for the screen), so `color` and `ambient` are linear intensities, not
/// colours as a picker shows them: the defaults, 0.9 and 0.1, show a white surface facing the
/// light as white and one turned away as sRGB 0.35. Values above 1 are allowed.
class SceneLight : public Component {
    SPY_TYPE(SceneLight, Component)

    /// The way the light travels, in world space; need not be of unit length. A zero direction
    /// keeps the built-in light's.
    Vec3 direction{0.3f, -1.0f, 0.6f};
    /// The light's colour on a surface facing it, linear.
    Vec3 color{0.9f, 0.9f, 0.9f};
    /// The light every lit surface gets, facing the light or not, linear.
    Vec3 ambient{0.1f, 0.1f, 0.1f};
    /// Opaque meshes cast soft-edged shadows from this light onto lit surfaces (unless the
    /// renderer's quality is low); a shadowed surface keeps the ambient only.
    bool shadows = true;

    /// The light of the frame: the first enabled SceneLight on an active object, in the order
    /// they were enabled; nullptr if there is none.
    static SceneLight* Current();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace spy
