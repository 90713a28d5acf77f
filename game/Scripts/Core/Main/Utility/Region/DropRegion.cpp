#include "game/Scripts/Core/Main/Utility/Region/DropRegion.h"

#include "engine/core/TypeBuilder.h"
#include "game/Scripts/Core/Main/Utility/DragObj/CurrentDragInfo.h"

namespace Scripts::Core::Main::Utility::Region {

using DragObj::CurrentDragInfo;

SPY_DEFINE_TYPE(DropRegion)
{
    t.Field<&DropRegion::RegionName>("RegionName");
    t.Field<&DropRegion::DropRegionEvent>("DropRegionEvent");
}

void DropRegion::OnPointerEntered() { CurrentDragInfo::CurrentDropRegion = this; }

// Whichever region was recorded: of two overlapping regions, leaving either one clears it.
void DropRegion::OnPointerExited() { CurrentDragInfo::CurrentDropRegion = nullptr; }

void DropRegion::OnDisable()
{
    // A region switched off (or being destroyed) under the pointer gets no exit hook, and must
    // not take a drop after it is gone.
    if (CurrentDragInfo::CurrentDropRegion.Get() == this) CurrentDragInfo::CurrentDropRegion = nullptr;
}

} // namespace Scripts::Core::Main::Utility::Region
