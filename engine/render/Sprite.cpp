/*
 * Resolves a sprite's texel rectangle and derives its world size from it.
 */
#include "engine/render/Sprite.h"

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(Sprite)
{
    t.Field<&Sprite::texture>("texture");
    t.Field<&Sprite::rect>("rect");
    t.Field<&Sprite::pivot>("pivot");
    t.Field<&Sprite::pixelsPerUnit>("pixelsPerUnit");
}

Vec4 Sprite::TextureRect() const
{
    if (rect.z > 0.0f && rect.w > 0.0f) return rect;
    const Texture* tex = texture.Get();
    return tex ? Vec4(0.0f, 0.0f, static_cast<float>(tex->Width()), static_cast<float>(tex->Height())) : Vec4(0.0f);
}

Vec2 Sprite::WorldSize() const
{
    Vec4 r = TextureRect();
    // A zero or negative density falls back to 100, which avoids dividing by zero: 200×50 texels
    // then measure 2×0.5 units.
    float ppu = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    return Vec2(r.z, r.w) / ppu;
}

} // namespace spy
