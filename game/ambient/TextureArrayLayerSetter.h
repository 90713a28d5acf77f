#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Renderer.h"

/// Tells the renderer on its object which layer of a texture array ("_LayerIndex") to show,
/// through a property block, so props that share one material can look different. Set every
/// frame: a layerIndex changed at run time shows in the next frame.
class TextureArrayLayerSetter : public spy::Component {
    SPY_TYPE(TextureArrayLayerSetter, spy::Component)

    /// The texture-array layer to show.
    std::int32_t layerIndex = 0;

protected:
    void OnCreate() override;
    void EveryFrame() override;

private:
    spy::Handle<spy::Renderer> _renderer;
    spy::MaterialPropertyBlock _propertyBlock;
};
