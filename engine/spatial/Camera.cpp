/*
 * Turns a camera's settings and its object's pose into matrices, point conversions and picking
 * rays. CurrentLens checks the settings first, and both the projection and the conversions work
 * from its result, so drawing and picking agree even when a setting is out of range. Viewport
 * conversions do the geometry; the screen variants only add scaling by the screen's pixel size.
 * The enable hooks maintain the shared list that Main() searches.
 */
#include "engine/spatial/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Screen.h"

namespace spy {

SPY_DEFINE_TYPE(Camera)
{
    t.EditModeHooks();
    t.Field<&Camera::fieldOfView>("fieldOfView");
    t.Field<&Camera::orthographic>("orthographic");
    t.Field<&Camera::orthographicSize>("orthographicSize");
    t.Field<&Camera::nearClipPlane>("nearClipPlane");
    t.Field<&Camera::farClipPlane>("farClipPlane");
    t.Field<&Camera::isMain>("isMain");
    t.Field<&Camera::depth>("depth");
    t.Field<&Camera::backgroundColor>("backgroundColor");
    t.Field<&Camera::aspectOverride>("aspectOverride");
}

namespace {

/// Cameras between their OnEnable and OnDisable, in the order they were enabled.
std::vector<Camera*>& EnabledCameras()
{
    // Built on first use, so it does not depend on the initialisation order of other statics.
    static std::vector<Camera*> cameras;
    return cameras;
}

} // namespace

// Appending sets the precedence for Main(): a camera that is disabled and enabled again moves
// behind the others.
void Camera::OnEnable() { EnabledCameras().push_back(this); }

void Camera::OnDisable()
{
    auto& cameras = EnabledCameras();
    // Keeps the order of the remaining cameras, and does nothing if this one is not listed.
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

Camera* Camera::Main()
{
    // A camera being destroyed may still be listed, so it is skipped here.
    for (Camera* c : EnabledCameras())
        if (c->isMain && !c->IsDestroying()) return c;
    return nullptr;
}

// The override changes only the shape of the view; pixel conversions still use the screen's real
// width and height.
float Camera::Aspect() const { return aspectOverride > 0.0f ? aspectOverride : Screen::Current().Aspect(); }

int Camera::PixelWidth() const { return Screen::Current().Width(); }

int Camera::PixelHeight() const { return Screen::Current().Height(); }

Camera::Lens Camera::CurrentLens() const
{
    Lens lens{};
    std::string problem;
    lens.aspect = Aspect();
    lens.nearPlane = nearClipPlane;
    lens.farPlane = farClipPlane;
    if (orthographic) {
        lens.halfHeight = orthographicSize;
        // Written as a negated comparison so that NaN is rejected too; the checks below do the
        // same.
        if (!(orthographicSize > 0.0f)) {
            problem = fmt::format("orthographicSize {} is not positive", orthographicSize);
            lens.halfHeight = 5.0f;
        }
    } else {
        float fov = fieldOfView;
        if (!(fov > 0.0f && fov < 180.0f)) {
            problem = fmt::format("fieldOfView {} is outside (0, 180)", fieldOfView);
            fov = 60.0f;
        }
        // Half the visible height at depth 1, to be multiplied by a depth. For 60 degrees it is
        // about 0.577, so at depth 10 the view reaches 5.77 units above its centre.
        lens.tanHalfFov = std::tan(glm::radians(fov) * 0.5f);
        // Checked for perspective only; an orthographic camera may have a zero or negative near
        // plane.
        if (!(lens.nearPlane > 0.0f)) {
            problem = fmt::format("nearClipPlane {} is not positive", nearClipPlane);
            lens.nearPlane = 0.3f;
        }
    }
    // Runs after the near plane is corrected and compares with the value in use: near 0 and far
    // 0.2 in perspective become 0.3 and 1000.3.
    if (!(lens.farPlane > lens.nearPlane)) {
        problem = fmt::format("farClipPlane {} is not beyond nearClipPlane {}", farClipPlane, lens.nearPlane);
        lens.farPlane = lens.nearPlane + 1000.0f;
    }
    // Conversions may run many times a frame, so each camera warns once; the message holds the
    // last problem found.
    if (!problem.empty() && !m_warnedLens) {
        m_warnedLens = true;
        Log::Warning(fmt::format("Camera on \"{}\": {}; using a safe value", Name(), problem));
    }
    return lens;
}

Mat4 Camera::ViewMatrix() const
{
    const SceneObject& o = Owner();
    // The inverse of the object's pose without scale: move the camera to the origin first, then
    // undo its rotation. The conjugate is the inverse only for a unit quaternion.
    return Mat4(glm::mat3_cast(glm::conjugate(o.Rotation()))) * glm::translate(Mat4(1.0f), -o.Position());
}

Mat4 Camera::ProjectionMatrix() const
{
    Lens lens = CurrentLens();
    if (orthographic) {
        float halfWidth = lens.halfHeight * lens.aspect;
        return glm::orthoLH_NO(-halfWidth, halfWidth, -lens.halfHeight, lens.halfHeight, lens.nearPlane, lens.farPlane);
    }
    // The lens holds the tangent of the half angle, while glm wants the full angle in radians.
    return glm::perspectiveLH_NO(2.0f * std::atan(lens.tanHalfFov), lens.aspect, lens.nearPlane, lens.farPlane);
}

Vec3 Camera::ViewportToCamera(Vec3 viewport, const Lens& lens) const
{
    // Maps 0..1 to -1..1, so 0.75 becomes 0.5, halfway from the centre to the edge.
    Vec2 ndc = Vec2(viewport) * 2.0f - 1.0f;
    float halfHeight = orthographic ? lens.halfHeight : lens.tanHalfFov * viewport.z;
    return {ndc.x * halfHeight * lens.aspect, ndc.y * halfHeight, viewport.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const
{
    Lens lens = CurrentLens();
    const SceneObject& o = Owner();
    Vec3 c = glm::conjugate(o.Rotation()) * (world - o.Position());
    float halfHeight = lens.halfHeight;
    if (!orthographic) {
        // Points in the camera's plane have no projection; nudge them off it rather than divide by zero.
        float z = std::abs(c.z) < 1e-7f ? std::copysign(1e-7f, c.z) : c.z;
        // Negative behind the camera, which mirrors x and y there; callers must check the returned
        // z before using them.
        halfHeight = lens.tanHalfFov * z;
    }
    return {0.5f + 0.5f * c.x / (halfHeight * lens.aspect), 0.5f + 0.5f * c.y / halfHeight, c.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const
{
    const SceneObject& o = Owner();
    return o.Position() + o.Rotation() * ViewportToCamera(viewport, CurrentLens());
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const
{
    const Screen& s = Screen::Current();
    return {screen.x / static_cast<float>(s.Width()), screen.y / static_cast<float>(s.Height()), screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const
{
    const Screen& s = Screen::Current();
    return {viewport.x * static_cast<float>(s.Width()), viewport.y * static_cast<float>(s.Height()), viewport.z};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const
{
    return ViewportPointToRay(Vec2(ScreenToViewportPoint(Vec3(screen, 0.0f))));
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const
{
    const SceneObject& o = Owner();
    Lens lens = CurrentLens();
    Quat rotation = o.Rotation();
    // Orthographic rays share one direction and differ in origin. Perspective rays take theirs
    // from the point at depth 1, seen from the eye, so the viewport centre gives exactly forward.
    if (orthographic)
        return {o.Position() + rotation * ViewportToCamera(Vec3(viewport, lens.nearPlane), lens), rotation * kForward};
    // From the near plane, not the eye: nothing nearer is drawn, so nothing nearer may take the point.
    return {o.Position() + rotation * ViewportToCamera(Vec3(viewport, lens.nearPlane), lens),
            glm::normalize(rotation * ViewportToCamera(Vec3(viewport, 1.0f), lens))};
}

} // namespace spy
