/*
 * Drives one target icon, from its picture and count label to its tooltip requests. Initialize and
 * InitializeTooltips store what the icon needs. A click then raises the general event and, if
 * tooltips are on and a callback is set, counts itself and passes the stored texts on.
 */
#include "game/Scripts/Core/Main/System/HiddenObjUI.h"

#include <limits>

#include <fmt/format.h>

#include "engine/core/TypeBuilder.h"
#include "engine/render/Sprite.h"

namespace Scripts::Core::Main::System {

SPY_DEFINE_TYPE(HiddenObjUI)
{
    t.Field<&HiddenObjUI::targetSprite>("targetSprite");
    t.Field<&HiddenObjUI::countText>("countText");
    t.State<&HiddenObjUI::isEnableTooltips>("isEnableTooltips");
    t.State<&HiddenObjUI::tooltipsType>("tooltipsType");
    t.State<&HiddenObjUI::clickCount>("clickCount");
    t.State<&HiddenObjUI::totalCount>("totalCount");
    t.Field<&HiddenObjUI::OnUIClickEvent>("OnUIClickEvent");
}

void HiddenObjUI::Initialize(spy::Sprite* sprite, std::int32_t totalObjects)
{
    if (spy::UIImage* image = targetSprite.Get()) image->sprite = sprite;
    totalCount = totalObjects;
    UpdateCountText();
}

void HiddenObjUI::InitializeTooltips(std::vector<Model::MultiLanguageTextListModel> tooltipsList,
                                     Model::TooltipsType type)
{
    // The icon keeps its own list of texts, so a request does not depend on the target still being
    // alive.
    uiTooltipsListModel = std::move(tooltipsList);
    tooltipsType = type;
    isEnableTooltips = true;
}

void HiddenObjUI::OnUIClick(const spy::PointerEvent&)
{
    OnUIClickEvent.Invoke();
    if (isEnableTooltips && UIClickEvent) {
        // The request carries the count before this click: the first click sends 0, the second 1.
        const std::int32_t c = clickCount;
        // Counting stops at the largest int32 value, because one more would be signed overflow.
        if (c < std::numeric_limits<std::int32_t>::max()) clickCount = c + 1;
        // The request may rebuild the list and so destroy this icon: it keeps its memory until
        // the frame ends, but the callback is copied so that it outlives a reassignment.
        TooltipRequest request = UIClickEvent;
        request(uiTooltipsListModel, tooltipsType, c, &Owner());
    }
    UpdateCountText();
}

void HiddenObjUI::UpdateCountText()
{
    if (spy::TextLabel* label = countText.Get()) label->SetText(fmt::format("{}/{}", clickCount, totalCount));
}

} // namespace Scripts::Core::Main::System
