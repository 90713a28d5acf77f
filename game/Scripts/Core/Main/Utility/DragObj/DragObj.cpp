#include "game/Scripts/Core/Main/Utility/DragObj/DragObj.h"

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "game/Scripts/Core/Main/System/CameraView2D.h"
#include "game/Scripts/Core/Main/System/CameraView3D.h"
#include "game/Scripts/Core/Main/Utility/DragObj/CurrentDragInfo.h"
#include "game/Scripts/Core/Main/Utility/Region/DropRegion.h"

namespace Scripts::Core::Main::Utility::DragObj {

using spy::Vec3;
using System::CameraView2D;
using System::CameraView3D;

SPY_DEFINE_TYPE(DragObj)
{
    t.Field<&DragObj::DropRegionName>("DropRegionName");
    t.Field<&DragObj::HideWhenDropToRegion>("HideWhenDropToRegion");
    t.Field<&DragObj::EnableCollisionWhenDrag>("EnableCollisionWhenDrag");
    t.Field<&DragObj::IsThisRegionAsTarget>("IsThisRegionAsTarget");
    t.Field<&DragObj::DragToRegionToFound>("DragToRegionToFound");
    t.Field<&DragObj::IsReturnToOriginalPosition>("IsReturnToOriginalPosition");
    t.Field<&DragObj::freezeX>("freezeX");
    t.Field<&DragObj::freezeY>("freezeY");
    t.Field<&DragObj::freezeZ>("freezeZ");
    t.Field<&DragObj::onBeginDrag>("onBeginDrag");
    t.Field<&DragObj::onDrag>("onDrag");
    t.Field<&DragObj::onDragToRegion>("onDragToRegion");
    t.Field<&DragObj::onEndDrag>("onEndDrag");
    t.Field<&DragObj::onDropRegion>("onDropRegion");
    t.State<&DragObj::_mOffset>("_mOffset");
    t.State<&DragObj::_mZCoord>("_mZCoord");
    t.State<&DragObj::_xPosition>("_xPosition");
    t.State<&DragObj::_yPosition>("_yPosition");
    t.State<&DragObj::_zPosition>("_zPosition");
    t.State<&DragObj::_hiddenObj>("_hiddenObj");
    t.State<&DragObj::_collider>("_collider");
    t.State<&DragObj::isDragging>("isDragging");
}

void DragObj::OnStart()
{
    spy::Camera* camera = spy::Camera::Main();
    if (!camera) {
        spy::Log::Error("Pellmark: Main Camera Does Not Exists");
        return;
    }
    _mainCamera = camera;
    _hiddenObj = GetComponent<System::HiddenObj>();
    _collider = GetComponent<spy::BoxCollider2D>();
}

Vec3 DragObj::CalculateObjPosition()
{
    spy::Camera* camera = _mainCamera.Get();
    _mZCoord = camera->WorldToScreenPoint(Owner().Position()).z;
    const Vec3 pointer(spy::InputState::Current().PointerPosition(), _mZCoord);
    return camera->ScreenToWorldPoint(pointer);
}

void DragObj::OnPointerPressed()
{
    if (!_mainCamera) return;
    const Vec3 position = Owner().Position();
    _xPosition = position.x;
    _yPosition = position.y;
    _zPosition = position.z;
    _mOffset = position - CalculateObjPosition();
    isDragging = true;
    onBeginDrag.Invoke(this);
    // A listener that switched the object off has ended the drag already.
    if (!isDragging) return;
    CameraView2D::SetEnablePanAndZoom(false);
    CameraView3D::SetEnableOrbit(false);
}

void DragObj::OnPointerDragged()
{
    // A camera lost during the drag leaves the object where it is until the release.
    if (!isDragging || !_mainCamera) return;
    if (!EnableCollisionWhenDrag)
        if (spy::BoxCollider2D* collider = _collider.Get()) collider->SetEnabled(false);
    Owner().SetPosition(CalculateObjPosition() + _mOffset);
    FreezePositionOnDrag();
    onDrag.Invoke(this);
    if (!isDragging) return;
    if (!MatchingRegion()) return;
    onDragToRegion.Invoke(this);
    if (DragToRegionToFound) ReportRegion();
}

void DragObj::FreezePositionOnDrag()
{
    Vec3 position = Owner().Position();
    if (freezeX) position.x = _xPosition;
    if (freezeY) position.y = _yPosition;
    if (freezeZ) position.z = _zPosition;
    Owner().SetPosition(position);
}

void DragObj::OnPointerReleased()
{
    if (!isDragging) return;
    isDragging = false;
    EnableCollider();
    onEndDrag.Invoke(this);
    EnableCameras();
    DropRegionCheck();
    if (IsReturnToOriginalPosition) Owner().SetPosition(Vec3(_xPosition, _yPosition, _zPosition));
}

void DragObj::OnDisable()
{
    // The platform gives a pressed object that leaves the active hierarchy no release: the
    // drag ends here, without a drop.
    if (!isDragging) return;
    isDragging = false;
    EnableCollider();
    EnableCameras();
}

void DragObj::EnableCollider()
{
    if (EnableCollisionWhenDrag) return;
    if (spy::BoxCollider2D* collider = _collider.Get()) collider->SetEnabled(true);
}

void DragObj::EnableCameras()
{
    CameraView2D::SetEnablePanAndZoom(true);
    CameraView3D::SetEnableOrbit(true);
}

void DragObj::DropRegionCheck()
{
    Region::DropRegion* region = MatchingRegion();
    if (!region) return;
    // Held by handle: the listeners below may switch the region off.
    spy::Handle<Region::DropRegion> dropRegion(region);
    if (HideWhenDropToRegion) Owner().SetActive(false);
    if (IsThisRegionAsTarget) ReportRegion();
    onDropRegion.Invoke(this);
    if (Region::DropRegion* live = dropRegion.Get()) live->DropRegionEvent.Invoke();
}

Region::DropRegion* DragObj::MatchingRegion() const
{
    Region::DropRegion* region = CurrentDragInfo::CurrentDropRegion.Get();
    // A region being destroyed gets no exit hook before it goes, and takes no drop meanwhile.
    if (!region || region->IsDestroying() || region->RegionName != DropRegionName) return nullptr;
    return region;
}

void DragObj::ReportRegion()
{
    System::HiddenObj* target = _hiddenObj.Get();
    if (!target || !target->DragRegionAction) return;
    // The report may rebuild the target list, which hands the target a new callback while this
    // one runs: it runs from a local, and goes back unless a new one took its place. Moves, not
    // copies, so a report in every frame over the region allocates nothing.
    spy::Handle<System::HiddenObj> held(target);
    std::function<void()> report = std::move(target->DragRegionAction);
    target->DragRegionAction = nullptr;
    report();
    if (System::HiddenObj* still = held.Get(); still && !still->DragRegionAction)
        still->DragRegionAction = std::move(report);
}

} // namespace Scripts::Core::Main::Utility::DragObj
