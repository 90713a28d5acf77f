/*
 * Finds the UI under a screen point and can deliver a click to an object from code. RaycastAll
 * gathers the root canvases that have an enabled raycaster, sorts them topmost first and asks each
 * in that order, with one hit list for all. The canvas and hit lists are members reused between
 * calls, so their contents last only until the next query.
 */
#include "engine/ui/UIEventSystem.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayout.h"

namespace spy {
namespace {

int Depth(const SceneObject& object)
{
    int depth = 0;
    for (const SceneObject* o = object.Parent(); o; o = o->Parent()) ++depth;
    return depth;
}

/// Position of an object among its siblings, or of a root among its scene's roots; the
/// persistent scene's roots come after the active scene's.
std::size_t SiblingIndex(const SceneObject& object)
{
    if (const SceneObject* parent = object.Parent()) {
        for (std::size_t i = 0; i < parent->ChildCount(); ++i)
            if (parent->Child(i) == &object) return i;
        return 0;
    }
    const Scene* scene = object.GetScene();
    std::size_t offset = 0;
    // With three roots in the active scene, the first persistent root gets index 3. Without the
    // offset, roots of the two scenes would share indices and could not be ordered.
    if (World* world = World::CurrentOrNull(); world && scene == &world->PersistentScene() && world->ActiveScene())
        offset = world->ActiveScene()->RootCount();
    if (scene)
        for (std::size_t i = 0; i < scene->RootCount(); ++i)
            if (scene->Root(i) == &object) return offset + i;
    return offset;
}

/// Whether `a` comes after `b` in a depth-first walk of the scenes (so it is drawn above).
bool IsAfterInHierarchy(const SceneObject& a, const SceneObject& b)
{
    // Raises the deeper object to the other's depth, then both together until they are siblings,
    // whose order decides. If one object is an ancestor of the other, the descendant comes after
    // it.
    const SceneObject* x = &a;
    const SceneObject* y = &b;
    int dx = Depth(a);
    int dy = Depth(b);
    for (; dx > dy; --dx) {
        if (x->Parent() == y) return true;
        x = x->Parent();
    }
    for (; dy > dx; --dy) {
        if (y->Parent() == x) return false;
        y = y->Parent();
    }
    // Roots have a null parent, so the loop ends there at the latest.
    while (x->Parent() != y->Parent()) {
        x = x->Parent();
        y = y->Parent();
    }
    // An object is not after itself, which keeps the comparison strict for sorting.
    return x != y && SiblingIndex(*x) > SiblingIndex(*y);
}

UIRaycaster* EnabledRaycaster(const Canvas& canvas)
{
    const SceneObject& object = canvas.Owner();
    for (std::size_t i = 0; i < object.ComponentCount(); ++i)
        if (auto* raycaster = dynamic_cast<UIRaycaster*>(object.ComponentAt(i)))
            if (raycaster->IsActiveAndEnabled() && !raycaster->IsDestroying()) return raycaster;
    return nullptr;
}

bool DrawnAbove(const Canvas& a, const Canvas& b)
{
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return IsAfterInHierarchy(a.Owner(), b.Owner());
}

} // namespace

SPY_DEFINE_TYPE(UIEventSystem) { t.Field<&UIEventSystem::pixelDragThreshold>("pixelDragThreshold"); }

UIEventSystem* UIEventSystem::Current()
{
    UIInput* input = UIInput::Find();
    return input ? input->CurrentSystem() : nullptr;
}

void UIEventSystem::RaycastAll(Vec2 screenPoint, std::vector<UIHit>& out)
{
    out.clear();
    m_canvases.clear();
    UILayout* layout = UILayout::Find();
    if (!layout) return;
    for (Canvas* canvas : layout->Canvases())
        if (canvas->IsRootCanvas() && EnabledRaycaster(*canvas)) m_canvases.push_back(canvas);
    // A handful of canvases: an insertion sort is enough.
    for (std::size_t i = 1; i < m_canvases.size(); ++i)
        for (std::size_t j = i; j > 0 && DrawnAbove(*m_canvases[j], *m_canvases[j - 1]); --j)
            std::swap(m_canvases[j], m_canvases[j - 1]);
    // The filter above found an enabled raycaster on each canvas, so the result is used unchecked;
    // this relies on no Raycast call disabling the raycaster of a later canvas.
    for (Canvas* canvas : m_canvases) EnabledRaycaster(*canvas)->Raycast(screenPoint, out);
}

bool UIEventSystem::IsPointerOverUI(Vec2 screenPoint)
{
    RaycastAll(screenPoint, m_hits);
    return !m_hits.empty();
}

bool UIEventSystem::ClickObject(SceneObject& object)
{
    // HookBit holds a bit's position, so it is shifted into a mask. The handler found can be
    // another object than the one asked for; the event still names the latter as pressed and hit.
    SceneObject* target = FindUIHandler(&object, 1u << static_cast<std::uint32_t>(HookBit::UIClick));
    if (!target) {
        Log::Warning(fmt::format("Nothing handles a click on \"{}\"", object.Path()));
        return false;
    }
    const Canvas* canvas = FindCanvas(object);
    PointerEvent event;
    // Handlers that read the position act as if clicked at the object's own position: a Slider
    // with a centred pivot goes to the middle of its range. The pointer id stays -1, like the
    // mouse.
    event.position = UIWorldToScreenPoint(canvas ? canvas->EventCamera() : nullptr, object.Position());
    event.pressPosition = event.position;
    event.pressed = &object;
    event.hit = &object;
    DeliverUIHook(*target, HookBit::UIClick, event);
    return true;
}

void UIEventSystem::OnCreate() { UIInput::Current(); }

void UIEventSystem::OnEnable() { UIInput::Current().Add(*this); }

void UIEventSystem::OnDisable()
{
    // Find does not have to return an input object here, and without one there is nothing to
    // leave.
    if (UIInput* input = UIInput::Find()) input->Remove(*this);
}

} // namespace spy
