/*
 * Passes each press straight on to the listeners of OnClickEvent and keeps no state between
 * presses.
 */
#include "game/Scripts/Core/Main/Utility/ClickedFunction/ClickEvent.h"

#include "engine/core/TypeBuilder.h"

namespace Scripts::Core::Main::Utility::ClickedFunction {

SPY_DEFINE_TYPE(ClickEvent) { t.Field<&ClickEvent::OnClickEvent>("OnClickEvent"); }

void ClickEvent::OnPointerPressed() { OnClickEvent.Invoke(); }

} // namespace Scripts::Core::Main::Utility::ClickedFunction
