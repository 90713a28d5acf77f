/*
 * Turns mouse or touch gestures into goal values for a pivot position, a rotation and a distance,
 * then each late update moves the pivot object and the camera part of the way towards them.
 * Gestures, the zoom toggle and the view reset share those goals, so the latest write wins and
 * nothing jumps. The camera's position is not integrated on its own: it is derived from the
 * blended pivot, rotation and distance, then fitted into the bounds box. The start step must have
 * found a pivot before a reset has any effect.
 */
#include "game/Scripts/Core/Main/System/CameraView3D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SingleInstance.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/ui/UIEventSystem.h"

namespace Scripts::Core::Main::System {

using spy::Vec3;

spy::Handle<CameraView3D> CameraView3D::instance;

SPY_DEFINE_TYPE(CameraView3D)
{
    t.Field<&CameraView3D::initialX>("initialX");
    t.Field<&CameraView3D::initialY>("initialY");
    t.Required<&CameraView3D::orbitTarget>("orbitTarget");
    t.Field<&CameraView3D::isOrbit>("isOrbit");
    t.Field<&CameraView3D::xMinLimit>("xMinLimit");
    t.Field<&CameraView3D::xMaxLimit>("xMaxLimit");
    t.Field<&CameraView3D::yMinLimit>("yMinLimit");
    t.Field<&CameraView3D::yMaxLimit>("yMaxLimit");
    t.Field<&CameraView3D::orbitSmoothTime>("orbitSmoothTime");
    t.Field<&CameraView3D::orbitSensitivity>("orbitSensitivity");
    t.Field<&CameraView3D::isZoom>("isZoom");
    t.Field<&CameraView3D::zoomNear>("zoomNear");
    t.Field<&CameraView3D::zoomFar>("zoomFar");
    t.Field<&CameraView3D::zoomSmoothTime>("zoomSmoothTime");
    t.Field<&CameraView3D::invertRotation>("invertRotation");
    t.Field<&CameraView3D::isPan>("isPan");
    t.Field<&CameraView3D::panSpeed>("panSpeed");
    t.Field<&CameraView3D::panSmoothTime>("panSmoothTime");
    t.Field<&CameraView3D::panSensitivity>("panSensitivity");
    t.Field<&CameraView3D::zoomButtonNearObject>("zoomButtonNearObject");
    t.Field<&CameraView3D::zoomButtonFarObject>("zoomButtonFarObject");
    t.Field<&CameraView3D::cameraBoundsMin>("cameraBoundsMin");
    t.Field<&CameraView3D::cameraBoundsMax>("cameraBoundsMax");
    t.State<&CameraView3D::_cameraX>("_cameraX");
    t.State<&CameraView3D::_cameraY>("_cameraY");
    t.State<&CameraView3D::targetPosition>("targetPosition");
    t.State<&CameraView3D::targetDistance>("targetDistance");
    t.State<&CameraView3D::isAtNearZoom>("isAtNearZoom");
    t.State<&CameraView3D::currentState>("currentState");
    t.Operation<&CameraView3D::ToggleZoomButton>("ToggleZoomButton");
    t.Operation<&CameraView3D::ResetView>("ResetView");
}

void CameraView3D::OnCreate() { spy::ClaimSingleInstance(instance, this); }

void CameraView3D::OnStart()
{
    spy::SceneObject* pivot = orbitTarget.Get();
    if (!pivot) return;
    // The names cross over: _cameraX is the yaw and comes from initialY, _cameraY is the pitch and
    // comes from initialX. They do not turn the camera here; the object's own rotation stays the
    // goal until an orbit or SetTargetAngles builds a new one from the angles.
    _cameraX = initialY;
    _cameraY = initialX;
    targetPosition = ClampPivot(pivot->Position());
    targetDistance = zoomFar;
    isAtNearZoom = false;
    targetRotation = Owner().Rotation();
    _startPivotPosition = targetPosition;
    _startRotation = targetRotation;
    // Set only once a pivot was found, so ResetView cannot glide to the zero position that the
    // start fields hold by default.
    _hasStartPose = true;
    // A start pose the content placed outside the bounds is brought in before the first frame
    // draws it.
    if (ClampToBounds(Owner().Position()) != Owner().Position())
        Owner().SetPosition(
            CameraPositionFor(targetPosition, targetRotation, glm::distance(Owner().Position(), targetPosition)));
    UpdateZoomButtonVisual();
}

spy::Vec3 CameraView3D::ClampToBounds(spy::Vec3 p) const
{
    for (int i = 0; i < 3; ++i) {
        // Ordered per axis because std::clamp has undefined behaviour when its lower limit exceeds
        // the upper one.
        const float low = std::min(cameraBoundsMin[i], cameraBoundsMax[i]);
        const float high = std::max(cameraBoundsMin[i], cameraBoundsMax[i]);
        p[i] = std::clamp(p[i], low, high);
    }
    return p;
}

spy::Vec3 CameraView3D::ClampPivot(spy::Vec3 p) const
{
    const float y = p.y;
    p = ClampToBounds(p);
    p.y = y;
    return p;
}

spy::Vec3 CameraView3D::CameraPositionFor(spy::Vec3 pivot, spy::Quat rotation, float distance) const
{
    const Vec3 back = rotation * Vec3(0.0f, 0.0f, -1.0f);
    // The fallback below uses the distance unclamped, and a negative one would put the camera in
    // front of the pivot.
    distance = std::max(distance, 0.0f);
    // The stretch of the arm (from the pivot backwards) that lies in the box. The camera stands
    // as far out on it as the distance allows: pulled in where the arm leaves the box, pushed out
    // to where it enters when the pivot itself is outside (an object on the floor below the box).
    float enter = 0.0f, leave = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        const float low = std::min(cameraBoundsMin[i], cameraBoundsMax[i]);
        const float high = std::max(cameraBoundsMin[i], cameraBoundsMax[i]);
        // The arm runs parallel to these two faces, so dividing would blow up and the arm can
        // never cross them. A pivot outside them rules out the whole arm: -1 lies below the
        // smallest possible enter, 0, and later axes can only lower leave further.
        if (std::abs(back[i]) < 1e-6f) {
            if (pivot[i] < low || pivot[i] > high) leave = -1.0f;
            continue;
        }
        float a = (low - pivot[i]) / back[i], b = (high - pivot[i]) / back[i];
        // With a negative direction component the arm meets the high face first, so the two
        // crossings arrive in reverse order.
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
    }
    // No part of the arm is in the box: the nearest point of the box to where it would stand.
    if (enter > leave) return ClampToBounds(pivot + back * distance);
    return ClampToBounds(pivot + back * std::clamp(distance, enter, leave));
}

// Pitch comes first in the arguments, yet the x limits apply to yaw and the y limits to pitch. The
// goal rotation is rebuilt whole with zero roll, so angles and rotation stay in step.
void CameraView3D::SetTargetAngles(float pitch, float yaw)
{
    _cameraX = ClampAngle(yaw, xMinLimit, xMaxLimit);
    _cameraY = ClampAngle(pitch, yMinLimit, yMaxLimit);
    targetRotation = spy::EulerToQuat(Vec3(_cameraY, _cameraX, 0.0f));
}

void CameraView3D::ResetView()
{
    if (!_hasStartPose) return;
    _cameraX = initialY;
    _cameraY = initialX;
    targetPosition = _startPivotPosition;
    // Restored from the saved rotation rather than rebuilt from the angles, since the scene's
    // starting rotation need not match initialX and initialY.
    targetRotation = _startRotation;
    targetDistance = zoomFar;
    isAtNearZoom = false;
    UpdateZoomButtonVisual();
}

void CameraView3D::LateEveryFrame()
{
    // Without a pivot the input is skipped too, so no goals pile up. Otherwise input runs before
    // smoothing, and a gesture shows in the same frame.
    if (!orbitTarget) return;
    if (spy::InputState::Current().IsMouseDriven())
        HandleMouseInput();
    else
        HandleTouchInput();
    SmoothMoveZoomAndOrbit();
}

void CameraView3D::SetEnableOrbit(bool value)
{
    if (CameraView3D* live = instance.Get()) live->isOrbit = value;
}

float CameraView3D::ClampAngle(float angle, float min, float max)
{
    // At most one turn is added or removed: with limits 0 to 80, 365 becomes 5, while 725 becomes
    // 365 and ends at 80.
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    // A range given the wrong way round is taken in order rather than handed to std::clamp.
    if (min > max) std::swap(min, max);
    return std::clamp(angle, min, max);
}

bool CameraView3D::IsPointerOverUIObject()
{
    spy::UIEventSystem* events = spy::UIEventSystem::Current();
    // With no event system there is no UI to block the gesture, so the camera takes it.
    if (!events) return false;
    const spy::InputState& input = spy::InputState::Current();
    // A mouse-driven window has no touch 0, and the screen origin would let a drag that starts
    // on a button or slider orbit the camera: there the mouse itself is asked about.
    spy::Vec2 position = input.IsMouseDriven()    ? input.MousePosition()
                         : input.TouchCount() > 0 ? input.GetTouch(0).position
                                                  : spy::Vec2(0.0f);
    m_uiHits.clear();
    events->RaycastAll(position, m_uiHits);
    return !m_uiHits.empty();
}

void CameraView3D::HandleTouchInput()
{
    if (IsPointerOverUIObject()) return;
    const spy::InputState& input = spy::InputState::Current();
    const int count = input.TouchCount();
    if (count == 2) {
        const spy::Touch& a = input.GetTouch(0);
        const spy::Touch& b = input.GetTouch(1);
        // Both fingers must move in the same frame; resting one of them pauses the orbit.
        if (a.phase == spy::TouchPhase::Moved && b.phase == spy::TouchPhase::Moved) {
            currentState = InputState::Rotating;
            OrbitBy((a.deltaPosition.x + b.deltaPosition.x) * 0.5f, (a.deltaPosition.y + b.deltaPosition.y) * 0.5f,
                    0.1f);
        }
    } else if (count == 1) {
        const spy::Touch& t = input.GetTouch(0);
        switch (t.phase) {
        // Panning starts only with a fresh touch. After an orbit, the finger left on the screen
        // finds the state still Rotating and does not drag the view.
        case spy::TouchPhase::Began: currentState = InputState::Panning; break;
        case spy::TouchPhase::Moved:
            if (currentState == InputState::Panning) PanBy(t.deltaPosition.x, t.deltaPosition.y, panSpeed * 0.01f);
            break;
        case spy::TouchPhase::Ended:
        case spy::TouchPhase::Cancelled: currentState = InputState::None; break;
        case spy::TouchPhase::Stationary: break;
        }
    } else {
        currentState = InputState::None;
    }
}

void CameraView3D::OrbitBy(float ax, float ay, float scale)
{
    const float s = invertRotation ? -1.0f : 1.0f;
    // The clamped angle is what gets stored, so dragging past a limit builds up no excess and
    // reversing the drag responds at once.
    _cameraX = ClampAngle(_cameraX - s * orbitSensitivity * ax * scale, xMinLimit, xMaxLimit);
    _cameraY = ClampAngle(_cameraY + s * orbitSensitivity * ay * scale, yMinLimit, yMaxLimit);
    targetRotation = spy::EulerToQuat(Vec3(_cameraY, _cameraX, 0.0f));
}

void CameraView3D::PanBy(float dx, float dy, float scale)
{
    // Flattened but not re-normalised: a camera looking steeply down pans more slowly along its view.
    Vec3 right = Owner().Right();
    Vec3 forward = Owner().Forward();
    right.y = 0.0f;
    forward.y = 0.0f;
    const float f = isAtNearZoom ? 0.5f : 1.0f;
    // The minus sign moves the pivot against the drag, so the scene follows the finger. Only the
    // goal changes, and its height stays as it was; SmoothMoveZoomAndOrbit applies the bounds.
    targetPosition += -(dx * right + dy * forward) * scale * f;
}

void CameraView3D::HandleMouseInput()
{
    // Asked every frame, not just on the press: a drag pauses while the pointer is over UI, and
    // currentState keeps its last value meanwhile.
    if (IsPointerOverUIObject()) return;
    const spy::InputState& input = spy::InputState::Current();
    // Panning wins when the primary button is held as well. The state is set even if isPan or
    // isOrbit then blocks the movement.
    if (input.GetMouseButton(spy::MouseButton::Secondary) || input.GetMouseButton(spy::MouseButton::Middle)) {
        currentState = InputState::Panning;
        PanCamera();
    } else if (input.GetMouseButton(spy::MouseButton::Primary)) {
        currentState = InputState::Rotating;
        OrbitCamera();
    } else {
        currentState = InputState::None;
    }
}

void CameraView3D::OrbitCamera()
{
    if (!isOrbit) return;
    const spy::InputState& input = spy::InputState::Current();
    OrbitBy(input.Axis("Mouse X"), input.Axis("Mouse Y"), 2.0f);
}

void CameraView3D::PanCamera()
{
    if (!isPan) return;
    spy::SceneObject* pivot = orbitTarget.Get();
    if (!pivot) return;
    const spy::InputState& input = spy::InputState::Current();
    // Scaling by the actual distance makes a farther camera pan faster. With the default speeds,
    // one axis unit gives 0.4 at distance 8, but 0.15 at distance 3, which PanBy halves again at
    // near zoom.
    const float distance = glm::distance(Owner().Position(), pivot->Position());
    PanBy(input.Axis("Mouse X"), input.Axis("Mouse Y"), distance * panSpeed * panSensitivity);
}

namespace {
float Blend(float dt, float smoothTime)
{
    // A smoothing time of 0 or less makes the motion immediate rather than dividing by it.
    if (smoothTime <= 0.0f) return 1.0f;
    // Exponential easing does not depend on the frame rate: for a fixed goal, about 99.3% of the
    // gap closes within smoothTime however the time is split into frames. A 0.02 s frame with
    // smoothTime 0.2 closes about 39%.
    return std::clamp(1.0f - std::exp(-5.0f * dt / smoothTime), 0.0f, 1.0f);
}
} // namespace

void CameraView3D::SmoothMoveZoomAndOrbit()
{
    spy::SceneObject* pivot = orbitTarget.Get();
    if (!pivot) return;
    const float dt = spy::Time().DeltaTime();
    // Whoever wrote the goal (a pan, a glide), the pivot stays over the camera's box.
    targetPosition = ClampPivot(targetPosition);
    Vec3 pivotPosition = pivot->Position();
    pivotPosition += (targetPosition - pivotPosition) * Blend(dt, panSmoothTime);
    // The goal is already inside, but the pivot object may have been placed or moved outside, and
    // a blend from there could still lie outside.
    pivotPosition = ClampPivot(pivotPosition);
    pivot->SetPosition(pivotPosition);
    spy::Quat rotation = spy::Slerp(Owner().Rotation(), targetRotation, Blend(dt, orbitSmoothTime));
    float d = glm::distance(Owner().Position(), pivotPosition);
    // The distance is measured afresh from the camera's real position, so after the box has
    // shortened the arm, the glide resumes from the shortened length. Zooming out from 3 to 8 with
    // a blend of 0.39 gives about 4.95 after one frame.
    d += Blend(dt, zoomSmoothTime) * (targetDistance - d);
    Owner().SetRotation(rotation);
    // Uses the same blended rotation that was just set, which keeps the pivot on the view axis
    // while the arm reaches the box.
    Owner().SetPosition(CameraPositionFor(pivotPosition, rotation, d));
}

void CameraView3D::ToggleZoomButton()
{
    if (!isZoom) return;
    if (isAtNearZoom) {
        targetDistance = zoomFar;
        isAtNearZoom = false;
    } else {
        targetDistance = zoomNear;
        isAtNearZoom = true;
    }
    UpdateZoomButtonVisual();
}

void CameraView3D::UpdateZoomButtonVisual()
{
    // The two objects are shown in turn, and either may be left unassigned.
    if (spy::SceneObject* near = zoomButtonNearObject.Get()) near->SetActive(isAtNearZoom);
    if (spy::SceneObject* far = zoomButtonFarObject.Get()) far->SetActive(!isAtNearZoom);
}

} // namespace Scripts::Core::Main::System
