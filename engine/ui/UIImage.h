#pragma once

#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIRect.h"

namespace spy {

/// A sprite drawn in its UIRect (a plain colour rectangle without one).
class UIImage : public UIGraphic {
    SPY_TYPE(UIImage, UIGraphic)

    /// Default none.
    Handle<Sprite> sprite;
    /// Keep the sprite's aspect inside the rectangle instead of stretching it; default false.
    bool preserveAspect = false;

    /// Where the sprite is drawn, in the element's local space: the rectangle, or with
    /// preserveAspect the largest part of it with the sprite's aspect, centred.
    UIRect::Rect DrawRect() const;
};

} // namespace spy
