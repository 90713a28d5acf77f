#include "app/check/Reachability.h"

#include <algorithm>
#include <array>
#include <functional>

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/spatial/BoxCollider2D.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/Physics.h"
#include "game/Scripts/Core/Main/System/CameraView2D.h"
#include "game/Scripts/Core/Main/System/CameraView3D.h"
#include "game/Scripts/Core/Main/System/HiddenObj.h"
#include "game/play/HiddenObject.h"

namespace spy::check {

namespace {

using Scripts::Core::Main::System::CameraView2D;
using Scripts::Core::Main::System::CameraView3D;
using Scripts::Core::Main::System::HiddenObj;

/// Samples per range: enough to find a gap between two pieces of furniture, few enough that a
/// walled-in object (which tries them all) costs milliseconds.
constexpr int kYawSamples = 13;
constexpr int kPitchSamples = 9;
constexpr int kZoomSamples = 5;

struct Findable {
    SceneObject* object = nullptr;
    /// The framework's targets take taps as pointer hooks do (3D colliders within the far plane,
    /// then 2D boxes); the game's own search controller casts an unlimited ray.
    bool framework = false;
    Collider* collider = nullptr;
    BoxCollider2D* box = nullptr;
};

struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// Orthographic size, or 0 to leave it.
    float size = 0.0f;
};

/// `count` values from a to b, in order (a and b included), whichever way round they come.
std::vector<float> Spread(float a, float b, int count)
{
    float low = std::min(a, b), high = std::max(a, b);
    std::vector<float> out;
    if (high - low < 1e-6f) return {low};
    for (int i = 0; i < count; ++i)
        out.push_back(low + (high - low) * static_cast<float>(i) / static_cast<float>(count - 1));
    return out;
}

/// Props that react to a tap (the click-reaction components): a designer sets them in the way to
/// be tapped aside, so they do not count as scenery that hides a findable.
bool ReactsToTaps(const SceneObject& object)
{
    for (std::size_t i = 0; i < object.ComponentCount(); ++i)
        if (object.ComponentAt(i)->GetType().name.starts_with("Scripts.Core.Main.Utility.ClickedFunction."))
            return true;
    return false;
}

void Collect(SceneObject& object, std::vector<Findable>& out, std::vector<Findable>& reactive)
{
    if (!object.IsActiveInHierarchy() || object.IsDestroying()) return;
    if (ReactsToTaps(object)) {
        Findable prop;
        prop.object = &object;
        prop.collider = object.GetComponent<Collider>();
        prop.box = object.GetComponent<BoxCollider2D>();
        if (prop.collider && !prop.collider->IsEnabled()) prop.collider = nullptr;
        if (prop.box && !prop.box->IsEnabled()) prop.box = nullptr;
        reactive.push_back(prop);
    }
    bool search = object.GetComponent<HiddenObject>() != nullptr;
    bool framework = object.GetComponent<HiddenObj>() != nullptr;
    if (search || framework) {
        Findable f;
        f.object = &object;
        f.framework = framework && !search;
        f.collider = object.GetComponent<Collider>();
        f.box = object.GetComponent<BoxCollider2D>();
        if (f.collider && !f.collider->IsEnabled()) f.collider = nullptr;
        if (f.box && !f.box->IsEnabled()) f.box = nullptr;
        out.push_back(f);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Collect(*object.Child(i), out, reactive);
}

/// Points a tap may aim at: the middle of the collider and the corners of its inner half, so a
/// narrow gap that shows only an edge of the object counts.
std::vector<Vec3> AimPoints(const Findable& f)
{
    std::vector<Vec3> out;
    if (f.collider) {
        Vec3 min{0.0f}, max{0.0f};
        f.collider->WorldBounds(min, max);
        Vec3 centre = (min + max) * 0.5f, quarter = (max - min) * 0.25f;
        out.push_back(centre);
        for (int i = 0; i < 8; ++i)
            out.push_back(centre + Vec3(i & 1 ? quarter.x : -quarter.x, i & 2 ? quarter.y : -quarter.y,
                                        i & 4 ? quarter.z : -quarter.z));
    } else if (f.box) {
        Vec2 quarter = f.box->size * 0.25f;
        out.push_back(f.object->TransformPoint(Vec3(f.box->offset, 0.0f)));
        for (int i = 0; i < 4; ++i)
            out.push_back(f.object->TransformPoint(
                Vec3(f.box->offset + Vec2(i & 1 ? quarter.x : -quarter.x, i & 2 ? quarter.y : -quarter.y), 0.0f)));
    }
    return out;
}

/// What a tap at `screen` lands on, as the findable's own system resolves it.
bool TapFinds(const Camera& camera, Vec2 screen, const Findable& f)
{
    PhysicsWorld& physics = PhysicsWorld::Current();
    Ray ray = camera.ScreenPointToRay(screen);
    RaycastHit hit;
    if (!f.framework) return physics.Raycast(ray, hit) && &hit.collider->Owner() == f.object;
    float slant = camera.orthographic ? 1.0f : glm::dot(ray.direction, camera.Owner().Forward());
    float reach = (camera.farClipPlane - camera.nearClipPlane) / std::max(slant, 1e-6f);
    if (physics.Raycast(ray, hit, reach)) return &hit.collider->Owner() == f.object;
    if (!camera.orthographic) return false;
    BoxCollider2D* box = physics.PickPoint2D(Vec2(camera.ScreenToWorldPoint(Vec3(screen, 0.0f))));
    return box && &box->Owner() == f.object;
}

/// Whether a tap from the pose reaches the findable through one of its aim points; `seen` is set
/// when one of them is on the screen at all.
bool Reaches(Camera& camera, const Pose& pose, const Findable& f, const std::vector<Vec3>& aims, bool& seen)
{
    camera.Owner().SetPosition(pose.position);
    camera.Owner().SetRotation(pose.rotation);
    if (pose.size > 0.0f) camera.orthographicSize = pose.size;
    const Screen& screen = Screen::Current();
    for (Vec3 aim : aims) {
        Vec3 s = camera.WorldToScreenPoint(aim);
        if (!(s.z > camera.nearClipPlane) || !(s.z < camera.farClipPlane) || !(s.x >= 0.0f) || !(s.y >= 0.0f) ||
            !(s.x <= static_cast<float>(screen.Width())) || !(s.y <= static_cast<float>(screen.Height())))
            continue;
        seen = true;
        if (TapFinds(camera, Vec2(s), f)) return true;
    }
    return false;
}

/// Calls `visit` with the poses the level's camera can take while `f` is searched, nearest
/// first; stops when `visit` returns true. Returns whether it did.
bool ForEachPose(Camera& camera, const Findable& f, const std::function<bool(const Pose&)>& visit, std::size_t& tried)
{
    auto counted = [&](const Pose& p) {
        ++tried;
        return visit(p);
    };
    Pose start{camera.Owner().Position(), camera.Owner().Rotation(), camera.orthographic ? camera.orthographicSize : 0};
    if (CameraView3D* orbit = CameraView3D::instance.Get(); orbit && orbit->orbitTarget.Get()) {
        const Vec3 pivot = orbit->orbitTarget.Get()->Position();
        const Vec3 at = f.object->Position();
        // The magnifier hint moves the pivot onto the object; a pan slides it there on the pivot's
        // own height.
        const std::array<Vec3, 3> pivots{pivot, at, Vec3(at.x, pivot.y, at.z)};
        std::vector<float> distances{orbit->zoomFar};
        if (orbit->isZoom) distances.push_back(orbit->zoomNear);
        std::vector<Quat> rotations{start.rotation};
        for (float yaw : Spread(orbit->xMinLimit, orbit->xMaxLimit, kYawSamples))
            for (float pitch : Spread(orbit->yMinLimit, orbit->yMaxLimit, kPitchSamples))
                rotations.push_back(EulerToQuat(Vec3(pitch, yaw, 0.0f)));
        for (Vec3 p : pivots)
            for (float d : distances)
                for (const Quat& r : rotations)
                    if (counted(Pose{p + r * Vec3(0.0f, 0.0f, -d), r, 0.0f})) return true;
        return false;
    }
    if (CameraView2D* flat = CameraView2D::instance.Get(); flat && camera.orthographic) {
        const float original = camera.orthographicSize;
        for (float size : Spread(flat->zoomMin, flat->zoomMax, kZoomSamples)) {
            camera.orthographicSize = size;
            Vec3 centred(f.object->Position().x, f.object->Position().y, start.position.z);
            Vec3 bounded = flat->_infinitePan ? centred : flat->ClampCamera(centred);
            Vec3 fromStart = flat->_infinitePan ? start.position : flat->ClampCamera(start.position);
            for (Vec3 p : {bounded, fromStart})
                if (counted(Pose{p, start.rotation, size})) {
                    camera.orthographicSize = original;
                    return true;
                }
        }
        camera.orthographicSize = original;
        return false;
    }
    return counted(start);
}

/// Whether a findable of a flat level lies outside the picture its camera is kept on.
bool OutsideThePicture(const Findable& f)
{
    CameraView2D* flat = CameraView2D::instance.Get();
    if (!flat || flat->_infinitePan) return false;
    const SpriteRenderer* background = flat->backgroundSprite.Get();
    if (!background) return false;
    const Vec3 centre = background->Owner().Position();
    const Vec3 half = background->WorldBounds().Extents();
    const Vec3 p = f.object->Position();
    return p.x < centre.x - half.x || p.x > centre.x + half.x || p.y < centre.y - half.y || p.y > centre.y + half.y;
}

} // namespace

std::vector<CameraPose> CameraPosesFor(Camera& camera, SceneObject& object)
{
    std::vector<CameraPose> out;
    Findable f;
    f.object = &object;
    std::size_t tried = 0;
    const float size = camera.orthographicSize;
    ForEachPose(
        camera, f,
        [&](const Pose& p) {
            out.push_back({p.position, p.rotation, p.size});
            return false;
        },
        tried);
    camera.orthographicSize = size;
    return out;
}

std::vector<Unreachable> FindUnreachable(World& world)
{
    std::vector<Unreachable> out;
    Scene* scene = world.ActiveScene();
    if (!scene) return out;
    std::vector<Findable> findables, reactive;
    for (std::size_t i = 0; i < scene->RootCount(); ++i) Collect(*scene->Root(i), findables, reactive);
    if (findables.empty()) return out;
    auto component = [](const Findable& f) {
        return std::string(f.framework ? HiddenObj::StaticType().name : HiddenObject::StaticType().name);
    };
    Camera* camera = Camera::Main();
    if (!camera) {
        for (const Findable& f : findables)
            out.push_back({f.object, component(f), "no tap can reach it: the scene has no main camera"});
        return out;
    }
    // Each findable is tried with the others' colliders off: an object in front is found first;
    // props that react to taps are tapped aside.
    for (const Findable& f : reactive) {
        if (f.collider) f.collider->SetEnabled(false);
        if (f.box) f.box->SetEnabled(false);
    }
    for (const Findable& f : findables) {
        if (f.collider) f.collider->SetEnabled(false);
        if (f.box) f.box->SetEnabled(false);
    }
    const Vec3 cameraPosition = camera->Owner().Position();
    const Quat cameraRotation = camera->Owner().Rotation();
    const float cameraSize = camera->orthographicSize;
    for (const Findable& f : findables) {
        if (!f.collider && !f.box) {
            out.push_back({f.object, component(f), "no tap can reach it: it has no enabled collider"});
            continue;
        }
        if (f.collider) f.collider->SetEnabled(true);
        if (f.box) f.box->SetEnabled(true);
        const std::vector<Vec3> aims = AimPoints(f);
        std::size_t tried = 0;
        bool seen = false;
        bool reached = ForEachPose(
            *camera, f, [&](const Pose& pose) { return Reaches(*camera, pose, f, aims, seen); }, tried);
        // Out of the picture and behind scenery are different mistakes: one moves the object,
        // the other clears the way to it.
        if (!reached && OutsideThePicture(f))
            out.push_back({f.object, component(f),
                           "no tap can reach it: it lies outside the background picture, where the flat camera never "
                           "looks"});
        else if (!reached && !seen)
            out.push_back({f.object, component(f),
                           fmt::format("no tap can reach it: outside the picture, on the screen from none of the {} "
                                       "camera poses sampled",
                                       tried)});
        else if (!reached)
            out.push_back(
                {f.object, component(f),
                 fmt::format("no tap can reach it: hidden behind scenery from all {} camera poses sampled", tried)});
        if (f.collider) f.collider->SetEnabled(false);
        if (f.box) f.box->SetEnabled(false);
        camera->Owner().SetPosition(cameraPosition);
        camera->Owner().SetRotation(cameraRotation);
        camera->orthographicSize = cameraSize;
    }
    for (const std::vector<Findable>* list : {&findables, &reactive})
        for (const Findable& f : *list) {
            if (f.collider) f.collider->SetEnabled(true);
            if (f.box) f.box->SetEnabled(true);
        }
    return out;
}

} // namespace spy::check
