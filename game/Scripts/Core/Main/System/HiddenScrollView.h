#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
class HiddenObjUI;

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

    ~HiddenScrollView() override;

    /// Activates mainPanel.
    void Initialize();
    /// Shows one icon per entry of `targetObjDic`, in its order, each as a new copy of the icon
    /// blueprint would show it; hands every target in it callbacks that report its identifier.
    /// The icons of the last call are kept and bound again (the icon of an entry that left goes
    /// at the frame's end, copies are made only for icons added); every other child of
    /// contentContainer goes at the frame's end.
    void UpdateScrollView(const Model::TargetDictionary<spy::Handle<HiddenObj>>& targetObjDic,
                          spy::Blueprint* targetImagePrefab, std::function<void(const std::string&)> targetClick,
                          std::function<void(const std::string&)> regionToggle, std::function<void()> uiClick);
    /// Plays the hide animation, or the show animation after a hide; for the content to bind.
    void ToggleAnimation();
    /// Hides the tooltip bubble if it shows; for a view whose icons are going away.
    void HideTooltip();

private:
    /// What a target's callbacks report: its identifier, to the handlers of the last update that
    /// included it. One per identifier, kept while the view lives, so a target's callback holds
    /// only a pointer (no allocation when it is handed out again).
    struct Binding {
        std::string id;
        std::function<void(const std::string&)> targetClick;
        std::function<void(const std::string&)> regionToggle;
        spy::Handle<HiddenObj> target;
    };
    /// A target's TargetClickAction or DragRegionAction.
    struct BoundCall {
        const Binding* binding;
        bool region;
        void operator()() const { (region ? binding->regionToggle : binding->targetClick)(binding->id); }
    };
    /// An icon this view made and shows, and the entry it shows.
    struct Icon {
        spy::Handle<spy::SceneObject> object;
        spy::Handle<HiddenObjUI> ui;
        Binding* binding = nullptr;
    };

    void DisplayTooltips(const std::vector<Model::MultiLanguageTextListModel>& list, Model::TooltipsType type,
                         std::int32_t clickCount, spy::SceneObject* uiTransform);
    /// Drops the icons that cannot be kept (gone, moved, made from another blueprint) and
    /// destroys every other child of `content`.
    void KeepIcons(spy::SceneObject& content, const spy::Blueprint* targetImagePrefab);
    Binding& BindingFor(const std::string& id);
    static void Hand(std::function<void()>& action, const Binding& binding, bool region);

    bool _isHiding = false;
    /// The target whose icon asked for the tooltip shown last; the tooltip goes with its icon.
    std::string m_tooltipTarget;

    std::vector<Icon> m_icons;
    spy::Handle<spy::Blueprint> m_iconBlueprint;
    std::vector<std::unique_ptr<Binding>> m_bindings;
    std::unordered_map<std::string_view, Binding*> m_bindingById;
};

} // namespace Scripts::Core::Main::System
