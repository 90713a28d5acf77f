#include "game/Scripts/Core/Main/System/CameraView2D.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UIInput.h"

namespace Scripts::Core::Main::System {

using spy::Vec2;
using spy::Vec3;

spy::Handle<CameraView2D> CameraView2D::instance;

SPY_DEFINE_TYPE(CameraView2D)
{
    t.Required<&CameraView2D::backgroundSprite>("backgroundSprite");
    t.Field<&CameraView2D::zoomMin>("zoomMin");
    t.Field<&CameraView2D::zoomMax>("zoomMax");
    t.Field<&CameraView2D::zoomPan>("zoomPan");
    t.Field<&CameraView2D::_infinitePan>("_infinitePan");
    t.State<&CameraView2D::_enableZoom>("_enableZoom");
    t.State<&CameraView2D::_enablePan>("_enablePan");
    t.State<&CameraView2D::_dragOrigin>("_dragOrigin");
    t.State<&CameraView2D::_hasDragOrigin>("_hasDragOrigin");
}

void CameraView2D::OnCreate()
{
    // A second camera destroys its own object, yet the rest of creation runs in either case.
    spy::ClaimSingleInstance(instance, this);
    _camera = spy::Camera::Main();
    _enableZoom = true;
    _enablePan = true;
    ScaleOverflowCamera();
}

void CameraView2D::SetEnablePanAndZoom(bool value)
{
    if (CameraView2D* live = instance.Get()) {
        live->_enablePan = value;
        live->_enableZoom = value;
    }
}

void CameraView2D::EveryFrame()
{
    PanCamera();
    // Zoom comes after the pan because a new size changes how much of the picture is visible, so
    // the position has to be bounded again with that size.
    ZoomCamera();
}

void CameraView2D::ScaleOverflowCamera()
{
    spy::Camera* camera = _camera.Get();
    if (!camera) return;
    spy::SpriteRenderer* background = backgroundSprite.Get();
    const spy::Sprite* sprite = background ? background->sprite.Get() : nullptr;
    if (!sprite) return;
    // The correction is linear in the aspect ratio and is zero at 1.7. At an aspect of 2.1375 it
    // is 0.4375 / -0.4375 = -1, so a zoomMax of 5.4 becomes 4.4; an aspect below 1.7 raises the
    // limit instead. The result never falls below zoomMin.
    if (sprite->TextureRect().z < static_cast<float>(camera->PixelWidth()))
        zoomMax = std::max(zoomMin, zoomMax + (camera->Aspect() - 1.7f) / -0.4375f);
}

void CameraView2D::PanCamera()
{
    spy::Camera* camera = _camera.Get();
    const spy::InputState& input = spy::InputState::Current();
    const Vec3 pointer(input.PointerPosition(), 0.0f);
    // The press is watched also while panning is off: a hold whose press was not recorded here
    // (a drag began with it) has no grabbed point to measure against, and must not pan from a
    // stale one when panning comes back on mid-hold.
    if (input.GetMouseButtonDown(spy::MouseButton::Primary)) {
        // A press on the UI (a button, the list of targets) belongs to the UI: dragging it
        // scrolls the list, not the picture behind it.
        const spy::UIInput* ui = spy::UIInput::Find();
        _hasDragOrigin = _enablePan && camera && !(ui && ui->PressWentDownOnUI());
        if (_hasDragOrigin) _dragOrigin = camera->ScreenToWorldPoint(pointer);
    }
    if (!input.GetMouseButton(spy::MouseButton::Primary)) _hasDragOrigin = false;
    if (!_enablePan || !camera || !_hasDragOrigin) return;
    // Measured against the point grabbed at the press, so that point stays under the finger.
    const Vec3 offset = _dragOrigin - camera->ScreenToWorldPoint(pointer);
    Vec3 moved = camera->Owner().Position() + offset;
    // A pan moves the view across the picture, never towards it: at depth 0 the picture is gone.
    moved.z = camera->Owner().Position().z;
    camera->Owner().SetPosition(_infinitePan ? moved : ClampCamera(moved));
}

void CameraView2D::ZoomCamera()
{
    if (!_enableZoom) return;
    spy::Camera* camera = _camera.Get();
    if (!camera) return;
    Zoom(spy::InputState::Current().Axis("Mouse ScrollWheel"));
    MobileTouchZoom();
    // Runs in every frame with zoom enabled, even if the size did not change, so a position set
    // from elsewhere is also brought back into bounds.
    if (!_infinitePan) camera->Owner().SetPosition(ClampCamera(camera->Owner().Position()));
}

void CameraView2D::MobileTouchZoom()
{
    const spy::InputState& input = spy::InputState::Current();
    if (input.TouchCount() != 2) return;
    const spy::Touch& a = input.GetTouch(0);
    const spy::Touch& b = input.GetTouch(1);
    const float now = glm::distance(a.position, b.position);
    // Subtracting each finger's delta gives its previous position. Fingers that moved apart from
    // 200 to 250 pixels yield 50 * 0.01 = 0.5, which shrinks the camera size by 0.5 and so zooms
    // in.
    const float before = glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    Zoom((now - before) * 0.01f);
}

void CameraView2D::Zoom(float increment)
{
    spy::Camera* camera = _camera.Get();
    if (!camera) return;
    // A range set the wrong way round is taken in order rather than handed to std::clamp.
    const float low = std::min(zoomMin, zoomMax);
    const float high = std::max(zoomMin, zoomMax);
    camera->orthographicSize = std::clamp(camera->orthographicSize - increment, low, high);
}

namespace {
/// A range whose ends cross (the view is larger than the picture) centres on its midpoint.
float ClampAxis(float value, float low, float high)
{
    // std::clamp is undefined when low exceeds high, so this case is handled first. A picture from
    // -4 to 4 with a half view of 5 gives low = 1 and high = -1, hence 0.
    if (low > high) return (low + high) * 0.5f;
    return std::clamp(value, low, high);
}
} // namespace

Vec3 CameraView2D::ClampCamera(Vec3 targetPosition) const
{
    const spy::Camera* camera = _camera.Get();
    if (!camera) return targetPosition;
    // The orthographic size is half the view's height, so w is half its width. With size 5 and
    // aspect 1.6, w is 8, and a picture reaching from -12 to 12 lets the camera's x range from -4
    // to 4.
    const float h = camera->orthographicSize;
    const float w = h * camera->Aspect();
    // Tested before the picture is looked up, so the pin applies without one too. With zoomPan at
    // 0, a camera zoomed out to exactly zoomMax already lands here.
    if (!(h < zoomMax + zoomPan)) return Vec3(0.0f, -0.5f, targetPosition.z);
    const spy::SpriteRenderer* background = backgroundSprite.Get();
    if (!background) return targetPosition;
    const Vec3 b = background->Owner().Position();
    const Vec3 half = background->WorldBounds().Extents();
    return Vec3(ClampAxis(targetPosition.x, b.x - half.x + w, b.x + half.x - w),
                ClampAxis(targetPosition.y, b.y - half.y + h, b.y + half.y - h), targetPosition.z);
}

} // namespace Scripts::Core::Main::System
