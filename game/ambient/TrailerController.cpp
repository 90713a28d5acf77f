/*
 * Moves the trailer in a fixed order each frame: horizontally towards a point behind the car,
 * vertically towards the ground, then round towards the car, and last to the hitch's height. Each
 * step reads the position the one before it left. The ground height therefore shapes the pitch,
 * while the final height is the hitch's.
 */
#include "game/ambient/TrailerController.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/spatial/Physics.h"

using namespace spy;

SPY_DEFINE_TYPE(TrailerController)
{
    t.Required<&TrailerController::car>("car");
    t.Field<&TrailerController::followDistance>("followDistance");
    t.Field<&TrailerController::rotationSpeed>("rotationSpeed");
    t.Field<&TrailerController::heightAdjustmentSpeed>("heightAdjustmentSpeed");
    t.Field<&TrailerController::groundLayer>("groundLayer");
    t.Field<&TrailerController::maxTiltAngle>("maxTiltAngle");
    t.Required<&TrailerController::hitchPoint>("hitchPoint");
    t.State<&TrailerController::targetPosition>("targetPosition");
}

namespace {

float Limited(float k) { return std::clamp(k, 0.0f, 1.0f); }

} // namespace

void TrailerController::OnStart()
{
    // A hitch on the trailer itself would lift it by its own offset every frame.
    if (const SceneObject* hitch = hitchPoint.Get(); hitch && (hitch == &Owner() || hitch->IsDescendantOf(Owner())))
        Log::Warning(fmt::format("TrailerController on \"{}\": hitchPoint \"{}\" belongs to the trailer; it must "
                                 "belong to the car",
                                 Owner().Path(), hitch->Path()));
}

void TrailerController::EveryFrame()
{
    const SceneObject* towing = car.Get();
    if (!towing || !hitchPoint) return;
    const float dt = Time().DeltaTime();
    SceneObject& self = Owner();
    targetPosition = towing->Position() - towing->Forward() * followDistance;
    const Vec3 position = self.Position();
    // Keeps the trailer's own height, so this step moves it only horizontally.
    const Vec3 flat(targetPosition.x, position.y, targetPosition.z);
    // Covers a tenth of the gap in a 0.02 s frame, and all of it from 0.2 s up.
    self.SetPosition(position + (flat - position) * Limited(dt * 5.0f));
    AdjustHeight();
    const Quat toward = LookRotation(towing->Position() - self.Position());
    self.SetRotation(Slerp(self.Rotation(), ApplyTiltLimit(toward), rotationSpeed * dt));
    FixHitchHeight();
}

void TrailerController::AdjustHeight()
{
    if (groundLayer.IsEmpty()) return;
    SceneObject& self = Owner();
    const Vec3 position = self.Position();
    RaycastHit hit;
    // Starts 2 above the trailer and reaches 5 down, so ground from 2 above to 3 below its
    // position is found; otherwise the height stays.
    if (!PhysicsWorld::Current().Raycast(Ray{position + Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f)}, hit, 5.0f,
                                         groundLayer.bits))
        return;
    const float y = position.y + (hit.point.y - position.y) * Limited(Time().DeltaTime() * heightAdjustmentSpeed);
    self.SetPosition(Vec3(position.x, y, position.z));
}

Quat TrailerController::ApplyTiltLimit(Quat rotation) const
{
    const Vec3 euler = QuatToEuler(rotation);
    // Maps angles above 180 to negative ones before clamping: with a limit of 10, 340 becomes -20
    // and then -10, where a direct clamp would give +10.
    float pitch = euler.x > 180.0f ? euler.x - 360.0f : euler.x;
    // A negative maxTiltAngle would otherwise give std::clamp reversed bounds, which is undefined.
    const float limit = std::abs(maxTiltAngle);
    pitch = std::clamp(pitch, -limit, limit);
    return EulerToQuat(Vec3(pitch, euler.y, euler.z));
}

void TrailerController::FixHitchHeight()
{
    // Relies on EveryFrame having checked hitchPoint.
    const float h = hitchPoint->Position().y;
    const Vec3 position = Owner().Position();
    Owner().SetPosition(position + Vec3(0.0f, h - position.y, 0.0f));
}
