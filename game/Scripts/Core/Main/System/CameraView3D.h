#pragma once

#include <cstdint>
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
