#include "game/hints/MagnifierController.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "game/play/HiddenObject.h"
#include "game/play/UIPanelAnimation.h"

using namespace spy;

SPY_DEFINE_TYPE(MagnifierController)
{
    t.Required<&MagnifierController::mainCamera>("mainCamera");
    t.Required<&MagnifierController::highlightMaterial>("highlightMaterial");
    t.Field<&MagnifierController::originalMaterial>("originalMaterial");
    t.Field<&MagnifierController::highlightDuration>("highlightDuration");
    t.Required<&MagnifierController::cameraView>("cameraView");
    t.Field<&MagnifierController::moveDelay>("moveDelay");
    t.Required<&MagnifierController::magnifierData>("magnifierData");
    t.Field<&MagnifierController::magnifierCounterText>("magnifierCounterText");
    t.Field<&MagnifierController::refillCanvas>("refillCanvas");
    t.Operation<&MagnifierController::OnMagnifierClick>("OnMagnifierClick");
    t.Operation<&MagnifierController::UpdateMagnifierCounterUI>("UpdateMagnifierCounterUI");
    t.Operation<&MagnifierController::ShowRefillCanvas>("ShowRefillCanvas");
}

void MagnifierController::OnStart()
{
    if (magnifierCounterText) UpdateMagnifierCounterUI();
    if (SceneObject* refill = refillCanvas.Get()) refill->SetActive(false);
}

void MagnifierController::OnMagnifierClick()
{
    MagnifierData* data = magnifierData.Get();
    if (!data) {
        Log::Error("MagnifierData не назначен в MagnifierController.");
        return;
    }
    if (data->magnifierUses <= 0) {
        ShowRefillCanvas();
        return;
    }
    data->UseMagnifier();
    UpdateMagnifierCounterUI();
    StartRoutine(FindAndHighlightObject());
}

void MagnifierController::UpdateMagnifierCounterUI()
{
    TextLabel* label = magnifierCounterText.Get();
    if (!label) return;
    MagnifierData* data = magnifierData.Get();
    if (!data) {
        Log::Error("MagnifierData не назначен в MagnifierController.");
        return;
    }
    label->SetText(std::to_string(data->magnifierUses));
}

void MagnifierController::ShowRefillCanvas()
{
    SceneObject* refill = refillCanvas.Get();
    if (!refill) return;
    if (UIPanelAnimation* panel = refill->GetComponent<UIPanelAnimation>())
        panel->OpenPanel();
    else
        refill->SetActive(true);
}

void MagnifierController::CloseRefillCanvas() { UIPanelAnimation::ClosePanelOf(refillCanvas.Get()); }

SceneObject* MagnifierController::FindClosestObject(bool inViewOnly)
{
    Camera* camera = mainCamera.Get();
    if (!camera) {
        Log::Error("Главная камера не назначена в MagnifierController.");
        return nullptr;
    }
    std::vector<HiddenObject*> objects;
    World::Current().FindAll(objects);
    const Vec3 from = camera->Owner().Position();
    SceneObject* chosen = nullptr;
    float best = 0.0f;
    for (HiddenObject* o : objects) {
        if (o->IsFound()) continue;
        const Vec3 p = o->Owner().Position();
        if (inViewOnly) {
            Vec3 v = camera->WorldToViewportPoint(p);
            if (!(v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f && v.z > 0.0f)) continue;
        }
        float d = glm::distance(from, p);
        // Strictly nearer only: of two at the same distance the first met wins.
        if (!chosen || d < best) {
            chosen = &o->Owner();
            best = d;
        }
    }
    return chosen;
}

SceneObject* MagnifierController::FindClosestObjectInView() { return FindClosestObject(true); }

FrameRoutine MagnifierController::FindAndHighlightObject()
{
    // Both searches measure from the main camera: without it the hint has nothing to search
    // with, and one error says so for the press.
    if (!mainCamera) {
        Log::Error("Главная камера не назначена в MagnifierController.");
        co_return;
    }
    Handle<SceneObject> chosen(FindClosestObjectInView());
    if (!chosen) {
        Log::Info("Нет видимых объектов. Ищем ближайший объект.");
        Handle<SceneObject> nearest(FindClosestObject(false));
        if (!nearest) {
            Log::Info("Нет доступных объектов для подсветки.");
            co_return;
        }
        Log::Info("Перемещаем камеру к объекту: " + nearest->Name());
        co_await MoveCameraToObject(nearest->Position());
        co_await WaitSeconds{moveDelay};
        chosen = FindClosestObjectInView();
        if (!chosen) {
            Log::Info("Нет доступных объектов для подсветки.");
            co_return;
        }
    }
    co_await MoveCameraToObject(chosen->Position());
    if (!chosen) co_return;
    co_await HighlightObject(chosen.Get());
}

FrameRoutine MagnifierController::MoveCameraToObject(Vec3 targetPosition)
{
    Handle<Scripts::Core::Main::System::CameraView3D> view = cameraView;
    if (!view) {
        Log::Error("CameraView3D не назначен.");
        co_return;
    }
    view->targetPosition = targetPosition;
    float elapsed = 0.0f;
    while (view && elapsed < view->panSmoothTime) {
        co_await NextFrame{};
        elapsed += Time().DeltaTime();
    }
    // Undoes any pan the player made during the move.
    if (view) view->targetPosition = targetPosition;
}

FrameRoutine MagnifierController::HighlightObject(SceneObject* obj)
{
    Renderer* renderer = obj->GetComponent<Renderer>();
    if (!renderer) {
        Log::Error("Объект не имеет компонента Renderer.");
        co_return;
    }
    if (!originalMaterial) {
        Log::Error("Оригинальный материал не назначен.");
        co_return;
    }
    Handle<Renderer> target(renderer);
    Material* highlight = highlightMaterial.Get();
    const bool blinks = highlight != nullptr;
    Handle<Material> instance;
    if (!blinks) {
        Log::Error("Материал подсветки не назначен.");
    } else {
        RememberWorn(*renderer);
        // Every blink wears a copy of its own, so overlapping blinks never write into a material
        // another one freed, and the shared highlight material stays untouched.
        instance = renderer->AdoptOwnMaterial(highlight->Clone());
        if (Worn* w = WornBy(*renderer)) w->blink = instance;
        const float duration = highlightDuration;
        float elapsed = 0.0f;
        while (elapsed < duration) {
            if (Material* m = instance.Get()) {
                Vec4 c = m->GetColor("_BaseColor");
                c.w = std::min(std::abs(std::sin(2.0f * 3.14159265f * elapsed / duration)), 1.0f);
                m->SetColor("_BaseColor", c);
            }
            elapsed += Time().DeltaTime();
            co_await NextFrame{};
        }
        if (Material* m = instance.Get()) {
            Vec4 c = m->GetColor("_BaseColor");
            c.w = 0.0f;
            m->SetColor("_BaseColor", c);
        }
    }
    Renderer* r = target.Get();
    if (!r) co_return;
    if (instance)
        GiveBackWorn(*r, instance.Get());
    else if (!blinks && !r->DrawMaterial())
        r->SetSharedMaterial(originalMaterial.Get());
}

MagnifierController::Worn* MagnifierController::WornBy(const Renderer& renderer)
{
    std::erase_if(wornBefore, [](const Worn& w) { return !w.renderer; });
    for (Worn& w : wornBefore)
        if (w.renderer.Get() == &renderer) return &w;
    return nullptr;
}

void MagnifierController::RememberWorn(Renderer& renderer)
{
    Worn* w = WornBy(renderer);
    if (w && w->blink && renderer.DrawMaterial() == w->blink.Get()) return;
    if (!w) w = &wornBefore.emplace_back();
    w->renderer = &renderer;
    w->shared = renderer.SharedMaterial();
    w->own = renderer.ReleaseOwnMaterial();
    w->blink = nullptr;
}

void MagnifierController::GiveBackWorn(Renderer& renderer, const Material* blink)
{
    Worn* w = WornBy(renderer);
    if (!w || !blink || renderer.DrawMaterial() != blink) return;
    if (w->own) {
        renderer.SetSharedMaterial(w->shared.Get());
        renderer.AdoptOwnMaterial(std::move(w->own));
    } else if (w->shared) {
        renderer.SetSharedMaterial(w->shared.Get());
    } else {
        renderer.SetSharedMaterial(originalMaterial.Get());
    }
    std::erase_if(wornBefore, [&](const Worn& e) { return &e == w; });
}
