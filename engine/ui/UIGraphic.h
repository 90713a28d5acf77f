#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace spy {

/// What UI ray casts hit and renderers draw: the base of TextLabel and UIImage. Adds a UIRect to
/// its object when created on one without.
class UIGraphic : public Component {
    SPY_TYPE(UIGraphic, Component)

    /// RGBA 0..1, multiplied with the content; default opaque white.
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Whether UI ray casts hit the element (and so clicks reach it); default true.
    bool raycastTarget = true;

protected:
    UIGraphic() = default;
    void OnCreate() override;
};

} // namespace spy
