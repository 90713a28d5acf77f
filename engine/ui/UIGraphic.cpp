/*
 * Registers the colour and ray cast flag of UI elements and ensures their object has a rectangle.
 */
#include "engine/ui/UIGraphic.h"

#include "engine/core/TypeBuilder.h"
#include "engine/ui/Canvas.h"

namespace spy {

SPY_DEFINE_TYPE(UIGraphic)
{
    t.EditModeHooks();
    t.Field<&UIGraphic::color>("color");
    t.Field<&UIGraphic::raycastTarget>("raycastTarget");
}

void UIGraphic::OnCreate() { EnsureUIRect(Owner()); }

} // namespace spy
