#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

namespace Scripts::Core::Main::Utility::ClickedFunction {

/// Steps a sprite renderer through a list of pictures, one per ToggleNextSprite(); after the
/// last it goes back to the first, or with the loop off keeps the last.
class ToggleSprite : public spy::Component {
    SPY_TYPE_NAMED(ToggleSprite, spy::Component, "Scripts.Core.Main.Utility.ClickedFunction.ToggleSprite")

    /// The renderer whose picture changes; none: the one on the own object, taken on start.
    spy::Handle<spy::SpriteRenderer> targetSprite;
    /// After the last picture, go back to the first.
    bool LoopSprite = false;
    /// The pictures; entry 0 is the one the content shows at first, so the first call shows 1.
    std::vector<spy::Handle<spy::Sprite>> SpriteList;

    /// Shows the next picture of the list; nothing without a renderer or pictures.
    void ToggleNextSprite();

protected:
    void OnStart() override;

private:
    std::int32_t currentIndex = 0;
};

} // namespace Scripts::Core::Main::Utility::ClickedFunction
