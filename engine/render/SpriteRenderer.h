#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace spy {

/// Draws a sprite as a rectangle in its object's local XY plane, facing −Z: Sprite::WorldSize()
/// in world units, placed so that the sprite's pivot sits at the object's origin.
class SpriteRenderer final : public Renderer {
    SPY_TYPE(SpriteRenderer, Renderer)

    Handle<Sprite> sprite;
    /// Tint multiplied with the sprite's texels and the material's colour; default white.
    Vec4 color{1.0f};
    /// Mirrors the picture about the pivot along local X.
    bool flipX = false;
    /// Mirrors the picture about the pivot along local Y.
    bool flipY = false;

    /// The rectangle (zero depth) the sprite covers, flips included; an empty box at the origin without a sprite.
    Bounds LocalBounds() const override;

protected:
    std::string_view DefaultShader() const override { return "Sprite"; }
};

} // namespace spy
