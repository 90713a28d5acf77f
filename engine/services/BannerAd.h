#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/UIEvent.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/services/AdService.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"

namespace spy {

/// A banner advert: while its object is active it is drawn at the bottom centre of the screen,
/// above every other canvas. Games recognise it by the name of the object that holds it
/// (content calls it "Banner Ad Object"). It builds its own canvas as a child on creation.
class BannerAd : public Component {
    SPY_TYPE(BannerAd, Component)

    /// The picture the local house-ad layer fills the banner with.
    Handle<Sprite> sprite;
    /// Width and height in screen pixels, default 728 × 90; on a narrower screen the banner is as
    /// wide as the screen and keeps its shape, following the screen's width as it changes.
    Vec2 size{728.0f, 90.0f};
    /// A line over the picture; empty for none.
    std::string text;
    /// The line's height in pixels at the banner's full width; default 28.
    int fontSize = 28;
    /// Order among canvases; the banner stays above the game's UI. Default 900.
    int sortingOrder = 900;

    /// The banner came on screen (an impression), each time its object becomes active.
    UIEvent<> onBannerShown;

    /// Raises the event the ad layer delivers; for AdService.
    void HandleAdEvent(AdEventKind kind);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void EveryFrame() override;

private:
    /// Sizes the picture for the screen's width.
    void Fit();

    Handle<UIRect> m_picture;
    Handle<TextLabel> m_label;
    int m_fittedWidth = -1;
};

} // namespace spy
