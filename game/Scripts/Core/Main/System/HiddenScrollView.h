#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/content/Blueprint.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "game/Scripts/Core/Main/System/HiddenObj.h"
#include "game/Scripts/Core/Model/MultiLanguageTextListModel.h"
#include "game/Scripts/Core/Model/TargetDictionary.h"
#include "game/Scripts/Core/Model/TooltipsType.h"

namespace Scripts::Core::Main::System {

class DialogToast;

/// One target list view of a framework level: an icon per remaining target, rebuilt whenever
/// the set of targets changes, and the tooltip bubble those icons ask for.
class HiddenScrollView : public spy::Component {
    SPY_TYPE_NAMED(HiddenScrollView, spy::Component, "Scripts.Core.Main.System.HiddenScrollView")

    /// The view's root; the level manager shows and hides it.
    spy::Handle<spy::SceneObject> mainPanel;
    /// Parent of the icons; all its children are icons of this view.
    spy::Handle<spy::SceneObject> contentContainer;
    /// The tooltip bubble.
    spy::Handle<DialogToast> dialogToast;
    /// Plays the view's show and hide animations.
    spy::Handle<spy::Animator> scrollAnimator;
    /// The animator state that hides the view.
    std::string hideAnimationName;
    /// The animator state that shows the view.
    std::string showAnimationName;

    /// The level manager's UI-click handler, raised on every tooltip request.
    std::function<void()> UIClickAction;

    /// Activates mainPanel.
    void Initialize();
    /// Destroys the icons (at the frame's end) and makes one per entry of `targetObjDic`, in its
    /// order; hands every target in it new callbacks that report its identifier.
    void UpdateScrollView(const Model::TargetDictionary<spy::Handle<HiddenObj>>& targetObjDic,
                          spy::Blueprint* targetImagePrefab, std::function<void(const std::string&)> targetClick,
                          std::function<void(const std::string&)> regionToggle, std::function<void()> uiClick);
    /// Plays the hide animation, or the show animation after a hide; for the content to bind.
    void ToggleAnimation();
    /// Hides the tooltip bubble if it shows; for a view whose icons are going away.
    void HideTooltip();

private:
    void DisplayTooltips(const std::vector<Model::MultiLanguageTextListModel>& list, Model::TooltipsType type,
                         std::int32_t clickCount, spy::SceneObject* uiTransform);

    bool _isHiding = false;
    /// The target whose icon asked for the tooltip shown last; the tooltip goes with its icon.
    std::string m_tooltipTarget;
};

} // namespace Scripts::Core::Main::System
