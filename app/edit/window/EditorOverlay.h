#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/TextLabel.h"

namespace spy {
class SceneObject;
class World;
} // namespace spy

namespace spy::edit {

/// One rectangle the editor draws over the view, in screen pixels from the top-left corner.
struct Widget {
    Vec2 at{0.0f};
    Vec2 size{0.0f};
    Vec4 color{0.0f};
    std::string text;
    int fontSize = 14;
    TextAlignment align = TextAlignment::MiddleLeft;
    Vec4 textColor{0.92f, 0.93f, 0.96f, 1.0f};
    /// What a click on it does (empty: nothing); also how tests find it.
    std::string id;
    /// A line from `at` turned by this many degrees (counter-clockwise on the screen) about it.
    float angle = 0.0f;
    bool line = false;

    bool Contains(Vec2 p) const
    {
        return !line && p.x >= at.x && p.x <= at.x + size.x && p.y >= at.y && p.y <= at.y + size.y;
    }
};

/// The editor's drawing over the view: the widgets of a frame shown by UI objects of a canvas of
/// its own, above every other, in the world's persistent scene. Objects are kept and reused
/// from frame to frame; only what changed is written to them.
class EditorOverlay {
public:
    /// Order among canvases: above the scene's UI and the reload banner.
    static constexpr int kSortingOrder = 5000;

    /// Shows `widgets` (later ones over earlier ones) on a screen `screenHeight` pixels high.
    void Show(World& world, const std::vector<Widget>& widgets, float screenHeight);
    /// Forgets its objects (the world unloaded them).
    void Reset();
    /// The overlay's root object, or nullptr before the first Show.
    SceneObject* Root() const;

private:
    struct Slot {
        Handle<SceneObject> object;
        Handle<SceneObject> textObject;
        Widget shown;
        bool active = false;
    };
    void Build(World& world);
    void Grow(std::size_t count);

    Handle<SceneObject> m_root;
    std::vector<Slot> m_slots;
};

} // namespace spy::edit
