#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/spatial/Camera.h"

namespace Scripts::Core::Main::System {

/// The camera controller of flat levels: the main camera is orthographic and shows one large
/// background picture. The primary pointer drags the view, the wheel and a two-finger pinch
/// zoom it, and unless panning is unbounded the view stays on the picture after every move.
class CameraView2D : public spy::Component {
    SPY_TYPE_NAMED(CameraView2D, spy::Component, "Scripts.Core.Main.System.CameraView2D")

    /// The live flat camera of the current scene, or none.
    static spy::Handle<CameraView2D> instance;

    /// The picture that bounds the view; without it the view is not bounded by a picture.
    spy::Handle<spy::SpriteRenderer> backgroundSprite;
    /// Smallest camera size (closest zoom), world units.
    float zoomMin = 2.0f;
    /// Largest camera size (furthest zoom), world units; lowered at creation on wide screens
    /// when the picture has fewer texels across than the screen has pixels.
    float zoomMax = 5.4f;
    /// Below zoomMax + zoomPan the view is bounded by the picture; at or above it the camera is
    /// pinned at (0, -0.5).
    float zoomPan = 0.0f;
    /// When true, neither panning nor zooming bounds the view.
    bool _infinitePan = false;

    /// Switches the live instance's panning and zooming; nothing without one.
    static void SetEnablePanAndZoom(bool value);

    /// The camera size becomes size - increment, limited to [zoomMin, zoomMax].
    void Zoom(float increment);
    /// The position the camera may take for `targetPosition`; z is kept.
    spy::Vec3 ClampCamera(spy::Vec3 targetPosition) const;

protected:
    void OnCreate() override;
    void EveryFrame() override;

private:
    void ScaleOverflowCamera();
    void PanCamera();
    void ZoomCamera();
    void MobileTouchZoom();

    bool _enableZoom = true;
    bool _enablePan = true;
    spy::Handle<spy::Camera> _camera;
    spy::Vec3 _dragOrigin{0.0f};
    /// Whether the hold in progress began with a recorded drag origin.
    bool _hasDragOrigin = false;
};

} // namespace Scripts::Core::Main::System
