#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/UIEvent.h"
#include "engine/spatial/BoxCollider2D.h"
#include "engine/spatial/Camera.h"
#include "game/Scripts/Core/Main/System/HiddenObj.h"

namespace Scripts::Core::Main::Utility::Region {
class DropRegion;
}

namespace Scripts::Core::Main::Utility::DragObj {

class DragObj;

/// A UI event whose listeners receive the draggable object that raised it.
using DragAndDropEvent3D = spy::UIEvent<DragObj*>;

/// Makes its object draggable with the pointer, in the plane facing the camera at the object's
/// own depth, and drops it onto the region of the same name (DropRegion): a drop can hide the
/// object and find its framework target (a HiddenObj of kind Drag). While it is dragged, the
/// flat camera's pan and zoom and the orbit camera's orbit are off; however the drag ends (a
/// release, the object or this component switched off or destroyed), they are on again.
class DragObj : public spy::Component {
    SPY_TYPE_NAMED(DragObj, spy::Component, "Scripts.Core.Main.Utility.DragObj.DragObj")

    /// The region this object belongs in, matched exactly against RegionName.
    std::string DropRegionName;
    /// Deactivates the object when it is dropped into its region.
    bool HideWhenDropToRegion = true;
    /// Keeps the object's 2D box on during a drag; with it on, the pointer cannot reach the
    /// regions beneath the object.
    bool EnableCollisionWhenDrag = false;
    /// A drop into the region reports the object's target as found.
    bool IsThisRegionAsTarget = true;
    /// Being dragged over the region already reports the target as found.
    bool DragToRegionToFound = false;
    /// On release, puts the object back where the drag began (also after a drop hid it).
    bool IsReturnToOriginalPosition = false;
    /// Keep that world coordinate at its value from the press.
    bool freezeX = false;
    bool freezeY = false;
    bool freezeZ = false;
    /// Raised at the press.
    DragAndDropEvent3D onBeginDrag;
    /// Raised in every drag frame, after the move.
    DragAndDropEvent3D onDrag;
    /// Raised in every drag frame in which the pointer is over the matching region.
    DragAndDropEvent3D onDragToRegion;
    /// Raised at the release.
    DragAndDropEvent3D onEndDrag;
    /// Raised on a drop into the matching region, after the target's report.
    DragAndDropEvent3D onDropRegion;

    /// The framework target on the same object, or nullptr.
    System::HiddenObj* GetCurrentHiddenObj() const { return _hiddenObj.Get(); }
    /// Whether a drag of this object is in progress.
    bool IsDragging() const { return isDragging; }

protected:
    void OnStart() override;
    void OnDisable() override;
    void OnPointerPressed() override;
    void OnPointerDragged() override;
    void OnPointerReleased() override;

private:
    spy::Vec3 CalculateObjPosition();
    void FreezePositionOnDrag();
    void DropRegionCheck();
    /// The current region when its name is this object's, else nullptr.
    Region::DropRegion* MatchingRegion() const;
    // Every end of a drag, by release or by switching off, runs these two.
    void EnableCollider();
    static void EnableCameras();
    void ReportRegion();

    spy::Handle<spy::Camera> _mainCamera;
    spy::Vec3 _mOffset{0.0f};
    float _mZCoord = 0.0f;
    float _xPosition = 0.0f;
    float _yPosition = 0.0f;
    float _zPosition = 0.0f;
    spy::Handle<System::HiddenObj> _hiddenObj;
    spy::Handle<spy::BoxCollider2D> _collider;
    bool isDragging = false;
};

} // namespace Scripts::Core::Main::Utility::DragObj
