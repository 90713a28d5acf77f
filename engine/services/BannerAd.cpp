#include "engine/services/BannerAd.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRaycaster.h"
#include "engine/ui/UIRect.h"

namespace spy {

SPY_DEFINE_TYPE(BannerAd)
{
    t.Field<&BannerAd::sprite>("sprite");
    t.Field<&BannerAd::size>("size");
    t.Field<&BannerAd::text>("text");
    t.Field<&BannerAd::fontSize>("fontSize");
    t.Field<&BannerAd::sortingOrder>("sortingOrder");
    t.Field<&BannerAd::onBannerShown>("onBannerShown");
}

void BannerAd::OnCreate()
{
    // A canvas of its own, so the banner sits at the bottom of the screen whatever the object
    // holding it is, and over whatever the game draws.
    SceneObject* display = SceneObject::Create("Banner", &Owner());
    display->AddComponent<UIRect>();
    display->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    // A tap on the banner lands on the banner, not on what lies below it.
    display->AddComponent<UIRaycaster>();
    SceneObject* picture = SceneObject::Create("Picture", display);
    auto* rect = picture->AddComponent<UIRect>();
    rect->SetAnchors(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f));
    rect->SetPivot(Vec2(0.5f, 0.0f));
    rect->SetAnchoredPosition(Vec2(0.0f));
    m_picture = rect;
    Fit();
    auto* image = picture->AddComponent<UIImage>();
    image->sprite = sprite;
    if (!sprite) image->color = Vec4(0.1f, 0.1f, 0.12f, 1.0f);
    if (text.empty()) return;
    SceneObject* line = SceneObject::Create("Text", picture);
    auto* lineRect = line->AddComponent<UIRect>();
    lineRect->SetAnchors(Vec2(0.0f), Vec2(1.0f));
    lineRect->SetSizeDelta(Vec2(0.0f));
    auto* label = line->AddComponent<TextLabel>();
    label->SetText(text);
    label->raycastTarget = false;
    m_label = label;
    Fit();
}

void BannerAd::Fit()
{
    UIRect* rect = m_picture.Get();
    if (!rect) return;
    m_fittedWidth = Screen::Current().Width();
    const float width = std::min(size.x, static_cast<float>(m_fittedWidth));
    const float height = size.x > 0.0f ? size.y * width / size.x : size.y;
    rect->SetSizeDelta(Vec2(width, height));
    // The line shrinks with the picture, as part of it.
    if (TextLabel* label = m_label.Get())
        label->fontSize =
            std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * width / std::max(size.x, 1.0f))));
}

void BannerAd::EveryFrame()
{
    if (Screen::Current().Width() != m_fittedWidth) Fit();
}

void BannerAd::OnEnable() { AdService::Current().BannerShown(*this); }

void BannerAd::HandleAdEvent(AdEventKind kind)
{
    if (kind == AdEventKind::BannerShown) onBannerShown.Invoke();
}

} // namespace spy
