/*
 * Reacts to a hit on a findable object, whether it comes from a scene press or a UI click. Both
 * routes lead to the same step, which plays the sound, switches on the background animation, hides
 * the object and finally reports to the callback, each part only if it is configured.
 */
#include "game/Scripts/Core/Main/System/HiddenObj.h"

#include "engine/core/TypeBuilder.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Scripts/Core/Main/System/LevelManager.h"

namespace Scripts::Core::Main::System {

SPY_DEFINE_TYPE(HiddenObj)
{
    t.Field<&HiddenObj::hiddenObjFoundType>("hiddenObjFoundType");
    t.Field<&HiddenObj::UISprite>("UISprite");
    t.Field<&HiddenObj::HideOnStart>("HideOnStart");
    t.Field<&HiddenObj::EnableTooltip>("EnableTooltip");
    t.Field<&HiddenObj::TooltipsType>("TooltipsType");
    t.Field<&HiddenObj::Tooltips>("Tooltips");
    t.Field<&HiddenObj::EnableBGAnimation>("EnableBGAnimation");
    t.Field<&HiddenObj::BGAnimationPrefab>("BGAnimationPrefab");
    t.Field<&HiddenObj::BgAnimationTransform>("BgAnimationTransform");
    t.Field<&HiddenObj::HideWhenFound>("HideWhenFound");
    t.Field<&HiddenObj::PlaySoundWhenFound>("PlaySoundWhenFound");
    t.Field<&HiddenObj::AudioWhenClick>("AudioWhenClick");
    t.State<&HiddenObj::IsFound>("IsFound");
    t.Field<&HiddenObj::baseInfoBool>("baseInfoBool");
    t.Field<&HiddenObj::tooltipsBool>("tooltipsBool");
    t.Field<&HiddenObj::bgAnimBool>("bgAnimBool");
    t.Field<&HiddenObj::actionFoldoutBool>("actionFoldoutBool");
    t.Operation<&HiddenObj::ToggleItem>("ToggleItem");
}

void HiddenObj::OnCreate()
{
    // A sprite set in the content wins; otherwise the object's own renderer supplies it.
    if (!UISprite)
        if (auto* renderer = GetComponent<spy::SpriteRenderer>()) UISprite = renderer->sprite;
    if (HideOnStart) Owner().SetActive(false);
}

void HiddenObj::ToggleItem()
{
    // Once IsFound is set, the object can no longer be toggled, so a found item does not reappear
    // this way.
    if (!IsFound) Owner().SetActive(!Owner().IsActiveSelf());
}

void HiddenObj::OnPointerPressed() { HitHiddenObject(); }

void HiddenObj::OnUIClick(const spy::PointerEvent&) { HitHiddenObject(); }

void HiddenObj::HitHiddenObject()
{
    if (spy::AudioClip* clip = AudioWhenClick.Get()) LevelManager::PlayItemFx(clip);
    if (EnableBGAnimation)
        if (spy::SceneObject* background = BgAnimationTransform.Get()) background->SetActive(true);
    if (HideWhenFound) {
        Owner().SetActive(false);
        // Set only together with hiding, so an object that stays visible remains open to
        // ToggleItem. It precedes the callback, which therefore already sees the item as found.
        IsFound = true;
    }
    // The callback may rebuild the list, which hands this target a new one.
    if (TargetClickAction) {
        // Calling a copy keeps the function object alive to the end of the call, even if
        // TargetClickAction is replaced meanwhile.
        std::function<void()> report = TargetClickAction;
        report();
    }
}

} // namespace Scripts::Core::Main::System
