#pragma once

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace Scripts::Core::Main::Utility::Region {
class DropRegion;
}

namespace Scripts::Core::Main::Utility::DragObj {

/// The drag in progress, shared by every draggable object for the whole run of the app: the
/// region the pointer is over, as the regions themselves report it.
///
/// An app-run static record: static members only, back to their initial values whenever a
/// world starts (see engine/core/StaticRecord.h).
class CurrentDragInfo {
    SPY_RECORD_NAMED(CurrentDragInfo, "Scripts.Core.Main.Utility.DragObj.CurrentDragInfo")

    CurrentDragInfo() = delete;

    /// The region the pointer entered last, none once it left it (or the region was disabled or
    /// destroyed).
    static inline spy::Handle<Region::DropRegion> CurrentDropRegion;

    /// Back to the value the app starts with: no region.
    static void ResetToInitialValues();
};

} // namespace Scripts::Core::Main::Utility::DragObj
