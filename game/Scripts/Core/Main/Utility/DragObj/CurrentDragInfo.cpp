/*
 * Registers the one static handle through which drop regions tell draggable objects where the
 * pointer is, and clears it so no earlier region stays current.
 */
#include "game/Scripts/Core/Main/Utility/DragObj/CurrentDragInfo.h"

#include "engine/core/StaticRecord.h"
#include "engine/core/TypeBuilder.h"
#include "game/Scripts/Core/Main/Utility/Region/DropRegion.h"

namespace Scripts::Core::Main::Utility::DragObj {

SPY_DEFINE_TYPE(CurrentDragInfo) { t.StaticField<&CurrentDragInfo::CurrentDropRegion>("CurrentDropRegion"); }

SPY_STATIC_RECORD(CurrentDragInfo)

void CurrentDragInfo::ResetToInitialValues() { CurrentDropRegion = nullptr; }

} // namespace Scripts::Core::Main::Utility::DragObj
