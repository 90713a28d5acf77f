#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

/// Slides a material's main texture across its surface at a constant rate (water, clouds). The
/// offset grows without wrapping; the texture's repeat makes the motion seamless.
class ScrollTexture : public spy::Component {
    SPY_TYPE(ScrollTexture, spy::Component)

    /// The material to scroll, shared with whatever else uses it; when not set, the renderer on
    /// this object gets its own copy on start, so other props that share its material stay still.
    spy::Handle<spy::Material> material;
    /// Texture-coordinate units per second.
    float speedX = 0.5f;
    float speedY = 0.5f;

protected:
    void OnStart() override;
    void EveryFrame() override;

private:
    spy::Vec2 offset{0.0f};
};
