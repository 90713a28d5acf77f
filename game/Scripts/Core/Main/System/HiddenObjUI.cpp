#include "game/Scripts/Core/Main/System/HiddenObjUI.h"

#include <charconv>
#include <limits>
#include <string>

#include "engine/animation/Animator.h"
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

void HiddenObjUI::InitializeTooltips(const std::vector<Model::MultiLanguageTextListModel>& tooltipsList,
                                     Model::TooltipsType type)
{
    uiTooltipsListModel = tooltipsList;
    tooltipsSource.Reset();
    tooltipsType = type;
    isEnableTooltips = true;
}

void HiddenObjUI::InitializeTooltips(HiddenObj& target)
{
    tooltipsSource = &target;
    tooltipsType = target.TooltipsType;
    isEnableTooltips = true;
}

void HiddenObjUI::ResetAsNew()
{
    clickCount = 0;
    totalCount = 1;
    isEnableTooltips = false;
    tooltipsSource.Reset();
    tooltipsType = Model::TooltipsType::Single;
    UIClickEvent = nullptr;
    // The animators of the icon as it was made: found once, on its first reset.
    if (!animatorsFound) {
        animatorsFound = true;
        FindAnimators(Owner());
    }
    for (const spy::Handle<spy::Animator>& animator : animators)
        if (spy::Animator* a = animator.Get()) a->Restart();
}

void HiddenObjUI::FindAnimators(spy::SceneObject& object)
{
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        spy::Component* c = object.ComponentAt(i);
        if (c->GetType().IsA(spy::Animator::StaticType())) animators.push_back(static_cast<spy::Animator*>(c));
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) FindAnimators(*object.Child(i));
}

void HiddenObjUI::OnUIClick(const spy::PointerEvent&)
{
    OnUIClickEvent.Invoke();
    if (isEnableTooltips && UIClickEvent) {
        const std::int32_t c = clickCount;
        if (c < std::numeric_limits<std::int32_t>::max()) clickCount = c + 1;
        // The request may rebuild the list and so destroy this icon: it keeps its memory until
        // the frame ends, but the callback is copied so that it outlives a reassignment.
        TooltipRequest request = UIClickEvent;
        // A target's own texts while it lives; once it is gone, the ones given as a list (if any).
        const HiddenObj* source = tooltipsSource.Get();
        request(source ? source->Tooltips : uiTooltipsListModel, tooltipsType, c, &Owner());
    }
    UpdateCountText();
}

void HiddenObjUI::UpdateCountText()
{
    spy::TextLabel* label = countText.Get();
    if (!label) return;
    // "{clicks}/{total}", written without the formatter: every icon writes it on every update.
    char text[2 * 12 + 1];
    char* end = std::to_chars(text, text + 12, clickCount).ptr;
    *end++ = '/';
    end = std::to_chars(end, end + 12, totalCount).ptr;
    label->SetText(std::string(text, end));
}

} // namespace Scripts::Core::Main::System
