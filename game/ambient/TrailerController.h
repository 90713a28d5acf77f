#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/spatial/LayerMask.h"

/// A trailer drawn after its car: it follows a point behind the car, settles onto the ground,
/// turns towards the car (pitched at most maxTiltAngle) and takes its hitch point's height.
/// The hitch point belongs to the car (or the scene), never to the trailer itself.
class TrailerController : public spy::Component {
    SPY_TYPE(TrailerController, spy::Component)

    /// The towing car; without it the trailer does nothing.
    spy::Handle<spy::SceneObject> car;
    /// Distance behind the car's position.
    float followDistance = 3.0f;
    /// Rate of turning towards the car.
    float rotationSpeed = 5.0f;
    /// Rate of settling onto the ground.
    float heightAdjustmentSpeed = 5.0f;
    /// Layers of the ground; empty never settles.
    spy::LayerMask groundLayer;
    /// Largest pitch of the trailer in degrees, either way.
    float maxTiltAngle = 10.0f;
    /// The point whose height the trailer takes; without it the trailer does nothing.
    spy::Handle<spy::SceneObject> hitchPoint;

protected:
    void OnStart() override;
    void EveryFrame() override;

private:
    void AdjustHeight();
    spy::Quat ApplyTiltLimit(spy::Quat rotation) const;
    void FixHitchHeight();

    spy::Vec3 targetPosition{0.0f};
};
