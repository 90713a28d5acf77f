/*
 * Answers a press of the hint button by taking one use from the stock and starting a frame routine
 * that searches, glides and blinks. The routine prefers an unfound object already in the viewport;
 * with none there, it first glides to the nearest one anywhere, waits, and searches again from the
 * new place. Before each glide it tries sampled camera angles by posing the real camera for a
 * moment and casting rays, then hands the chosen angles to the orbit view, which does the moving.
 * Routines of several presses can overlap, so what each blinking renderer wore before is kept in
 * shared records and given back only by the blink still being worn.
 */
#include "game/hints/MagnifierController.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/Physics.h"
#include "engine/ui/UIEventSystem.h"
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
    // The label shows magnifierUses as it stands in the data, so it is refreshed after the use is
    // taken.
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

// A linear scan over every HiddenObject in the world, measured from the camera's own position
// rather than from its orbit pivot. With inViewOnly just the object's position is projected, so an
// object behind a wall still counts as in view; ChooseClearView deals with what stands in the way.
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
            // Viewport coordinates run from 0 to 1 across the picture, and z must be positive to
            // lie in front of the camera. Written as a negated test, it also skips an object whose
            // projection yields NaN.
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
    // Held as a handle, not a raw pointer, because the routine is suspended for many frames and
    // the object may be destroyed meanwhile.
    Handle<SceneObject> chosen(FindClosestObjectInView());
    if (!chosen) {
        Log::Info("Нет видимых объектов. Ищем ближайший объект.");
        Handle<SceneObject> nearest(FindClosestObject(false));
        if (!nearest) {
            Log::Info("Нет доступных объектов для подсветки.");
            co_return;
        }
        Log::Info("Перемещаем камеру к объекту: " + nearest->Name());
        // Called before the glide so that turning and panning happen together. The result is not
        // needed: when no clear view is found the angles stay as they are and the camera still
        // glides to the object.
        ChooseClearView(*nearest);
        co_await MoveCameraToObject(nearest->Position());
        co_await WaitSeconds{moveDelay};
        // Searched afresh from where the camera now stands, so the object picked may be another
        // one than the camera was sent to.
        chosen = FindClosestObjectInView();
        if (!chosen) {
            Log::Info("Нет доступных объектов для подсветки.");
            co_return;
        }
    }
    ChooseClearView(*chosen);
    co_await MoveCameraToObject(chosen->Position());
    // The object can vanish during the glide; there is then nothing left to blink.
    if (!chosen) co_return;
    co_await HighlightObject(chosen.Get());
}

namespace {

/// The angle samples across a range, whichever way round it is given.
std::vector<float> Samples(float a, float b, int count)
{
    // Both ends are included: 60 and 0 with a count of 9 give 0, 7.5, 15 and so on up to 60. A
    // range narrower than 1e-4 gives a single sample. The count must be at least 2, since the step
    // divides by count - 1.
    const float low = std::min(a, b), high = std::max(a, b);
    if (high - low < 1e-4f) return {low};
    std::vector<float> out;
    for (int i = 0; i < count; ++i) out.push_back(low + (high - low) * static_cast<float>(i) / (count - 1));
    return out;
}

} // namespace

bool MagnifierController::SeesClearly(Camera& camera, Vec3 position, Quat rotation, SceneObject& obj)
{
    Collider* collider = obj.GetComponent<Collider>();
    // Without an enabled collider there are no bounds to aim at and no ray could report the
    // object, so every pose is accepted.
    if (!collider || !collider->IsEnabled()) return true;
    Vec3 min{0.0f}, max{0.0f};
    collider->WorldBounds(min, max);
    // A quarter of the full size puts the sample corners halfway between the centre and the box's
    // real corners: a box 2 wide is sampled 0.5 to either side of its middle.
    const Vec3 centre = (min + max) * 0.5f, quarter = (max - min) * 0.25f;
    // The projection asks the camera's own transform: pose it, then put it back.
    SceneObject& eye = camera.Owner();
    const Vec3 wasAt = eye.Position();
    const Quat wasTurned = eye.Rotation();
    eye.SetPosition(position);
    eye.SetRotation(rotation);
    // Failures are collected in a flag instead of returning at once, so that the camera's
    // transform is put back on every path.
    bool clear = true;
    const Vec3 v = camera.WorldToViewportPoint(centre);
    // The centre must keep a margin of 5% from each edge of the picture and lie beyond the near
    // plane.
    if (!(v.x >= 0.05f && v.x <= 0.95f && v.y >= 0.05f && v.y <= 0.95f && v.z > camera.nearClipPlane)) clear = false;
    if (clear)
        if (UIEventSystem* ui = UIEventSystem::Current())
            clear = !ui->IsPointerOverUI(Vec2(camera.WorldToScreenPoint(centre)));
    eye.SetPosition(wasAt);
    eye.SetRotation(wasTurned);
    if (!clear) return false;
    // The middle and the inner corners of its collider: most of it must show for its blink to.
    int blocked = 0;
    // Pass -1 aims at the centre; passes 0 to 7 use the three low bits as the signs of x, y and z,
    // so 5 (binary 101) aims at +x, -y, +z.
    for (int i = -1; i < 8; ++i) {
        Vec3 aim = centre;
        if (i >= 0)
            aim += Vec3(i & 1 ? quarter.x : -quarter.x, i & 2 ? quarter.y : -quarter.y, i & 4 ? quarter.z : -quarter.z);
        const Vec3 towards = aim - position;
        const float length = glm::length(towards);
        if (length < 1e-4f) continue;
        const Vec3 direction = towards / length;
        // As a tap's ray: from the near plane on, where the picture starts.
        Ray ray{position + direction * camera.nearClipPlane, direction};
        RaycastHit hit;
        // The first thing hit must be the object itself. A ray that hits nothing counts as blocked
        // too.
        const bool seen =
            PhysicsWorld::Current().Raycast(ray, hit, PhysicsWorld::kUnlimited, PhysicsWorld::kDefaultRaycastLayers) &&
            &hit.collider->Owner() == &obj;
        // The centre has to be seen, while one of the eight corners may be hidden: the second
        // hidden corner raises the count to 2 and rejects the pose.
        if (!seen && (i < 0 || ++blocked > 1)) return false;
    }
    return true;
}

bool MagnifierController::ChooseClearView(SceneObject& obj)
{
    Scripts::Core::Main::System::CameraView3D* view = cameraView.Get();
    Camera* camera = mainCamera.Get();
    if (!view || !camera) return false;
    const Vec3 pivot = view->ClampPivot(obj.Position());
    const float pitch = view->TargetPitch(), yaw = view->TargetYaw();
    struct Candidate {
        float pitch, yaw;
        bool otherZoom;
        float cost;
    };
    // The cost of -1 sorts the present view ahead of all others and later marks it as needing no
    // new angles.
    std::vector<Candidate> candidates{{pitch, yaw, false, -1.0f}};
    for (bool otherZoom : {false, true}) {
        if (otherZoom && !view->isZoom) break;
        // The grid has 13 yaws by 9 pitches per zoom, so at most 235 candidates with the present
        // view. Cost is the sum of both angle changes: 20 of pitch and 30 of yaw cost 50 at this
        // zoom and 1050 at the other, which keeps the other zoom last.
        for (float y : Samples(view->xMinLimit, view->xMaxLimit, 13))
            for (float p : Samples(view->yMinLimit, view->yMaxLimit, 9))
                candidates.push_back(
                    {p, y, otherZoom, std::abs(p - pitch) + std::abs(y - yaw) + (otherZoom ? 1000.0f : 0.0f)});
    }
    // The view of the moment first, then the ones that turn it least, this zoom before the other.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
    const bool near = view->IsAtNearZoom();
    for (const Candidate& c : candidates) {
        const bool atNear = c.otherZoom ? !near : near;
        const float distance = atNear ? view->zoomNear : view->zoomFar;
        const Quat rotation = EulerToQuat(Vec3(c.pitch, c.yaw, 0.0f));
        const Vec3 position = view->CameraPositionFor(pivot, rotation, distance);
        // A pose whose arm never reaches into the box leaves the camera off its pivot: the glide
        // would not bring the object to the middle.
        const Vec3 towards = pivot - position;
        // A dot product of 0.999 allows about 2.6 degrees between the line of sight and the way to
        // the pivot.
        if (glm::length(towards) > 1e-4f && glm::dot(glm::normalize(towards), rotation * Vec3(0, 0, 1)) < 0.999f)
            continue;
        if (!SeesClearly(*camera, position, rotation, obj)) continue;
        // The view is touched only once a candidate has passed, so a failed search leaves its goal
        // unchanged.
        if (c.cost >= 0.0f) view->SetTargetAngles(c.pitch, c.yaw);
        if (c.otherZoom) view->ToggleZoomButton();
        return true;
    }
    return false;
}

// Sets the view's goal and then waits panSmoothTime by summed frame times; it does not check that
// the camera has arrived. The handle is tested again after each frame because the view may be
// destroyed during the wait.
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
        // Copied so that a change of the field during the blink cannot shift its rhythm. A
        // duration of 0 skips the loop, and with it the division.
        const float duration = highlightDuration;
        float elapsed = 0.0f;
        while (elapsed < duration) {
            if (Material* m = instance.Get()) {
                Vec4 c = m->GetColor("_BaseColor");
                // The absolute sine gives two pulses per blink: over 1 second the alpha peaks at
                // 0.25 and 0.75 and is zero at 0, 0.5 and 1.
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
    // Records of destroyed renderers are dropped on each lookup. The returned pointer points into
    // the vector, so it is valid only until the next lookup, insertion or removal.
    std::erase_if(wornBefore, [](const Worn& w) { return !w.renderer; });
    for (Worn& w : wornBefore)
        if (w.renderer.Get() == &renderer) return &w;
    return nullptr;
}

void MagnifierController::RememberWorn(Renderer& renderer)
{
    Worn* w = WornBy(renderer);
    // A renderer still wearing the latest blink keeps its record; recording again would store the
    // highlight copy as the object's normal look.
    if (w && w->blink && renderer.DrawMaterial() == w->blink.Get()) return;
    if (!w) w = &wornBefore.emplace_back();
    w->renderer = &renderer;
    w->shared = renderer.SharedMaterial();
    // Ownership of the renderer's own copy moves into the record, which keeps it alive until
    // GiveBackWorn returns it.
    w->own = renderer.ReleaseOwnMaterial();
    w->blink = nullptr;
}

void MagnifierController::GiveBackWorn(Renderer& renderer, const Material* blink)
{
    Worn* w = WornBy(renderer);
    // With 1-second blinks started at 0 and 0.5, the first ends at 1 while the second's copy is
    // worn, so it changes nothing; the second restores the look at 1.5.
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
