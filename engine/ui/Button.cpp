/*
 * Routes both delivered UI clicks and direct Click() calls through the same interactable check
 * before onClick is raised.
 */
#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/PointerEvent.h"

namespace spy {

SPY_DEFINE_TYPE(Button)
{
    t.Field<&Button::interactable>("interactable");
    t.Field<&Button::onClick>("onClick");
    t.Operation<&Button::Click>("Click");
}

bool Button::IsInteractable() const
{
    // Worked out afresh on each call, so changes to FadeGroups above apply to the next click.
    return interactable && IsActiveAndEnabled() && !IsDestroying() && GroupsInteractable(Owner());
}

void Button::Click()
{
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnUIClick(const PointerEvent&) { Click(); }

} // namespace spy
