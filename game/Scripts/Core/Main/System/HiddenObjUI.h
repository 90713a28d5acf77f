#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/UIEvent.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIImage.h"
#include "game/Scripts/Core/Main/System/HiddenObj.h"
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
    /// Makes clicks ask for tooltips from these texts (copied), chosen by `type`.
    void InitializeTooltips(const std::vector<Model::MultiLanguageTextListModel>& tooltipsList,
                            Model::TooltipsType type);
    /// Makes clicks ask for the tooltips of `target`, chosen by its rule: the texts are the
    /// target's own, read at each click while it lives (nothing is copied); the list view binds
    /// its icons this way.
    void InitializeTooltips(HiddenObj& target);
    /// Makes a kept icon behave as a new copy of its blueprint: no clicks counted, no tooltips,
    /// no tooltip request, the number of targets 1, the animators on it and below it at the start
    /// of their default states. The count label is written by the Initialize that follows.
    void ResetAsNew();

protected:
    void OnUIClick(const spy::PointerEvent& event) override;

private:
    void UpdateCountText();
    void FindAnimators(spy::SceneObject& object);

    bool isEnableTooltips = false;
    std::vector<Model::MultiLanguageTextListModel> uiTooltipsListModel;
    /// The target whose texts stand for uiTooltipsListModel, when bound to one.
    spy::Handle<HiddenObj> tooltipsSource;
    Model::TooltipsType tooltipsType = Model::TooltipsType::Single;
    std::int32_t clickCount = 0;
    std::int32_t totalCount = 1;
    bool animatorsFound = false;
    std::vector<spy::Handle<spy::Animator>> animators;
};

} // namespace Scripts::Core::Main::System
