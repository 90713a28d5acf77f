/*
 * Looks up the renderer once on creation, then each frame writes the current layer into a reused
 * property block and hands that to the renderer.
 */
#include "game/ambient/TextureArrayLayerSetter.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

using namespace spy;

SPY_DEFINE_TYPE(TextureArrayLayerSetter)
{
    t.Field<&TextureArrayLayerSetter::layerIndex>("layerIndex");
    t.State<&TextureArrayLayerSetter::_renderer>("_renderer");
}

void TextureArrayLayerSetter::OnCreate()
{
    _renderer = GetComponent<Renderer>();
    _propertyBlock = MaterialPropertyBlock();
    // Warned once here; EveryFrame then returns silently each time.
    if (!_renderer)
        Log::Warning(fmt::format("TextureArrayLayerSetter on \"{}\" needs a renderer on its object", Owner().Path()));
}

void TextureArrayLayerSetter::EveryFrame()
{
    Renderer* renderer = _renderer.Get();
    if (!renderer) return;
    // The value is passed as a float, which holds whole numbers exactly up to 16777216.
    _propertyBlock.SetFloat("_LayerIndex", static_cast<float>(layerIndex));
    renderer->SetPropertyBlock(_propertyBlock);
}
