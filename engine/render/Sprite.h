#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace spy {

/// A rectangle of a texture shown by UI images and sprite renderers.
class Sprite : public Asset {
    SPY_TYPE(Sprite, Asset)

    Sprite() = default;

    Handle<Texture> texture;
    /// x, y, width, height in texels; a zero width or height means the whole texture.
    Vec4 rect{0.0f};
    /// Point of the rectangle at the sprite's origin, 0..1 from the bottom-left.
    Vec2 pivot{0.5f, 0.5f};
    /// Texels per world unit when drawn by a sprite renderer.
    float pixelsPerUnit = 100.0f;

    /// The rectangle in texels, with an unset one resolved to the whole texture.
    Vec4 TextureRect() const;
    /// Size in world units: TextureRect's size over pixelsPerUnit.
    Vec2 WorldSize() const;
};

} // namespace spy
