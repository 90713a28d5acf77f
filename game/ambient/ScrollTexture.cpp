/*
 * Keeps its own running offset and writes it to the material each frame, which overwrites any
 * offset set elsewhere meanwhile.
 */
#include "game/ambient/ScrollTexture.h"

#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

using namespace spy;

SPY_DEFINE_TYPE(ScrollTexture)
{
    t.Field<&ScrollTexture::material>("material");
    t.Field<&ScrollTexture::speedX>("speedX");
    t.Field<&ScrollTexture::speedY>("speedY");
    t.State<&ScrollTexture::offset>("offset");
}

void ScrollTexture::OnStart()
{
    if (!material)
        if (Renderer* renderer = GetComponent<Renderer>()) material = renderer->GetMaterial();
    // Starting from the material's present offset avoids a jump in the first frame.
    if (Material* m = material.Get()) offset = m->mainTextureOffset;
}

void ScrollTexture::EveryFrame()
{
    Material* m = material.Get();
    // Without a material, or once it is gone, nothing scrolls.
    if (!m) return;
    offset += Vec2(speedX, speedY) * Time().DeltaTime();
    m->mainTextureOffset = offset;
}
