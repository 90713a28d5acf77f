/*
 * Walks a canvas's hierarchy depth first and collects the graphics whose rectangles contain a
 * screen point. With an event camera the point becomes one ray, which is met with the plane of
 * each rectangle tested; without one the screen point is used directly. The walk carries down
 * whether fade groups allow hits, numbers objects in draw order and leaves out what a clip hides.
 * Reversing the result puts the topmost hits first.
 */
#include "engine/ui/UIRaycaster.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Ray.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UIClip.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIRect.h"

namespace spy {
namespace {

// State shared by the whole walk of one Raycast call.
struct Cast {
    Vec2 screenPoint;
    const Camera* camera;
    Ray ray;
    Canvas* canvas;
    std::vector<UIHit>& out;
    NestedCanvases nested;
    int order = 0;
};

bool HoldsEnabledCanvas(const SceneObject& object)
{
    for (std::size_t i = 0; i < object.ComponentCount(); ++i)
        if (auto* canvas = dynamic_cast<Canvas*>(object.ComponentAt(i));
            canvas && canvas->IsActiveAndEnabled() && !canvas->IsDestroying())
            return true;
    return false;
}

bool Contains(const UIRect& rect, const Cast& cast)
{
    Vec2 local;
    bool onPlane = cast.camera ? RayToLocalPointInRectangle(rect, cast.ray, local)
                               : ScreenPointToLocalPointInRectangle(rect, cast.screenPoint, nullptr, local);
    // The order of the tests matters: local holds no result when the ray misses the plane.
    return onPlane && rect.LocalRect().Contains(local);
}

void Visit(SceneObject& object, bool raysAllowedAbove, Cast& cast)
{
    if (!object.IsActiveInHierarchy() || object.IsDestroying()) return;
    // The starting object is exempt, as it holds the very canvas being cast on; any other match
    // drops its whole branch.
    if (cast.nested == NestedCanvases::Skip && &object != &cast.canvas->Owner() && HoldsEnabledCanvas(object)) return;
    bool anyGroup = false;
    bool ignoreParents = false;
    bool groupsHereAllow = true;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        auto* group = dynamic_cast<FadeGroup*>(object.ComponentAt(i));
        if (!group || !group->IsEnabled() || group->IsDestroying()) continue;
        anyGroup = true;
        ignoreParents = ignoreParents || group->ignoreParentGroups;
        groupsHereAllow = groupsHereAllow && group->blocksRaycasts;
    }
    // Every group on the object must block ray casts for hits to count, but a single one is enough
    // to ignore the parents. With hits disallowed above, one group that both blocks and ignores
    // its parents makes allowed true again.
    bool allowed = anyGroup ? (ignoreParents || raysAllowedAbove) && groupsHereAllow : raysAllowedAbove;

    // Taken before the children are visited, so a child ranks above its parent. Graphics on the
    // same object share the number.
    int order = cast.order++;
    if (allowed) {
        const UIRect* rect = nullptr;
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            auto* graphic = dynamic_cast<UIGraphic*>(object.ComponentAt(i));
            if (!graphic || !graphic->raycastTarget || !graphic->IsActiveAndEnabled() || graphic->IsDestroying())
                continue;
            if (!rect) rect = object.GetComponent<UIRect>();
            if (rect && Contains(*rect, cast))
                cast.out.push_back(UIHit{&object, graphic, cast.canvas, cast.canvas->sortingOrder, order});
        }
    }
    // What a clip hides takes no hits either.
    if (ClipsChildren(object))
        if (const UIRect* rect = object.GetComponent<UIRect>(); rect && !Contains(*rect, cast)) return;
    // Children are visited even below a group that lets rays through: a child group may ignore it.
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Visit(*object.Child(i), allowed, cast);
}

} // namespace

SPY_DEFINE_TYPE(UIRaycaster) {}

void UIRaycaster::Raycast(Vec2 screenPoint, std::vector<UIHit>& out, NestedCanvases nested) const
{
    if (!IsActiveAndEnabled() || IsDestroying()) return;
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->IsActiveAndEnabled()) return;
    const Camera* camera = canvas->EventCamera();
    Cast cast{screenPoint, camera, camera ? camera->ScreenPointToRay(screenPoint) : Ray{}, canvas, out, nested};
    // Hits already in the list belong to the caller and keep their order; only those added from
    // here on are reversed.
    std::size_t first = out.size();
    SceneObject* parent = Owner().Parent();
    // Fade groups above the canvas's object count as well, so their verdict starts the walk.
    Visit(Owner(), parent ? GroupsAllowRaycasts(*parent) : true, cast);
    // Visited in draw order, so the topmost hits are the last ones found.
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

void UIRaycaster::OnEnable()
{
    // Raycast looks the canvas up on each call, so one added after this warning is still used.
    if (!GetComponent<Canvas>())
        Log::Warning(fmt::format("UIRaycaster on \"{}\" has no Canvas on its object and hits nothing", Owner().Path()));
}

} // namespace spy
