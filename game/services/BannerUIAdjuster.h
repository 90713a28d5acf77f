#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UIRect.h"

/// Keeps chosen UI elements clear of the banner ad: while an active object named
/// "Banner Ad Object" exists they stand bannerHeight higher, and go back when it goes.
class BannerUIAdjuster : public spy::Component {
    SPY_TYPE(BannerUIAdjuster, spy::Component)

    /// The elements to move; empty entries are skipped.
    std::vector<spy::Handle<spy::UIRect>> uiElements;
    /// Width over height of the layout the shift was designed for; default 0.5.
    float referenceAspectRatio = 0.5f;

    static constexpr const char* BannerObjectName = "Banner Ad Object";

protected:
    void OnStart() override;
    void EveryFrame() override;

private:
    void CalculateBannerHeight();
    bool IsBannerVisible() const;
    void AdjustUI(bool moveUp);

    /// The shift in screen pixels (world units of an overlay canvas), fixed on start.
    float bannerHeight = 0.0f;
    bool bannerVisible = false;
};
