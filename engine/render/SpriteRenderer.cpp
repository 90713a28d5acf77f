/*
 * Computes a sprite's flat local box from its world size, pivot and flips.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/TypeBuilder.h"
#include "engine/render/Sprite.h"

namespace spy {

SPY_DEFINE_TYPE(SpriteRenderer)
{
    t.Field<&SpriteRenderer::sprite>("sprite");
    t.Field<&SpriteRenderer::color>("color");
    t.Field<&SpriteRenderer::flipX>("flipX");
    t.Field<&SpriteRenderer::flipY>("flipY");
}

Bounds SpriteRenderer::LocalBounds() const
{
    const Sprite* s = sprite.Get();
    if (!s) return {};
    Vec2 size = s->WorldSize();
    // The pivot sits at the origin; a flip mirrors the rectangle about it.
    Vec2 lo = -s->pivot * size;
    Vec2 hi = (Vec2(1.0f) - s->pivot) * size;
    // Negating the edges also swaps them, so lo stays below hi: pivot 0.25 and width 4 give -1..3,
    // and flipped -3..1.
    if (flipX) {
        float x = lo.x;
        lo.x = -hi.x;
        hi.x = -x;
    }
    if (flipY) {
        float y = lo.y;
        lo.y = -hi.y;
        hi.y = -y;
    }
    return {Vec3(lo, 0.0f), Vec3(hi, 0.0f)};
}

} // namespace spy
