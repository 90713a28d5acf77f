#include "engine/spatial/PointerHooks.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/input/InputState.h"
#include "engine/render/Screen.h"
#include "engine/spatial/BoxCollider2D.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/Physics.h"
#include "engine/ui/UIEventSystem.h"

namespace spy {

PointerHooks& PointerHooks::Current()
{
    World& world = World::Current();
    if (PointerHooks* p = world.Find<PointerHooks>()) return *p;
    // The world walks its service list during the pointer phase, so nothing may be installed
    // from there: install now whatever the phase reads.
    InputState::Current();
    Screen::Current();
    PhysicsWorld::Current();
    return world.Install(std::make_unique<PointerHooks>());
}

SceneObject* PointerHooks::FindUnderPointer() const
{
    Camera* camera = Camera::Main();
    if (!camera) return nullptr;
    Vec2 pointer = InputState::Current().PointerPosition();
    Ray ray = camera->ScreenPointToRay(pointer);
    // The ray starts on the near plane and reaches the far plane, further along a slanted ray.
    float slant = camera->orthographic ? 1.0f : glm::dot(ray.direction, camera->Owner().Forward());
    float reach = (camera->farClipPlane - camera->nearClipPlane) / std::max(slant, 1e-6f);
    PhysicsWorld& physics = PhysicsWorld::Current();
    RaycastHit hit;
    if (physics.Raycast(ray, hit, reach)) return &hit.collider->Owner();
    if (camera->orthographic) {
        Vec3 world = camera->ScreenToWorldPoint(Vec3(pointer, 0.0f));
        if (BoxCollider2D* box = physics.PickPoint2D(Vec2(world))) return &box->Owner();
    }
    return nullptr;
}

void PointerHooks::Deliver(SceneObject* object, HookBit hook)
{
    if (!object) return;
    // Hooks may add or destroy components (memory stays until the frame ends), so index afresh.
    for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        if (!c->GetType().Overrides(hook) || !c->IsActiveAndEnabled() || c->IsDestroying()) continue;
        switch (hook) {
        case HookBit::PointerEntered: ComponentHooks::PointerEntered(*c); break;
        case HookBit::PointerExited: ComponentHooks::PointerExited(*c); break;
        case HookBit::PointerPressed: ComponentHooks::PointerPressed(*c); break;
        case HookBit::PointerDragged: ComponentHooks::PointerDragged(*c); break;
        case HookBit::PointerReleased: ComponentHooks::PointerReleased(*c); break;
        default: break;
        }
    }
}

void PointerHooks::PointerPhase()
{
    // Nobody listens, and nobody is hovered or held: no ray is worth casting.
    const World& world = World::Current();
    if (!m_hovered && !m_pressed && world.HookUsers(HookBit::PointerPressed) == 0 &&
        world.HookUsers(HookBit::PointerDragged) == 0 && world.HookUsers(HookBit::PointerReleased) == 0 &&
        world.HookUsers(HookBit::PointerEntered) == 0 && world.HookUsers(HookBit::PointerExited) == 0)
        return;
    const InputState& input = InputState::Current();
    if (SceneObject* pressed = m_pressed.Get(); pressed && (!pressed->IsActiveInHierarchy() || pressed->IsDestroying()))
        m_pressed.Reset();
    Handle<SceneObject> under(FindUnderPointer());

    if (!(under == m_hovered)) {
        Handle<SceneObject> left = m_hovered;
        m_hovered = under;
        Deliver(left.Get(), HookBit::PointerExited);
        Deliver(under.Get(), HookBit::PointerEntered);
    }

    bool pressedThisFrame = false;
    if (input.PointerDown()) {
        // An up this source never reported still ends the earlier press first.
        if (Handle<SceneObject> earlier = m_pressed; earlier) {
            m_pressed.Reset();
            Deliver(earlier.Get(), HookBit::PointerReleased);
        }
        // A press on the UI belongs to the UI: the scene behind a button or a panel never gets it.
        UIEventSystem* ui = UIEventSystem::Current();
        m_pressed = ui && ui->IsPointerOverUI(input.PointerPosition()) ? Handle<SceneObject>() : under;
        pressedThisFrame = true;
        Deliver(m_pressed.Get(), HookBit::PointerPressed);
    }
    if (!m_pressed) return;
    if (input.PointerUp() || !input.PointerHeld()) {
        Handle<SceneObject> released = m_pressed;
        m_pressed.Reset();
        Deliver(released.Get(), HookBit::PointerReleased);
    } else if (!pressedThisFrame) {
        Deliver(m_pressed.Get(), HookBit::PointerDragged);
    }
}

} // namespace spy
