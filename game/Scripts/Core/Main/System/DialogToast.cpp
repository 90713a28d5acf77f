#include "game/Scripts/Core/Main/System/DialogToast.h"

#include "engine/animation/Animator.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/UIRect.h"

namespace Scripts::Core::Main::System {

SPY_DEFINE_TYPE(DialogToast)
{
    t.Field<&DialogToast::dialogText>("dialogText");
    t.Field<&DialogToast::OriginalTransform>("OriginalTransform");
    t.Field<&DialogToast::AnchorPosition>("AnchorPosition");
    t.Operation<&DialogToast::DisableAnimator>("DisableAnimator");
}

void DialogToast::OnCreate() { RememberHome(); }

void DialogToast::RememberHome()
{
    if (homeKnown) return;
    homeKnown = true;
    creationParent = Owner().Parent();
}

void DialogToast::Initialize(std::string dialog, spy::SceneObject* objTransform)
{
    // A bubble inactive since the scene loaded is created only below the icon it goes to.
    RememberHome();
    spy::SceneObject& bubble = Owner();
    if (spy::TextLabel* text = dialogText.Get()) text->SetText(std::move(dialog));
    if (objTransform) bubble.SetParent(objTransform, true);
    bubble.SetActive(false);
    if (auto* rect = bubble.GetComponent<spy::UIRect>()) rect->SetAnchoredPosition(AnchorPosition);
    bubble.SetActive(true);
    if (auto* animator = bubble.GetComponent<spy::Animator>()) animator->SetEnabled(true);
    // Back home, staying where it was placed on screen: a rebuild of the list destroys the
    // icons, and must not take the bubble with them.
    spy::SceneObject* home = OriginalTransform ? OriginalTransform.Get() : creationParent.Get();
    bubble.SetParent(home, true);
    // An icon near the edge of a narrow screen would put part of its bubble off it.
    if (auto* rect = bubble.GetComponent<spy::UIRect>()) spy::KeepInsideCanvas(*rect);
}

void DialogToast::DisableAnimator()
{
    if (auto* animator = Owner().GetComponent<spy::Animator>()) animator->SetEnabled(false);
}

void DialogToast::OnUIClick(const spy::PointerEvent&) { Owner().SetActive(false); }

} // namespace Scripts::Core::Main::System
