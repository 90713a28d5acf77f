#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/spatial/Ray.h"

namespace spy {

/// A view into the world from its object's position, looking along the object's forward (+Z)
/// with the object's up as screen up; the object's scale is ignored. It covers the whole screen.
/// Viewport points run 0..1 from the bottom-left corner, screen points are pixels from the
/// bottom-left corner; in both, z is a distance in world units along the camera's forward.
class Camera : public Component {
    SPY_TYPE(Camera, Component)

    /// Vertical field of view in degrees (perspective only), in (0, 180).
    float fieldOfView = 60.0f;
    bool orthographic = false;
    /// Half the visible height in world units (orthographic only).
    float orthographicSize = 5.0f;
    /// Distances in world units along forward; the near one must be positive for perspective.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    /// Candidate for Main().
    bool isMain = true;
    /// Draw order: lower depths draw first.
    float depth = 0.0f;
    Vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// Width / height to use instead of the screen's; 0 uses the screen's.
    float aspectOverride = 0.0f;

    /// The first enabled camera with isMain on an object active in the hierarchy, in the order
    /// the cameras were enabled; nullptr if there is none.
    static Camera* Main();

    /// aspectOverride if positive, else the screen's width / height.
    float Aspect() const;
    /// The screen's size in pixels.
    int PixelWidth() const;
    int PixelHeight() const;

    /// World to camera space (left-handed: +X right, +Y up, +Z forward).
    Mat4 ViewMatrix() const;
    /// Camera space to OpenGL clip space (z from -1 at the near plane to 1 at the far plane).
    Mat4 ProjectionMatrix() const;

    /// x, y in 0..1 from the bottom-left; z the depth along forward, negative behind the camera.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    /// x, y in pixels from the bottom-left; z the depth along forward.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// The world point at viewport (x, y), z world units in front of the camera along forward.
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    /// The world point at screen pixel (x, y), z world units in front of the camera along forward.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// Pixels to 0..1; z unchanged.
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    /// 0..1 to pixels; z unchanged.
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    /// The ray through a screen pixel, starting on the near plane (what is nearer is not drawn):
    /// away from the camera's position for perspective, along forward for orthographic.
    Ray ScreenPointToRay(Vec2 screen) const;
    /// The same for a viewport point.
    Ray ViewportPointToRay(Vec2 viewport) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Lens {
        float tanHalfFov, halfHeight, aspect, nearPlane, farPlane;
    };
    /// The lens as configured, with out-of-range values replaced by safe ones (warned once).
    Lens CurrentLens() const;
    /// Camera-space point for viewport (x, y) at depth z.
    Vec3 ViewportToCamera(Vec3 viewport, const Lens& lens) const;

    mutable bool m_warnedLens = false;
};

} // namespace spy
