/*
 * Represents one findable object: it looks up its counter label by name, registers with the
 * manager and plays the animation of being found. AnimateObjectAndHide grows the object, plays the
 * sound, shrinks it and then reports to the manager. isFound guards that sequence against running
 * twice.
 */
#include "game/play/HiddenObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "game/play/HiddenObjectManager.h"
#include "game/play/SoundManager.h"

SPY_DEFINE_TYPE(HiddenObject)
{
    t.Field<&HiddenObject::objectType>("objectType");
    t.State<&HiddenObject::isFound>("isFound");
    t.Field<&HiddenObject::uiElementName>("uiElementName");
    t.State<&HiddenObject::counterText>("counterText");
    t.Field<&HiddenObject::animationScale>("animationScale");
    t.Field<&HiddenObject::animationDuration>("animationDuration");
    t.Operation<&HiddenObject::AnimateObjectAndHide>("AnimateObjectAndHide");
    t.Operation<&HiddenObject::UpdateCounterText>("UpdateCounterText");
}

void HiddenObject::OnStart()
{
    // An empty name ends the start here, before registration. A name that matches nothing, or an
    // element without a label, is only logged and the object still registers.
    if (uiElementName.empty()) {
        spy::Log::Error("Имя UI элемента не назначено в HiddenObject!");
        return;
    }
    if (spy::SceneObject* element = spy::World::Current().FindObject(uiElementName)) {
        counterText = element->GetComponentInChildren<spy::TextLabel>();
        if (!counterText) spy::Log::Error("Текстовая метка не найдена в UI элементе: " + uiElementName);
    } else {
        spy::Log::Error("UI элемент не найден: " + uiElementName);
    }
    // Comes after the lookup, so a label that was found is already in place when the manager
    // learns of this object.
    if (HiddenObjectManager* manager = HiddenObjectManager::Instance.Get()) manager->RegisterObject(this, objectType);
}

bool HiddenObject::IsVisible() const { return Owner().IsActiveInHierarchy(); }

void HiddenObject::UpdateCounterText(std::string text)
{
    if (spy::TextLabel* label = counterText.Get()) {
        label->SetText(std::move(text));
        return;
    }
    spy::Log::Error("Текстовая метка счётчика не назначена в HiddenObject: " + Owner().Name());
}

spy::FrameRoutine HiddenObject::AnimateObjectAndHide()
{
    if (isFound) co_return;
    // Set before the first wait, so a second call during the animation returns at once.
    isFound = true;
    // The routine runs on the search controller, so this object may go away while it waits.
    spy::Handle<HiddenObject> self(this);
    const spy::Vec3 orig = Owner().LocalScale();
    // An original scale of 2 with animationScale 1.5 peaks at 3, and halfway through the growth
    // the scale is 2.5.
    const spy::Vec3 peak = orig * animationScale;
    float elapsed = 0.0f;
    // A duration of 0 or less skips both loops, so the sound and the report follow immediately.
    while (elapsed < self->animationDuration) {
        float k = std::clamp(elapsed / self->animationDuration, 0.0f, 1.0f);
        self->Owner().SetLocalScale(orig + (peak - orig) * k);
        elapsed += spy::Time().DeltaTime();
        co_await spy::NextFrame{};
        // Must stay directly after the wait: the members read by the loop condition are gone if
        // the object was destroyed meanwhile.
        if (!self) co_return;
    }
    // Plays at the peak, between growing and shrinking.
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->PlayFindSound();
    elapsed = 0.0f;
    while (elapsed < self->animationDuration) {
        float k = std::clamp(elapsed / self->animationDuration, 0.0f, 1.0f);
        self->Owner().SetLocalScale(peak + (orig - peak) * k);
        elapsed += spy::Time().DeltaTime();
        co_await spy::NextFrame{};
        if (!self) co_return;
    }
    // Progress is reported only after the whole animation, and an object destroyed during it
    // reports nothing from here. This routine does not deactivate the object itself.
    if (HiddenObjectManager* manager = HiddenObjectManager::Instance.Get())
        manager->UpdateProgress(self->objectType, true);
}
