#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/UIEvent.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIImage.h"
#include "game/Scripts/Core/Model/MultiLanguageTextListModel.h"
#include "game/Scripts/Core/Model/TooltipsType.h"

namespace Scripts::Core::Main::System {

/// One icon of a target list: the target's picture, an optional count label, and on a click a
/// request for the target's tooltip.
class HiddenObjUI : public spy::Component {
    SPY_TYPE_NAMED(HiddenObjUI, spy::Component, "Scripts.Core.Main.System.HiddenObjUI")

    /// The tooltip request: the texts, the rule, how many clicks asked before, the icon's object.
    using TooltipRequest = std::function<void(const std::vector<Model::MultiLanguageTextListModel>&,
                                              Model::TooltipsType, std::int32_t, spy::SceneObject*)>;

    /// Shows the target's picture.
    spy::Handle<spy::UIImage> targetSprite;
    /// Optional; shows "{clicks}/{total}".
    spy::Handle<spy::TextLabel> countText;
    /// Raised on every click of the icon.
    spy::UIEvent<> OnUIClickEvent;
    /// Set by the list view.
    TooltipRequest UIClickEvent;

    /// Shows the picture and sets the number the count label divides by.
    void Initialize(spy::Sprite* sprite, std::int32_t totalObjects);
    /// Makes clicks ask for tooltips from these texts, chosen by `type`.
    void InitializeTooltips(std::vector<Model::MultiLanguageTextListModel> tooltipsList, Model::TooltipsType type);

protected:
    void OnUIClick(const spy::PointerEvent& event) override;

private:
    void UpdateCountText();

    bool isEnableTooltips = false;
    std::vector<Model::MultiLanguageTextListModel> uiTooltipsListModel;
    Model::TooltipsType tooltipsType = Model::TooltipsType::Single;
    std::int32_t clickCount = 0;
    std::int32_t totalCount = 1;
};

} // namespace Scripts::Core::Main::System
