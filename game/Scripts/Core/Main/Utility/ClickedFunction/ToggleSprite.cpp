/*
 * Keeps an index into the picture list and, at each call, advances it and hands that entry to the
 * renderer.
 */
#include "game/Scripts/Core/Main/Utility/ClickedFunction/ToggleSprite.h"

#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Main::Utility::ClickedFunction {

SPY_DEFINE_TYPE(ToggleSprite)
{
    t.Field<&ToggleSprite::targetSprite>("targetSprite");
    t.Field<&ToggleSprite::LoopSprite>("LoopSprite");
    t.Field<&ToggleSprite::SpriteList>("SpriteList");
    t.State<&ToggleSprite::currentIndex>("currentIndex");
    t.Operation<&ToggleSprite::ToggleNextSprite>("ToggleNextSprite");
}

void ToggleSprite::OnStart()
{
    // A renderer set in the content is kept; only an empty handle falls back to the own object.
    if (!targetSprite) targetSprite = GetComponent<spy::SpriteRenderer>();
}

void ToggleSprite::ToggleNextSprite()
{
    spy::SpriteRenderer* renderer = targetSprite.Get();
    // Returning before the index moves means that calls without a renderer skip no picture.
    if (!renderer || SpriteList.empty()) return;
    const auto count = static_cast<std::int64_t>(SpriteList.size());
    // Counted in 64 bits: the index never wraps, however often it is called.
    std::int64_t next = static_cast<std::int64_t>(currentIndex) + 1;
    // With three pictures, a step from 2 gives 3, which becomes 0 with the loop on and 2 with it
    // off.
    if (next >= count) next = LoopSprite ? 0 : count - 1;
    currentIndex = static_cast<std::int32_t>(next);
    renderer->sprite = SpriteList[static_cast<std::size_t>(currentIndex)];
}

} // namespace Scripts::Core::Main::Utility::ClickedFunction
