#include "engine/ui/UIRect.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Ray.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILayout.h"

namespace spy {

SPY_DEFINE_TYPE(UIRect)
{
    t.EditModeHooks();
    t.Field<&UIRect::anchorMin>("anchorMin");
    t.Field<&UIRect::anchorMax>("anchorMax");
    t.Field<&UIRect::anchoredPosition>("anchoredPosition");
    t.Field<&UIRect::sizeDelta>("sizeDelta");
    t.Field<&UIRect::pivot>("pivot");
}

UIRect* UIRect::ParentRect() const
{
    SceneObject* parent = Owner().Parent();
    return parent ? parent->GetComponent<UIRect>() : nullptr;
}

Canvas* UIRect::GetCanvas() const { return FindCanvas(Owner()); }

Vec2 UIRect::Size() const
{
    // Anchors at one point span nothing of the parent, whose size need not be asked for.
    if (anchorMin == anchorMax) return sizeDelta;
    // Asks up the hierarchy until anchors coincide or no parent rectangle is left, which counts as
    // size 0. Anchors 0 and 1 with a sizeDelta of -20 in a parent 300 wide give 280.
    Vec2 parentSize(0.0f);
    if (const UIRect* parent = ParentRect()) parentSize = parent->Size();
    return (anchorMax - anchorMin) * parentSize + sizeDelta;
}

UIRect::Rect UIRect::LocalRect() const
{
    Vec2 size = Size();
    // The pivot is the local origin: a width of 200 with pivot 0.25 spans -50 to 150.
    return Rect{-pivot * size, (Vec2(1.0f) - pivot) * size};
}

Vec2 UIRect::LaidOutPoint() const
{
    Vec2 parentMin(0.0f);
    Vec2 parentSize(0.0f);
    if (const UIRect* parent = ParentRect()) {
        parentSize = parent->Size();
        parentMin = -parent->pivot * parentSize;
    }
    // In a parent 400 wide with pivot 0.5, the left edge is at -200; anchors 0.25 and 0.75 put the
    // corners at -100 and 100, and a pivot of 0.5 picks 0, to which anchoredPosition is added.
    // Without a parent rectangle only anchoredPosition remains.
    Vec2 cornerMin = parentMin + anchorMin * parentSize;
    Vec2 cornerMax = parentMin + anchorMax * parentSize;
    return cornerMin + (cornerMax - cornerMin) * pivot + anchoredPosition;
}

bool UIRect::ApplyLocalPosition()
{
    if (m_drivenByCanvas) return false;
    Vec2 point = LaidOutPoint();
    Vec3 local = Owner().LocalPosition();
    // Recorded even when nothing needs writing, so that AdoptWrittenPosition can recognise the
    // layout's own point.
    m_laidOut = point;
    // Writing only real changes keeps TransformVersion still for renderers that cache on it.
    if (local.x == point.x && local.y == point.y) return false;
    // While this is set, AdoptWrittenPosition ignores move notices, so the layout's write is not
    // taken for someone else's. The depth in z is left as it was.
    s_layoutWriting = true;
    Owner().SetLocalPosition(Vec3(point, local.z));
    s_layoutWriting = false;
    return true;
}

void UIRect::AdoptWrittenPosition()
{
    if (s_layoutWriting || m_drivenByCanvas || !IsActiveAndEnabled()) return;
    Vec3 local = Owner().LocalPosition();
    // An ancestor's move (a canvas resized, a parent flown) also lands here; then the local
    // position is still the one the layout wrote, even if the parent's size has changed since.
    if (local.x == m_laidOut.x && local.y == m_laidOut.y) return;
    // Adds the difference, because anchors and pivots contribute to the position too: laid out at
    // 30 with an anchoredPosition of 10, a write of 50 makes it 30.
    anchoredPosition += Vec2(local) - LaidOutPoint();
    m_laidOut = Vec2(local);
}

void UIRect::LayoutBelow(SceneObject& object)
{
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        SceneObject& child = *object.Child(i);
        // Below an object without a rectangle the layout starts afresh, so it cannot change.
        UIRect* rect = child.GetComponent<UIRect>();
        if (!rect) continue;
        // A rectangle that is being activated with this one lays itself and what is below it
        // out when its own enable hook runs, a moment later in the same pass; laying it out here
        // too made activating a panel cost its size times its depth.
        if (rect->IsEnabled() && !rect->IsActiveAndEnabled() && child.IsActiveInHierarchy() && !rect->IsDestroying())
            continue;
        rect->ApplyLocalPosition();
        LayoutBelow(child);
    }
}

void UIRect::ApplyLayout()
{
    ApplyLocalPosition();
    LayoutBelow(Owner());
}

bool UIRect::RefuseDriven(const char* setter) const
{
    if (!m_drivenByCanvas) return false;
    Log::Warning(fmt::format("UIRect on \"{}\" follows its canvas; {} ignored", Owner().Path(), setter));
    return true;
}

void UIRect::SetAnchorMin(Vec2 anchor)
{
    if (RefuseDriven("SetAnchorMin")) return;
    anchorMin = anchor;
    ApplyLayout();
}

void UIRect::SetAnchorMax(Vec2 anchor)
{
    if (RefuseDriven("SetAnchorMax")) return;
    anchorMax = anchor;
    ApplyLayout();
}

void UIRect::SetAnchors(Vec2 min, Vec2 max)
{
    if (RefuseDriven("SetAnchors")) return;
    anchorMin = min;
    // Both anchors change before the one layout pass, so no element is placed from a mix of old
    // and new.
    anchorMax = max;
    ApplyLayout();
}

void UIRect::SetAnchoredPosition(Vec2 position)
{
    if (RefuseDriven("SetAnchoredPosition")) return;
    anchoredPosition = position;
    // The size is unchanged, so the elements below keep their local positions.
    ApplyLocalPosition();
}

void UIRect::SetSizeDelta(Vec2 delta)
{
    if (RefuseDriven("SetSizeDelta")) return;
    sizeDelta = delta;
    ApplyLayout();
}

void UIRect::SetSize(Vec2 size)
{
    if (RefuseDriven("SetSize")) return;
    // The part spanned by the anchors stays, and sizeDelta makes up the rest: at 280 wide with a
    // sizeDelta of -20, asking for 100 gives -200. A stretched element still changes size with its
    // parent afterwards.
    sizeDelta += size - Size();
    ApplyLayout();
}

void UIRect::SetPivot(Vec2 value)
{
    if (RefuseDriven("SetPivot")) return;
    pivot = value;
    // Children are placed relative to this pivot, so their local positions shift as well.
    ApplyLayout();
}

bool UIRect::ContainsScreenPoint(Vec2 screenPoint, const Camera* camera) const
{
    Vec2 local;
    return ScreenPointToLocalPointInRectangle(*this, screenPoint, camera, local) && LocalRect().Contains(local);
}

void UIRect::OnEnable()
{
    UILayout::Current().Add(*this);
    // Places the element at once instead of waiting for the next pass. A position written to the
    // transform while disabled was not adopted, so the fields win here.
    ApplyLayout();
    Owner().AddTransformListener();
}

void UIRect::OnDisable()
{
    Owner().RemoveTransformListener();
    // Find neither installs a layout nor needs a live world, so disabling works during teardown.
    if (UILayout* layout = UILayout::Find()) layout->Remove(*this);
}

bool ScreenPointToLocalPointInRectangle(const UIRect& rect, Vec2 screenPoint, const Camera* camera, Vec2& localPoint)
{
    return ScreenPointToLocalPointOfObject(rect.Owner(), screenPoint, camera, localPoint);
}

bool RayToLocalPointInRectangle(const UIRect& rect, const Ray& ray, Vec2& localPoint)
{
    return RayToLocalPointOfObject(rect.Owner(), ray, localPoint);
}

bool ScreenPointToLocalPointOfObject(const SceneObject& object, Vec2 screenPoint, const Camera* camera,
                                     Vec2& localPoint)
{
    if (camera) return RayToLocalPointOfObject(object, camera->ScreenPointToRay(screenPoint), localPoint);
    // Without a camera, screen coordinates serve as world x and y, at the object's own depth.
    Vec3 world(screenPoint, object.Position().z);
    localPoint = Vec2(object.InverseTransformPoint(world));
    return true;
}

bool RayToLocalPointOfObject(const SceneObject& object, const Ray& ray, Vec2& localPoint)
{
    const Mat4& toWorld = object.LocalToWorld();
    // The plane's normal from the transformed axes, so scaled parents tilt it correctly.
    Vec3 normal = glm::cross(Vec3(toWorld[0]), Vec3(toWorld[1]));
    float normalLength = glm::length(normal);
    float directionLength = glm::length(ray.direction);
    // An axis scaled to zero leaves no plane to hit, and a zero direction gives no ray.
    if (normalLength <= 0.0f || directionLength <= 0.0f) return false;
    normal /= normalLength;
    Vec3 direction = ray.direction / directionLength;
    float facing = glm::dot(direction, normal);
    // A ray almost parallel to the plane has no usable crossing. Either sign passes, so the
    // rectangle can be hit from behind.
    if (std::abs(facing) < 1e-6f) return false;
    // From 10 units above the plane with a facing of -0.5, this is -10 / -0.5 = 20 along the ray.
    // A negative result means the plane lies behind the origin.
    float distance = glm::dot(Vec3(toWorld[3]) - ray.origin, normal) / facing;
    if (distance < 0.0f) return false;
    localPoint = Vec2(object.InverseTransformPoint(ray.origin + direction * distance));
    return true;
}

} // namespace spy

namespace spy {

void KeepInsideCanvas(UIRect& rect)
{
    const Canvas* canvas = rect.GetCanvas();
    SceneObject& self = rect.Owner();
    if (!canvas || &canvas->Owner() == &self) return;
    const UIRect* area = canvas->GetComponent<UIRect>();
    if (!area) return;
    const SceneObject& root = canvas->Owner();
    // The rectangle's corners at the element's full size: its pivot, and its extent through the
    // parent's transform only.
    const Mat4 parent = self.Parent() ? self.Parent()->LocalToWorld() : Mat4(1.0f);
    const Vec3 pivot = self.Position();
    const UIRect::Rect local = rect.LocalRect();
    Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (Vec2 corner : {local.min, local.max, Vec2(local.min.x, local.max.y), Vec2(local.max.x, local.min.y)}) {
        const Vec3 world = pivot + Vec3(parent * Vec4(corner, 0.0f, 0.0f));
        const Vec2 p = Vec2(root.InverseTransformPoint(world));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const UIRect::Rect bounds = area->LocalRect();
    Vec2 shift(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        if (hi[axis] - lo[axis] > bounds.max[axis] - bounds.min[axis])
            shift[axis] = (bounds.min[axis] + bounds.max[axis] - lo[axis] - hi[axis]) * 0.5f;
        else if (lo[axis] < bounds.min[axis])
            shift[axis] = bounds.min[axis] - lo[axis];
        else if (hi[axis] > bounds.max[axis])
            shift[axis] = bounds.max[axis] - hi[axis];
    }
    if (shift == Vec2(0.0f)) return;
    // The shift is in the canvas's units; the element moves by it in the world.
    self.SetPosition(root.TransformPoint(root.InverseTransformPoint(pivot) + Vec3(shift, 0.0f)));
}

} // namespace spy
