#include "game/Scripts/Core/Main/System/HiddenScrollView.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/services/Random.h"
#include "engine/ui/StackLayout.h"
#include "game/Scripts/Core/Main/System/DialogToast.h"
#include "game/Scripts/Core/Main/System/HiddenObjUI.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"

namespace Scripts::Core::Main::System {

using Model::TooltipsType;

SPY_DEFINE_TYPE(HiddenScrollView)
{
    t.Field<&HiddenScrollView::mainPanel>("mainPanel");
    t.Field<&HiddenScrollView::contentContainer>("contentContainer");
    t.Field<&HiddenScrollView::dialogToast>("dialogToast");
    t.Field<&HiddenScrollView::scrollAnimator>("scrollAnimator");
    t.Field<&HiddenScrollView::hideAnimationName>("hideAnimationName");
    t.Field<&HiddenScrollView::showAnimationName>("showAnimationName");
    t.State<&HiddenScrollView::_isHiding>("_isHiding");
    t.Operation<&HiddenScrollView::Initialize>("Initialize");
    t.Operation<&HiddenScrollView::ToggleAnimation>("ToggleAnimation");
}

void HiddenScrollView::Initialize()
{
    if (spy::SceneObject* panel = mainPanel.Get()) panel->SetActive(true);
}

void HiddenScrollView::UpdateScrollView(const Model::TargetDictionary<spy::Handle<HiddenObj>>& targetObjDic,
                                        spy::Blueprint* targetImagePrefab,
                                        std::function<void(const std::string&)> targetClick,
                                        std::function<void(const std::string&)> regionToggle,
                                        std::function<void()> uiClick)
{
    spy::SceneObject* content = contentContainer.Get();
    if (!content) {
        spy::Log::Error(fmt::format("HiddenScrollView on \"{}\": contentContainer is not set", Owner().Path()));
        return;
    }
    for (std::size_t i = 0; i < content->ChildCount(); ++i) spy::Destroy(content->Child(i));
    // A found target's icon is gone from the list, and its tooltip must not stay behind it
    // (over the finish panel, when it was the last).
    if (!m_tooltipTarget.empty() && !targetObjDic.Contains(m_tooltipTarget)) HideTooltip();
    const auto total = static_cast<std::int32_t>(targetObjDic.Count());
    spy::Handle<HiddenScrollView> self(this);
    bool reported = false;
    targetObjDic.ForEach([&](const std::string& id, const spy::Handle<HiddenObj>& entry) {
        HiddenObj* target = entry.Get();
        spy::SceneObject* icon = spy::Instantiate(targetImagePrefab, content);
        HiddenObjUI* ui = icon ? icon->GetComponent<HiddenObjUI>() : nullptr;
        if (icon && !ui && !reported) {
            reported = true;
            spy::Log::Error(fmt::format("HiddenScrollView on \"{}\": the icon blueprint \"{}\" has no HiddenObjUI",
                                        Owner().Path(), targetImagePrefab->Path()));
        }
        // A target destroyed while registered keeps its place in the list, without a picture.
        if (ui) ui->Initialize(target ? target->UISprite.Get() : nullptr, total);
        if (!target) return;
        if (ui && target->EnableTooltip) {
            ui->InitializeTooltips(target->Tooltips, target->TooltipsType);
            ui->UIClickEvent = [self, id](const std::vector<Model::MultiLanguageTextListModel>& list, TooltipsType type,
                                          std::int32_t clickCount, spy::SceneObject* uiTransform) {
                if (HiddenScrollView* view = self.Get()) {
                    view->m_tooltipTarget = id;
                    view->DisplayTooltips(list, type, clickCount, uiTransform);
                }
            };
        }
        target->TargetClickAction = [targetClick, id] { targetClick(id); };
        target->DragRegionAction = [regionToggle, id] { regionToggle(id); };
    });
    UIClickAction = std::move(uiClick);
    // Icons stand in their places from the frame they are made in, not only from the next one.
    if (auto* stack = content->GetComponent<spy::StackLayout>()) stack->Arrange();
}

void HiddenScrollView::HideTooltip()
{
    m_tooltipTarget.clear();
    if (DialogToast* toast = dialogToast.Get()) toast->Owner().SetActive(false);
}

void HiddenScrollView::ToggleAnimation()
{
    if (spy::Animator* animator = scrollAnimator.Get())
        animator->Play(_isHiding ? showAnimationName : hideAnimationName);
    _isHiding = !_isHiding;
}

void HiddenScrollView::DisplayTooltips(const std::vector<Model::MultiLanguageTextListModel>& list, TooltipsType type,
                                       std::int32_t clickCount, spy::SceneObject* uiTransform)
{
    if (UIClickAction) {
        std::function<void()> report = UIClickAction;
        report();
    }
    const std::string& language = Model::GlobalSetting::CurrentLanguage;
    const Model::MultiLanguageTextListModel* record = nullptr;
    for (const Model::MultiLanguageTextListModel& r : list)
        if (r.LanguageKey == language) {
            record = &r;
            break;
        }
    if (!record || record->Value.empty()) return;
    const auto count = static_cast<std::int32_t>(record->Value.size());
    std::int32_t index = 0;
    switch (type) {
    case TooltipsType::Incremental: index = clickCount % count; break;
    case TooltipsType::Random: index = spy::Random::Current().Range(0, count); break;
    case TooltipsType::Single: index = 0; break;
    default: return;
    }
    if (DialogToast* toast = dialogToast.Get())
        toast->Initialize(record->Value[static_cast<std::size_t>(index)], uiTransform);
}

} // namespace Scripts::Core::Main::System
