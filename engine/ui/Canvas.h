#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace spy {

class Camera;
class UIRect;

/// How a canvas is shown.
enum class CanvasRenderMode {
    /// Over everything, covering the screen: a UI element's world position is its screen position.
    Overlay,
    /// On a plane in front of a camera, filling its view.
    Camera,
};

/// The root of a UI tree. Its rectangle always covers the screen: screen size / ScaleFactor()
/// canvas units, pivot at its centre. In Overlay mode the canvas object sits at (w/2, h/2, 0)
/// with scale ScaleFactor(), so canvas units times the scale factor are screen pixels. In Camera
/// mode it stands planeDistance in front of worldCamera, turned like it and scaled to fill its
/// view; without a camera it behaves as Overlay. Placed on enable and by the layout pass at the
/// start of every frame (and at once when a Camera-mode canvas's camera moves).
///
/// A Canvas below another canvas is laid out as an ordinary element of the outer one; its own
/// settings are not used.
class Canvas : public Component {
    SPY_TYPE(Canvas, Component)

    /// Default Overlay.
    CanvasRenderMode renderMode = CanvasRenderMode::Overlay;
    /// The camera a Camera-mode canvas stands in front of.
    Handle<Camera> worldCamera;
    /// Distance from worldCamera along its forward, in world units; default 100.
    float planeDistance = 100.0f;
    /// Canvases with a higher order are drawn and hit above lower ones; default 0.
    int sortingOrder = 0;

    /// Canvas units to screen pixels: 1, or what a CanvasScaler on the canvas (or code) set.
    float ScaleFactor() const { return m_scaleFactor; }
    /// Values of 0 or below are refused with an error. Re-lays the canvas out at once.
    void SetScaleFactor(float scaleFactor);
    /// The canvas rectangle's size in canvas units: screen size / ScaleFactor().
    Vec2 CanvasSize() const;
    /// worldCamera in Camera mode, nullptr otherwise (overlay: screen points are world points).
    Camera* EventCamera() const;
    /// Enabled, and no enabled canvas above it.
    bool IsRootCanvas() const;
    /// Places the canvas and lays out its elements now, after its fields or the screen changed.
    void UpdateLayout();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UILayout;

    /// Brings the canvas rectangle and the object's transform up to date; true if either changed.
    bool Place();
    /// Listens to the transform of the camera it follows, and only that one.
    void FollowCamera(SceneObject* cameraObject);

    float m_scaleFactor = 1.0f;
    Handle<SceneObject> m_followed;
    Handle<UIRect> m_drivenRect;
};

/// The screen point (pixels) of a world position on a canvas seen through `camera`; for an
/// overlay canvas (nullptr) its x and y.
Vec2 UIWorldToScreenPoint(const Camera* camera, Vec3 world);

/// The outermost enabled Canvas on the object or above it, or nullptr.
Canvas* FindCanvas(const SceneObject& object);

/// Makes sure the object carries a UIRect, adding one if it does not.
UIRect& EnsureUIRect(SceneObject& object);

} // namespace spy

SPY_ENUM_NAMES(spy::CanvasRenderMode, "Overlay", "Camera")
