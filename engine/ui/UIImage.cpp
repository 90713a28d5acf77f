/*
 * Works out where a sprite lands inside its element's rectangle, keeping its proportions on
 * request.
 */
#include "engine/ui/UIImage.h"

#include "engine/core/TypeBuilder.h"
#include "engine/render/Sprite.h"

namespace spy {

SPY_DEFINE_TYPE(UIImage)
{
    t.Field<&UIImage::sprite>("sprite");
    t.Field<&UIImage::preserveAspect>("preserveAspect");
}

UIRect::Rect UIImage::DrawRect() const
{
    const UIRect* rect = GetComponent<UIRect>();
    if (!rect) return {};
    UIRect::Rect area = rect->LocalRect();
    const Sprite* shown = sprite.Get();
    if (!preserveAspect || !shown) return area;
    Vec4 texels = shown->TextureRect();
    Vec2 size = area.Size();
    // A sprite or rectangle without area has no usable aspect, so it keeps the whole rectangle.
    if (texels.z <= 0.0f || texels.w <= 0.0f || size.x <= 0.0f || size.y <= 0.0f) return area;
    float aspect = texels.z / texels.w;
    Vec2 fitted = size;
    // With aspect 2, a 300 by 100 area narrows to 200 by 100, and a 100 by 100 area flattens to
    // 100 by 50.
    if (size.x > size.y * aspect)
        fitted.x = size.y * aspect;
    else
        fitted.y = size.x / aspect;
    Vec2 centre = area.Center();
    return UIRect::Rect{centre - fitted * 0.5f, centre + fitted * 0.5f};
}

} // namespace spy
