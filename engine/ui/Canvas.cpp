/*
 * Fits a root canvas to the screen: its rectangle becomes the screen size divided by the scale
 * factor, and its object goes to the screen's centre or onto a plane in front of the camera.
 * OnEnable registers the canvas with UILayout and runs UpdateLayout, which calls Place and then
 * lays out the elements below. Place remembers the rectangle it drives in m_drivenRect and the
 * camera object it listens to in m_followed. Both are let go when the canvas stops being a root or
 * is disabled.
 */
#include "engine/ui/Canvas.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Screen.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRect.h"

namespace spy {
namespace {

/// Gives the object a world position, rotation and uniform scale; true if anything changed.
bool SetWorldPlacement(SceneObject& object, Vec3 position, Quat rotation, float scale)
{
    Vec3 localPosition = position;
    Quat localRotation = rotation;
    Vec3 localScale(scale);
    if (SceneObject* parent = object.Parent()) {
        localPosition = parent->InverseTransformPoint(position);
        localRotation = glm::inverse(parent->Rotation()) * rotation;
        Vec3 parentScale = parent->LossyScale();
        // Divides out the parent's scale axis by axis: a world scale of 2 under a parent scale of
        // 4 becomes 0.5. An axis the parent flattens to 0 cannot be divided out and keeps the
        // plain scale.
        for (int i = 0; i < 3; ++i)
            if (parentScale[i] != 0.0f) localScale[i] = scale / parentScale[i];
    }
    bool changed = false;
    // Only real changes are written, so a canvas standing still keeps its TransformVersion.
    if (object.LocalPosition() != localPosition) {
        object.SetLocalPosition(localPosition);
        changed = true;
    }
    if (object.LocalRotation() != glm::normalize(localRotation)) {
        object.SetLocalRotation(localRotation);
        changed = true;
    }
    if (object.LocalScale() != localScale) {
        object.SetLocalScale(localScale);
        changed = true;
    }
    return changed;
}

} // namespace

SPY_DEFINE_TYPE(Canvas)
{
    t.EditModeHooks();
    t.Field<&Canvas::renderMode>("renderMode");
    t.Field<&Canvas::worldCamera>("worldCamera");
    t.Field<&Canvas::planeDistance>("planeDistance");
    t.Field<&Canvas::sortingOrder>("sortingOrder");
}

void Canvas::SetScaleFactor(float scaleFactor)
{
    // Written as a negated comparison so that NaN is refused along with zero and negatives.
    // CanvasSize and Place divide by the stored factor and rely on this.
    if (!(scaleFactor > 0.0f)) {
        Log::Error(fmt::format("Canvas \"{}\" cannot take scale factor {}", Owner().Path(), scaleFactor));
        return;
    }
    // CanvasScaler passes its factor in on each Apply; an unchanged one must not trigger a new
    // layout.
    if (scaleFactor == m_scaleFactor) return;
    m_scaleFactor = scaleFactor;
    // A disabled canvas just stores the factor, and OnEnable lays it out with it later.
    if (IsActiveAndEnabled()) UpdateLayout();
}

Vec2 Canvas::CanvasSize() const
{
    const Screen& screen = Screen::Current();
    return Vec2(static_cast<float>(screen.Width()), static_cast<float>(screen.Height())) / m_scaleFactor;
}

Camera* Canvas::EventCamera() const { return renderMode == CanvasRenderMode::Camera ? worldCamera.Get() : nullptr; }

bool Canvas::IsRootCanvas() const
{
    if (!IsActiveAndEnabled() || IsDestroying()) return false;
    return FindCanvas(Owner()) == this;
}

void Canvas::UpdateLayout()
{
    // Place goes first because the elements below are laid out against the rectangle it writes.
    Place();
    UIRect::LayoutBelow(Owner());
}

bool Canvas::Place()
{
    UIRect* rect = GetComponent<UIRect>();
    UIRect* previous = m_drivenRect.Get();
    // A nested or disabled canvas hands its rectangle back to ordinary layout and stops listening
    // to the camera.
    if (!IsRootCanvas()) {
        if (previous) previous->m_drivenByCanvas = false;
        m_drivenRect.Reset();
        FollowCamera(nullptr);
        return false;
    }
    // The UIRect may have been replaced since the last call, so the old one loses its flag before
    // the new one is recorded.
    if (previous && previous != rect) previous->m_drivenByCanvas = false;
    m_drivenRect = rect;

    const Screen& screen = Screen::Current();
    Vec2 pixels(static_cast<float>(screen.Width()), static_cast<float>(screen.Height()));
    // A 1920 × 1080 screen at scale factor 2 gives 960 × 540 canvas units.
    Vec2 size = pixels / m_scaleFactor;
    bool changed = false;
    if (rect) {
        rect->m_drivenByCanvas = true;
        const Vec2 centre(0.5f);
        // Fields are compared before writing so that the return value reports real changes.
        if (rect->anchorMin != centre || rect->anchorMax != centre || rect->pivot != centre ||
            rect->anchoredPosition != Vec2(0.0f) || rect->sizeDelta != size) {
            rect->anchorMin = rect->anchorMax = rect->pivot = centre;
            rect->anchoredPosition = Vec2(0.0f);
            rect->sizeDelta = size;
            changed = true;
        }
    }

    Camera* camera = EventCamera();
    FollowCamera(camera ? &camera->Owner() : nullptr);
    // SetWorldPlacement stands left of the ||, so it runs even when the rectangle has already
    // changed; swapping the operands would skip the placement.
    if (!camera)
        return SetWorldPlacement(Owner(), Vec3(pixels * 0.5f, 0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f), m_scaleFactor) ||
               changed;
    // Measured through the camera itself, so perspective and orthographic views fill alike.
    Vec3 centre = camera->ScreenToWorldPoint(Vec3(pixels * 0.5f, planeDistance));
    Vec3 bottom = camera->ScreenToWorldPoint(Vec3(pixels.x * 0.5f, 0.0f, planeDistance));
    Vec3 top = camera->ScreenToWorldPoint(Vec3(pixels.x * 0.5f, pixels.y, planeDistance));
    // World height of the view at planeDistance per canvas unit: a view 10 units high over a
    // canvas 500 units high gives 0.02.
    float scale = glm::length(top - bottom) / size.y;
    return SetWorldPlacement(Owner(), centre, camera->Owner().Rotation(), scale) || changed;
}

void Canvas::FollowCamera(SceneObject* cameraObject)
{
    SceneObject* current = m_followed.Get();
    // Staying on the same camera adds no second listener, which keeps the add and remove calls
    // paired.
    if (current == cameraObject) return;
    if (current) current->RemoveTransformListener();
    m_followed = cameraObject;
    if (cameraObject) cameraObject->AddTransformListener();
}

void Canvas::OnCreate() { EnsureUIRect(Owner()); }

void Canvas::OnEnable()
{
    UILayout::Current().Add(*this);
    UpdateLayout();
}

void Canvas::OnDisable()
{
    if (UIRect* rect = m_drivenRect.Get()) rect->m_drivenByCanvas = false;
    m_drivenRect.Reset();
    FollowCamera(nullptr);
    if (UILayout* layout = UILayout::Find()) layout->Remove(*this);
}

Vec2 UIWorldToScreenPoint(const Camera* camera, Vec3 world)
{
    return camera ? Vec2(camera->WorldToScreenPoint(world)) : Vec2(world);
}

Canvas* FindCanvas(const SceneObject& object)
{
    // The walk goes on to the top of the hierarchy and overwrites earlier finds, so the highest
    // enabled canvas wins.
    Canvas* outermost = nullptr;
    for (const SceneObject* o = &object; o; o = o->Parent())
        for (std::size_t i = 0; i < o->ComponentCount(); ++i)
            if (auto* canvas = dynamic_cast<Canvas*>(o->ComponentAt(i)))
                if (canvas->IsActiveAndEnabled() && !canvas->IsDestroying()) outermost = canvas;
    return outermost;
}

UIRect& EnsureUIRect(SceneObject& object)
{
    if (UIRect* rect = object.GetComponent<UIRect>()) return *rect;
    return *object.AddComponent<UIRect>();
}

} // namespace spy
