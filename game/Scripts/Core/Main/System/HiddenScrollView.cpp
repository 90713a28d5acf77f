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

HiddenScrollView::~HiddenScrollView()
{
    // Targets keep the callbacks of the last update that included them, also after this view
    // is gone: those that point into it get a copy of their own.
    for (const std::unique_ptr<Binding>& b : m_bindings) {
        HiddenObj* target = b->target.Get();
        if (!target) continue;
        for (bool region : {false, true}) {
            std::function<void()>& action = region ? target->DragRegionAction : target->TargetClickAction;
            const BoundCall* held = action.target<BoundCall>();
            if (!held || held->binding != b.get()) continue;
            action = [handler = region ? b->regionToggle : b->targetClick, id = b->id] { handler(id); };
        }
    }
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
    KeepIcons(*content, targetImagePrefab);
    // A found target's icon is gone from the list, and its tooltip must not stay behind it
    // (over the finish panel, when it was the last).
    if (!m_tooltipTarget.empty() && !targetObjDic.Contains(m_tooltipTarget)) HideTooltip();
    const auto total = static_cast<std::int32_t>(targetObjDic.Count());
    spy::Handle<HiddenScrollView> self(this);
    bool reported = false;
    // The kept icons are bound to the entries in order. An icon whose entry has left goes, so
    // after a find every other icon shows the target it showed before; an entry added takes the
    // icon at its position and the ones after it move up by one.
    const std::size_t kept = m_icons.size();
    std::size_t read = 0, write = 0;
    targetObjDic.ForEach([&](const std::string& id, const spy::Handle<HiddenObj>& entry) {
        while (read < kept && m_icons[read].binding->id != id && !targetObjDic.Contains(m_icons[read].binding->id))
            spy::Destroy(m_icons[read++].object.Get());
        Icon icon;
        if (read < kept) {
            icon = m_icons[read++];
        } else {
            spy::SceneObject* made = spy::Instantiate(targetImagePrefab, content);
            icon = Icon{made, made ? made->GetComponent<HiddenObjUI>() : nullptr, nullptr};
        }
        HiddenObj* target = entry.Get();
        HiddenObjUI* ui = icon.ui.Get();
        if (icon.object && !ui && !reported) {
            reported = true;
            spy::Log::Error(fmt::format("HiddenScrollView on \"{}\": the icon blueprint \"{}\" has no HiddenObjUI",
                                        Owner().Path(), targetImagePrefab->Path()));
        }
        Binding& binding = icon.binding && icon.binding->id == id ? *icon.binding : BindingFor(id);
        icon.binding = &binding;
        if (write < m_icons.size())
            m_icons[write] = icon;
        else
            m_icons.push_back(icon);
        ++write;
        if (ui) {
            ui->ResetAsNew();
            // A target destroyed while registered keeps its place in the list, without a picture.
            ui->Initialize(target ? target->UISprite.Get() : nullptr, total);
        }
        if (!target) return;
        if (ui && target->EnableTooltip) {
            ui->InitializeTooltips(*target);
            // The binding lives as long as the view; it holds the identifier, so the callback
            // stays small enough to be stored without an allocation.
            const Binding* bound = &binding;
            ui->UIClickEvent = [self, bound](const std::vector<Model::MultiLanguageTextListModel>& list,
                                             TooltipsType type, std::int32_t clickCount,
                                             spy::SceneObject* uiTransform) {
                if (HiddenScrollView* view = self.Get()) {
                    view->m_tooltipTarget = bound->id;
                    view->DisplayTooltips(list, type, clickCount, uiTransform);
                }
            };
        }
        binding.targetClick = targetClick;
        binding.regionToggle = regionToggle;
        binding.target = target;
        Hand(target->TargetClickAction, binding, false);
        Hand(target->DragRegionAction, binding, true);
    });
    // Kept icons beyond the entries go: theirs have all left.
    for (; read < kept; ++read) spy::Destroy(m_icons[read].object.Get());
    if (write < m_icons.size()) m_icons.resize(write);
    UIClickAction = std::move(uiClick);
    // Icons stand in their places from the frame they are made in, not only from the next one.
    if (auto* stack = content->GetComponent<spy::StackLayout>()) stack->Arrange();
}

void HiddenScrollView::KeepIcons(spy::SceneObject& content, const spy::Blueprint* targetImagePrefab)
{
    // Icons of another blueprint are not kept: a new copy would look different.
    if (m_iconBlueprint.Get() != targetImagePrefab) m_icons.clear();
    m_iconBlueprint = const_cast<spy::Blueprint*>(targetImagePrefab);
    std::erase_if(m_icons, [&](const Icon& icon) {
        const spy::SceneObject* o = icon.object.Get();
        return !o || o->IsDestroying() || o->Parent() != &content || !icon.binding;
    });
    // Everything else under the content goes. The kept icons are children in their own order;
    // should they not be (moved by content), nothing is kept and every icon is made anew.
    std::size_t matched = 0;
    for (std::size_t i = 0; i < content.ChildCount(); ++i) {
        spy::SceneObject* child = content.Child(i);
        if (matched < m_icons.size() && m_icons[matched].object.Get() == child) {
            ++matched;
            continue;
        }
        if (!child->IsDestroying()) spy::Destroy(child);
    }
    if (matched != m_icons.size()) {
        for (const Icon& icon : m_icons) spy::Destroy(icon.object.Get());
        m_icons.clear();
    }
}

HiddenScrollView::Binding& HiddenScrollView::BindingFor(const std::string& id)
{
    if (auto it = m_bindingById.find(id); it != m_bindingById.end()) return *it->second;
    m_bindings.push_back(std::make_unique<Binding>());
    Binding& b = *m_bindings.back();
    b.id = id;
    m_bindingById.emplace(b.id, &b);
    return b;
}

void HiddenScrollView::Hand(std::function<void()>& action, const Binding& binding, bool region)
{
    // A callback already pointing here stays: handing it out again would change nothing.
    if (const BoundCall* held = action.target<BoundCall>(); held && held->binding == &binding && held->region == region)
        return;
    action = BoundCall{&binding, region};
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
    // The state flips even when no animator is set. It starts as false, so the first call plays
    // the hide animation and the second the show animation.
    _isHiding = !_isHiding;
}

void HiddenScrollView::DisplayTooltips(const std::vector<Model::MultiLanguageTextListModel>& list, TooltipsType type,
                                       std::int32_t clickCount, spy::SceneObject* uiTransform)
{
    // The click is reported before any text is looked up, so the handler runs even if no tooltip
    // can be shown. It is called through a copy, because a handler that rebuilds the list assigns
    // UIClickAction anew while it is running.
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
    // Besides having nothing to show, an empty list would make the remainder below divide by zero.
    if (!record || record->Value.empty()) return;
    const auto count = static_cast<std::int32_t>(record->Value.size());
    std::int32_t index = 0;
    switch (type) {
    // Wraps around after the last text: with 3 texts, click counts 0, 1, 2, 3 and 4 give indexes
    // 0, 1, 2, 0 and 1.
    case TooltipsType::Incremental: index = clickCount % count; break;
    case TooltipsType::Random: index = spy::Random::Current().Range(0, count); break;
    case TooltipsType::Single: index = 0; break;
    default: return;
    }
    if (DialogToast* toast = dialogToast.Get())
        toast->Initialize(record->Value[static_cast<std::size_t>(index)], uiTransform);
}

} // namespace Scripts::Core::Main::System
