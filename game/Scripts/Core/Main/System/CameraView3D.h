#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIRaycaster.h"

namespace Scripts::Core::Main::System {

/// The camera gesture in progress.
enum class InputState : std::int32_t { None = 0, Rotating = 1, Panning = 2 };

/// The camera controller of 3D levels: the camera looks at a pivot from a distance; one finger
/// pans the pivot over the ground plane, two fingers orbit, the zoom button toggles near and far.
/// Input only moves goal values; the camera glides towards them every frame.
class CameraView3D : public spy::Component {
    SPY_TYPE_NAMED(CameraView3D, spy::Component, "Scripts.Core.Main.System.CameraView3D")

    /// The live orbit camera of the current scene, or none.
    static spy::Handle<CameraView3D> instance;

    /// Starting pitch in degrees.
    float initialX = 0.0f;
    /// Starting yaw in degrees.
    float initialY = 0.0f;
    /// The pivot the camera looks at; without it the camera does nothing.
    spy::Handle<spy::SceneObject> orbitTarget;
    /// Allows orbiting by mouse (the touch gestures do not consult it).
    bool isOrbit = true;
    float xMinLimit = 0.0f;
    float xMaxLimit = 80.0f;
    float yMinLimit = 0.0f;
    float yMaxLimit = 80.0f;
    float orbitSmoothTime = 0.2f;
    /// With 1, a mean finger movement of 10 pixels turns the view by 1 degree.
    float orbitSensitivity = 1.0f;
    bool isZoom = true;
    float zoomNear = 3.0f;
    float zoomFar = 8.0f;
    float zoomSmoothTime = 0.2f;
    bool invertRotation = false;
    /// Allows panning by mouse (the touch gesture does not consult it).
    bool isPan = true;
    float panSpeed = 0.5f;
    float panSmoothTime = 0.2f;
    float panSensitivity = 0.1f;
    spy::Handle<spy::SceneObject> zoomButtonNearObject;
    spy::Handle<spy::SceneObject> zoomButtonFarObject;
    /// The box, in world units, that the camera never leaves: pans, orbits, zooms and glides
    /// keep the pivot's goal over it and pull the camera in along its arm where the arm would
    /// reach out of it. Default unbounded; a level sets it to the inside of its room.
    spy::Vec3 cameraBoundsMin{-std::numeric_limits<float>::max()};
    spy::Vec3 cameraBoundsMax{std::numeric_limits<float>::max()};

    /// The pivot's goal position in world space; others may overwrite it to move the view.
    spy::Vec3 targetPosition{0.0f};

    InputState CurrentState() const { return currentState; }
    /// Sets the live instance's isOrbit; nothing without one.
    static void SetEnableOrbit(bool value);
    /// Switches between near and far zoom.
    void ToggleZoomButton();
    /// Glides back to the pose of the level's start: the pivot where it began, the start
    /// rotation and angles, far zoom. For a "centre the view" button; pans stay unbounded.
    void ResetView();

    static float ClampAngle(float angle, float min, float max);

    /// The point inside the bounds nearest to `p` (a range given the wrong way round is taken in
    /// order).
    spy::Vec3 ClampToBounds(spy::Vec3 p) const;
    /// The pivot's goal kept over the bounds: inside them across, at any height (an object the
    /// camera glides to may lie on the floor below them).
    spy::Vec3 ClampPivot(spy::Vec3 p) const;
    /// Where the camera stands for a pivot, a rotation and a distance: `distance` behind the
    /// pivot along the rotation's view, pulled in to where that arm leaves the bounds (or out to
    /// where it enters them, for a pivot below or above them).
    spy::Vec3 CameraPositionFor(spy::Vec3 pivot, spy::Quat rotation, float distance) const;
    /// Turns the goal rotation to the pitch and yaw given (clamped to the limits), as an orbit
    /// gesture that ended there would.
    void SetTargetAngles(float pitch, float yaw);
    /// Pitch and yaw of the goal rotation, degrees.
    float TargetPitch() const { return _cameraY; }
    float TargetYaw() const { return _cameraX; }
    float TargetDistance() const { return targetDistance; }
    bool IsAtNearZoom() const { return isAtNearZoom; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void LateEveryFrame() override;

private:
    void HandleTouchInput();
    void HandleMouseInput();
    void PanCamera();
    void OrbitCamera();
    void SmoothMoveZoomAndOrbit();
    bool IsPointerOverUIObject();
    void UpdateZoomButtonVisual();
    void OrbitBy(float ax, float ay, float scale);
    void PanBy(float dx, float dy, float scale);

    float _cameraX = 0.0f;
    float _cameraY = 0.0f;
    spy::Quat targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float targetDistance = 0.0f;
    bool isAtNearZoom = false;
    InputState currentState = InputState::None;
    bool _hasStartPose = false;
    spy::Vec3 _startPivotPosition{0.0f};
    spy::Quat _startRotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<spy::UIHit> m_uiHits;
};

} // namespace Scripts::Core::Main::System

SPY_ENUM_NAMES(Scripts::Core::Main::System::InputState, "None", "Rotating", "Panning")
