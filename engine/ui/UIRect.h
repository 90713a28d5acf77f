#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace spy {

class Camera;
class Canvas;
struct Ray;

/// The rectangle of a UI element, laid out inside its parent's rectangle. Every UI element
/// object carries one; its object's local position is the element's pivot point, kept by the
/// layout (local z is left as it is).
///
/// The parent's rectangle in the parent's local space is [-pivot × size, (1 − pivot) × size];
/// the anchors are fractions of it. The element's size is the anchors' span plus sizeDelta, and
/// its pivot point is the point between the anchor corners given by its own pivot, plus
/// anchoredPosition. An element whose parent has no UIRect lays out in an empty rectangle at the
/// parent's origin. Units are canvas units (screen pixels at scale factor 1).
///
/// The fields are the truth. A position written through the transform (a world or local
/// position set, a re-parent that keeps the world position) is taken into anchoredPosition at
/// once, so the layout keeps it. The setters move the element and everything laid out below it
/// at once. Direct writes to the fields, and a re-parent that keeps the local position, take
/// effect at the next layout pass (start of the next frame) or at ApplyLayout().
class UIRect : public Component {
    SPY_TYPE(UIRect, Component)

    /// An axis-aligned rectangle.
    struct Rect {
        /// Lower-left corner.
        Vec2 min{0.0f};
        /// Upper-right corner.
        Vec2 max{0.0f};
        /// max − min.
        Vec2 Size() const { return max - min; }
        /// The midpoint of the corners.
        Vec2 Center() const { return (min + max) * 0.5f; }
        /// Edges included.
        bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    };

    /// Lower-left anchor as fractions of the parent's rectangle; default (0.5, 0.5).
    Vec2 anchorMin{0.5f, 0.5f};
    /// Upper-right anchor as fractions of the parent's rectangle; default (0.5, 0.5).
    Vec2 anchorMax{0.5f, 0.5f};
    /// Offset of the pivot point from its place between the anchors; default (0, 0).
    Vec2 anchoredPosition{0.0f};
    /// Size added to the anchors' span; default (100, 100).
    Vec2 sizeDelta{100.0f, 100.0f};
    /// The element's own origin as fractions of its rectangle; default (0.5, 0.5), the centre.
    Vec2 pivot{0.5f, 0.5f};

    /// Width and height in canvas units, from the fields and the parents' sizes.
    Vec2 Size() const;
    /// The element's rectangle in its own local space: [-pivot × size, (1 − pivot) × size].
    Rect LocalRect() const;
    /// The UIRect of the parent object, or nullptr.
    UIRect* ParentRect() const;
    /// The outermost enabled Canvas on this object or above it, or nullptr.
    Canvas* GetCanvas() const;
    /// Set by a root canvas on its own rectangle: its fields follow the screen, the setters refuse.
    bool IsDrivenByCanvas() const { return m_drivenByCanvas; }

    /// Sets anchorMin and re-lays out this element and those below it.
    void SetAnchorMin(Vec2 anchor);
    /// Sets anchorMax and re-lays out this element and those below it.
    void SetAnchorMax(Vec2 anchor);
    /// Sets both anchors and re-lays out this element and those below it.
    void SetAnchors(Vec2 min, Vec2 max);
    /// Sets anchoredPosition and moves the element at once.
    void SetAnchoredPosition(Vec2 position);
    /// Sets sizeDelta and re-lays out this element and those below it.
    void SetSizeDelta(Vec2 delta);
    /// Sets sizeDelta so that Size() becomes `size` under the current anchors.
    void SetSize(Vec2 size);
    /// Sets the pivot and re-lays out this element and those below it.
    void SetPivot(Vec2 pivot);

    /// Brings this element's local position and those of the elements below it up to date with
    /// their fields now.
    void ApplyLayout();

    /// Whether a screen point falls on the rectangle (edges included), seen through `camera`
    /// (nullptr for an overlay canvas).
    bool ContainsScreenPoint(Vec2 screenPoint, const Camera* camera) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Canvas;
    friend class FlowLayout;
    friend class StackLayout;
    friend class UILayout;

    /// Recomputes this element's local position only; true if it moved.
    bool ApplyLocalPosition();
    /// The local x, y the fields put the pivot at.
    Vec2 LaidOutPoint() const;
    /// After the transform moved: a local x, y the layout did not write becomes anchoredPosition.
    void AdoptWrittenPosition();
    /// Lays out the elements below `object`, depth first.
    static void LayoutBelow(SceneObject& object);
    /// Refuses a setter on a rectangle its canvas drives; true if refused.
    bool RefuseDriven(const char* setter) const;

    bool m_drivenByCanvas = false;
    /// Position in the layout pass's list while registered, for removal in constant time.
    std::uint32_t m_layoutIndex = 0xffffffffu;
    /// The local x, y the layout last put the element at.
    Vec2 m_laidOut{0.0f};
    /// While the layout itself writes a local position (one thread of game logic).
    static inline bool s_layoutWriting = false;
};

/// Moves the element by the least amount that puts its rectangle inside its canvas's (along an
/// axis where it is larger than the canvas, centres it there). The element's own scale is left
/// out, so an element popping up from nothing is placed for its full size.
void KeepInsideCanvas(UIRect& rect);

/// The local point of `rect` under a screen point. Without a camera (overlay canvas) it is the
/// inverse transform of (screen x, screen y, the rect's world z); with one, the ray through the
/// point meets the rect's plane and that point is transformed. False, leaving `localPoint` as it
/// was, when the ray misses the plane (parallel to it, or the plane is behind the camera).
bool ScreenPointToLocalPointInRectangle(const UIRect& rect, Vec2 screenPoint, const Camera* camera, Vec2& localPoint);

/// The same with a ray already cast through the point.
bool RayToLocalPointInRectangle(const UIRect& rect, const Ray& ray, Vec2& localPoint);

/// The same conversions for the local XY plane of any object, which need not carry a rectangle.
bool ScreenPointToLocalPointOfObject(const SceneObject& object, Vec2 screenPoint, const Camera* camera,
                                     Vec2& localPoint);
bool RayToLocalPointOfObject(const SceneObject& object, const Ray& ray, Vec2& localPoint);

} // namespace spy
