/*
 * Shifts a list of UI elements up while a banner object exists in the world and back down once it
 * is gone. The shift is computed at start from the screen size, and bannerVisible remembers which
 * state has been applied, so each change moves the elements once instead of every frame.
 */
#include "game/services/BannerUIAdjuster.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"

SPY_DEFINE_TYPE(BannerUIAdjuster)
{
    t.Field<&BannerUIAdjuster::uiElements>("uiElements");
    t.Field<&BannerUIAdjuster::referenceAspectRatio>("referenceAspectRatio");
    t.State<&BannerUIAdjuster::bannerHeight>("bannerHeight");
    t.State<&BannerUIAdjuster::bannerVisible>("bannerVisible");
}

void BannerUIAdjuster::OnStart() { CalculateBannerHeight(); }

void BannerUIAdjuster::CalculateBannerHeight()
{
    const spy::Screen& screen = spy::Screen::Current();
    const float w = static_cast<float>(screen.Width());
    const float h = static_cast<float>(screen.Height());
    // A zero height or a ratio of 0 or less would divide by zero: no shift then.
    if (h <= 0.0f || !(referenceAspectRatio > 0.0f)) {
        bannerHeight = 0.0f;
        return;
    }
    // Five percent of the screen height, scaled by how the screen's aspect ratio compares with the
    // reference: 1080 x 1920 with a reference of 0.5625 gives 1 * 96 = 96.
    bannerHeight = (w / h / referenceAspectRatio) * (h * 0.05f);
}

bool BannerUIAdjuster::IsBannerVisible() const { return spy::World::Current().FindObject(BannerObjectName) != nullptr; }

void BannerUIAdjuster::EveryFrame()
{
    const bool visible = IsBannerVisible();
    if (visible && !bannerVisible) {
        AdjustUI(true);
        bannerVisible = true;
    } else if (!visible && bannerVisible) {
        AdjustUI(false);
        bannerVisible = false;
    }
}

void BannerUIAdjuster::AdjustUI(bool moveUp)
{
    // The move is relative, so up and down calls must alternate and use the same bannerHeight for
    // elements to return to their places.
    const float shift = moveUp ? bannerHeight : -bannerHeight;
    for (const spy::Handle<spy::UIRect>& element : uiElements) {
        spy::UIRect* rect = element.Get();
        // Empty entries are skipped, so the rest of the list still moves.
        if (!rect) continue;
        spy::Vec3 position = rect->Owner().Position();
        position.y += shift;
        rect->Owner().SetPosition(position);
    }
}
