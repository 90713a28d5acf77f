#pragma once

#include <functional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/Blueprint.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "game/Scripts/Core/Model/HiddenObjFoundType.h"
#include "game/Scripts/Core/Model/MultiLanguageTextListModel.h"
#include "game/Scripts/Core/Model/TooltipsType.h"

namespace Scripts::Core::Main::System {

/// A findable object of a framework level. A tap on its collider (or a UI click on it) is a hit:
/// its tap sound, its background animation, hiding, then the report to the level's target list.
class HiddenObj : public spy::Component {
    SPY_TYPE_NAMED(HiddenObj, spy::Component, "Scripts.Core.Main.System.HiddenObj")

    /// How this target is found; default Click.
    Model::HiddenObjFoundType hiddenObjFoundType = Model::HiddenObjFoundType::Click;
    /// The target's icon; none takes the picture of the object's sprite renderer on creation.
    spy::Handle<spy::Sprite> UISprite;
    /// Deactivates the object on creation.
    bool HideOnStart = false;
    /// The target's icon shows tooltips.
    bool EnableTooltip = false;
    /// How the tooltip text is chosen; default Single.
    Scripts::Core::Model::TooltipsType TooltipsType = Model::TooltipsType::Single;
    /// Tooltip texts per language.
    std::vector<Model::MultiLanguageTextListModel> Tooltips;
    /// Activates BgAnimationTransform's object when hit.
    bool EnableBGAnimation = false;
    /// Not read by the code.
    spy::Handle<spy::Blueprint> BGAnimationPrefab;
    /// The background animation object.
    spy::Handle<spy::SceneObject> BgAnimationTransform;
    /// Deactivates the object when hit and marks it found; default true.
    bool HideWhenFound = true;
    /// The level plays its found sound when this target is found; default true.
    bool PlaySoundWhenFound = true;
    /// Played through the level manager's ItemFx when hit.
    spy::Handle<spy::AudioClip> AudioWhenClick;
    /// Set by the target list: reports a tap to the level manager.
    std::function<void()> TargetClickAction;
    /// Set by the target list: reports a drop into the target's region to the level manager.
    std::function<void()> DragRegionAction;
    /// Set when the object hid itself on a hit.
    bool IsFound = false;
    /// The level designer's property view keeps these; the code does not read them.
    bool baseInfoBool = true;
    bool tooltipsBool = true;
    bool bgAnimBool = true;
    bool actionFoldoutBool = true;

    /// Flips the object between active and inactive while it is not found.
    void ToggleItem();

protected:
    void OnCreate() override;
    void OnPointerPressed() override;
    void OnUIClick(const spy::PointerEvent& event) override;

private:
    void HitHiddenObject();
};

} // namespace Scripts::Core::Main::System
