#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/UIEvent.h"

namespace Scripts::Core::Main::Utility::Region {

/// Marks its object's collider as a named drop region: while the pointer is over the collider
/// this is the drag's current region (CurrentDragInfo), and an object of the same name dropped
/// here raises DropRegionEvent. A dragged object's collider is off during its drag, so the
/// pointer reaches the region beneath it.
class DropRegion : public spy::Component {
    SPY_TYPE_NAMED(DropRegion, spy::Component, "Scripts.Core.Main.Utility.Region.DropRegion")

    /// The name draggable objects match against, exactly (case counts).
    std::string RegionName;
    /// Raised when an object of this name is dropped onto the region.
    spy::UIEvent<> DropRegionEvent;

protected:
    void OnPointerEntered() override;
    void OnPointerExited() override;
    void OnDisable() override;
};

} // namespace Scripts::Core::Main::Utility::Region
