#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/headless/ScriptedInput.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/render/Renderer.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/Physics.h"
#include "engine/ui/UIEventSystem.h"
#include "game/Scripts/Core/Main/System/CameraView3D.h"
#include "game/ambient/CarController.h"
#include "game/ambient/TrailerController.h"
#include "game/hints/MagnifierController.h"
#include "game/play/HiddenObject.h"

// The shipped 3D levels as a player moves about them: the orbit camera's content values and the
// rooms' one-sided walls keep a room in view after a pan, and every magnifier glide ends with its
// object on screen, in plain sight and taking a tap, from any corner of the orbit.

using Scripts::Core::Main::System::CameraView3D;
using spy::Vec2;
using spy::Vec3;

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kWidth = 1280, kHeight = 720;

/// The room's inside, as the content builds it: floor at y = 0, walls and ceiling around.
struct Room {
    const char* scene;
    float halfWidth, halfDepth, height;
};
constexpr Room kRooms[] = {{"Level1", 6.0f, 5.0f, 6.0f}, {"Level2", 5.5f, 4.5f, 6.2f}};

class ShippedRoom {
public:
    explicit ShippedRoom(const char* scene, bool tutorialDone = true, int width = kWidth, int height = kHeight)
    {
        spy::HeadlessConfig config;
        config.content = SPYGLASS_BUILT_CONTENT;
        config.fixedStep = kStep;
        config.screenWidth = width;
        config.screenHeight = height;
        config.prefs = spy::PreferencesStore::OpenInMemory();
        // A returning player with magnifiers to spare: no tutorial, no refill panel.
        if (tutorialDone) config.prefs->SetInt("TutorialCompleted", 1);
        config.prefs->SetInt("MagnifierUses", 1000);
        auto made = spy::CreateHeadlessWorld(std::move(config));
        EXPECT_TRUE(made) << made.Message();
        if (!made) return;
        m_world = std::move(made).Value();
        auto loaded = m_world.world->LoadSceneNow(scene);
        EXPECT_TRUE(loaded) << loaded.Message();
        m_world.input->SetMousePresent(false);
        Frames(3);
    }

    bool Ready() const { return m_world.world && CameraView3D::instance.Get() && spy::Camera::Main(); }
    spy::World& World() { return *m_world.world; }
    CameraView3D& View() { return *CameraView3D::instance.Get(); }
    spy::Camera& Camera() { return *spy::Camera::Main(); }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            m_world.world->Step();
            if (afterFrame) afterFrame();
        }
    }
    /// Called after every frame the level runs.
    std::function<void()> afterFrame;
    void Seconds(float s) { Frames(static_cast<int>(std::ceil(s / kStep))); }

    /// A one-finger drag of `by` pixels from the screen centre over `frames` frames, as a touch
    /// or with the mouse's secondary button in a mouse-driven window.
    void Pan(Vec2 by, bool mouse, int frames = 10)
    {
        spy::InputState::Current().SetMouseDriven(mouse);
        m_world.input->SetMousePresent(mouse);
        const Vec2 from(kWidth * 0.5f, kHeight * 0.5f);
        if (mouse) {
            // The pointer comes to rest first, so the drag's first frame moves it by nothing.
            spy::InputFrame rest;
            rest.mousePresent = true;
            rest.mousePosition = from;
            m_world.input->Push(rest);
            Frames(1);
        }
        for (int i = 0; i <= frames + 1; ++i) {
            spy::InputFrame f;
            Vec2 at = from + by * (static_cast<float>(std::min(i, frames)) / frames);
            if (mouse) {
                f.mousePresent = true;
                f.mousePosition = at;
                f.held[1] = i <= frames;
            } else {
                spy::Touch t;
                t.phase =
                    i == 0 ? spy::TouchPhase::Began : (i > frames ? spy::TouchPhase::Ended : spy::TouchPhase::Moved);
                t.position = at;
                t.deltaPosition = i == 0 || i > frames ? Vec2(0.0f) : by / static_cast<float>(frames);
                f.AddTouch(t);
            }
            m_world.input->Push(f);
            Frames(1);
        }
    }

    /// A two-finger orbit moving both fingers by `by` pixels in all.
    void Orbit(Vec2 by, int frames = 10)
    {
        for (int i = 0; i <= frames; ++i) {
            spy::InputFrame f;
            for (int finger = 0; finger < 2; ++finger) {
                spy::Touch t;
                t.id = finger;
                t.phase = i == 0 ? spy::TouchPhase::Began : spy::TouchPhase::Moved;
                t.position = Vec2(500.0f + 300.0f * finger, 360.0f) + by * (static_cast<float>(i) / frames);
                t.deltaPosition = i == 0 ? Vec2(0.0f) : by / static_cast<float>(frames);
                f.AddTouch(t);
            }
            m_world.input->Push(f);
            Frames(1);
        }
        spy::InputFrame lifted;
        m_world.input->Push(lifted);
        Frames(1);
    }

    /// A tap at a screen point: down in one frame, up in the next.
    void Tap(Vec2 at)
    {
        for (spy::TouchPhase phase : {spy::TouchPhase::Began, spy::TouchPhase::Ended}) {
            spy::InputFrame f;
            spy::Touch t;
            t.phase = phase;
            t.position = at;
            f.AddTouch(t);
            m_world.input->Push(f);
            Frames(1);
        }
    }

    std::vector<HiddenObject*> Unfound()
    {
        std::vector<HiddenObject*> out;
        std::vector<spy::Component*> all;
        World().FindAll(HiddenObject::StaticType(), all);
        for (spy::Component* c : all) {
            auto* h = static_cast<HiddenObject*>(c);
            if (!h->IsFound() && h->Owner().IsActiveInHierarchy()) out.push_back(h);
        }
        return out;
    }

private:
    spy::HeadlessWorld m_world;
};

/// The first collider on the way from `eye` towards `at` that is not traffic: the street's cars
/// and trailer drive through any line of sight in a second, and the hint cannot wait for them.
spy::SceneObject* FirstInTheWay(Vec3 eye, Vec3 at, float near)
{
    const Vec3 direction = glm::normalize(at - eye);
    Vec3 from = eye + direction * near;
    for (int passes = 0; passes < 16; ++passes) {
        spy::RaycastHit hit;
        if (!spy::PhysicsWorld::Current().Raycast({from, direction}, hit)) return nullptr;
        spy::SceneObject& o = hit.collider->Owner();
        if (!o.GetComponent<CarController>() && !o.GetComponent<TrailerController>()) return &o;
        // From inside the car its own box is not hit again.
        from = hit.point + direction * 0.01f;
    }
    return nullptr;
}

/// Where the camera stands before a magnifier is pressed, reached by the player's own gestures.
struct Pose {
    const char* name;
    Vec2 orbit;
    bool nearZoom;
};

} // namespace

TEST(ShippedRoomView, AMagnifierGlideEndsWithItsObjectOnScreenInPlainSightAndTakingATap)
{
    // Each pose plays its level through: a press, the glide and blink, a tap on what was shown.
    // Orbit drags far enough to reach the content's limits: 10 px turn the view by a degree.
    const Pose poses[] = {
        {"the start pose", {0, 0}, false},
        {"orbited to the left limit", {-1500, 0}, false},
        {"orbited to the right limit", {1500, 0}, false},
        {"looking down from the highest pitch", {0, 1500}, false},
        {"low and to the left", {-1500, -1500}, false},
        {"high and to the right, near", {1500, 1500}, true},
    };
    for (const char* scene : {"Level1", "Level2", "Street"}) {
        for (const Pose& pose : poses) {
            SCOPED_TRACE(std::string(scene) + ", " + pose.name);
            ShippedRoom level(scene);
            ASSERT_TRUE(level.Ready());
            if (pose.orbit != Vec2(0.0f)) level.Orbit(pose.orbit);
            if (pose.nearZoom) level.View().ToggleZoomButton();
            level.Seconds(1.0f);
            auto* magnifier = level.World().FindFirst<MagnifierController>();
            ASSERT_NE(magnifier, nullptr);

            std::size_t total = level.Unfound().size();
            ASSERT_GT(total, 0u);
            for (std::size_t round = 0; round < total; ++round) {
                SCOPED_TRACE("glide " + std::to_string(round + 1));
                magnifier->OnMagnifierClick();
                // The hint shows its object at the blink's first peak, after the glide (and, with
                // nothing in view, a first move and the pause after it): the street's traffic
                // moves on meanwhile, so that is when it must be in plain sight.
                HiddenObject* target = nullptr;
                for (int f = 0; f < 600 && !target; ++f) {
                    level.Frames(1);
                    for (HiddenObject* h : level.Unfound())
                        if (auto* r = h->Owner().GetComponent<spy::Renderer>();
                            r && r->DrawMaterial() != r->SharedMaterial())
                            target = h;
                }
                ASSERT_NE(target, nullptr) << "the hint blinks an unfound object";
                level.Seconds(magnifier->highlightDuration * 0.25f);
                // The glide's goal is the object, or the point over the camera's box nearest it
                // for one by a wall.
                EXPECT_LT(
                    glm::distance(level.View().ClampPivot(target->Owner().Position()), level.View().targetPosition),
                    1e-4f)
                    << "the glide ends on the object it shows";
                const std::string name = target->Owner().Name();
                SCOPED_TRACE(name);
                const Vec3 position = target->Owner().Position();

                Vec3 viewport = level.Camera().WorldToViewportPoint(position);
                EXPECT_GT(viewport.z, 0.0f);
                const float off = level.View().ClampPivot(position) == position ? 0.02f : 0.2f;
                EXPECT_NEAR(viewport.x, 0.5f, off) << "centred, or near the centre by a wall";
                EXPECT_NEAR(viewport.y, 0.5f, off) << "centred, or near the centre by a wall";

                // In plain sight: the first collider on the way from the camera is the object's own.
                const Vec3 eye = level.Camera().Owner().Position();
                spy::SceneObject* first = FirstInTheWay(eye, position, level.Camera().nearClipPlane);
                ASSERT_NE(first, nullptr);
                EXPECT_EQ(first, &target->Owner()) << "hidden behind " << first->Name() << " seen from (" << eye.x
                                                   << ", " << eye.y << ", " << eye.z << ")";

                // Taking a tap: a tap where it shows finds it (once any car passing in front has
                // gone by).
                Vec3 screen = level.Camera().WorldToScreenPoint(position);
                for (int wait = 0; wait < 8; ++wait) {
                    spy::RaycastHit hit;
                    if (!spy::PhysicsWorld::Current().Raycast(level.Camera().ScreenPointToRay(Vec2(screen)), hit) ||
                        !hit.collider->Owner().GetComponent<CarController>())
                        break;
                    level.Seconds(0.25f);
                }
                level.Tap(Vec2(screen.x, screen.y));
                EXPECT_TRUE(target->IsFound()) << "a tap at (" << screen.x << ", " << screen.y << ")";
                // The next press would show the same object again.
                if (!target->IsFound()) break;
                level.Seconds(magnifier->highlightDuration + 0.6f);
            }
            EXPECT_TRUE(level.Unfound().empty()) << "every object was shown once";
        }
    }
}

TEST(ShippedRoomView, APanOf150PixelsKeepsTheRoomInView)
{
    const Vec2 pans[] = {{150, 0}, {-150, 0}, {0, 150}, {0, -150}};
    for (const Room& room : kRooms) {
        for (bool mouse : {false, true}) {
            for (Vec2 by : pans) {
                SCOPED_TRACE(std::string(room.scene) + (mouse ? ", mouse" : ", touch") + " pan by (" +
                             std::to_string(by.x) + ", " + std::to_string(by.y) + ")");
                ShippedRoom level(room.scene);
                ASSERT_TRUE(level.Ready());
                level.Pan(by, mouse);
                level.Seconds(1.0f);
                // Rays through a grid over the screen: most meet the room's inside (a wall's back
                // takes none), and the one through the centre meets something.
                int inside = 0, rays = 0;
                for (int gx = 1; gx < 8; ++gx)
                    for (int gy = 1; gy < 6; ++gy) {
                        ++rays;
                        spy::Ray ray = level.Camera().ViewportPointToRay(Vec2(gx / 8.0f, gy / 6.0f));
                        spy::RaycastHit hit;
                        if (!spy::PhysicsWorld::Current().Raycast(ray, hit)) continue;
                        const Vec3 p = hit.point;
                        inside += std::abs(p.x) <= room.halfWidth && std::abs(p.z) <= room.halfDepth && p.y >= -0.01f &&
                                  p.y <= room.height + 0.01f;
                    }
                EXPECT_GE(inside, rays * 3 / 4) << inside << " of " << rays;
                spy::RaycastHit centre;
                ASSERT_TRUE(
                    spy::PhysicsWorld::Current().Raycast(level.Camera().ViewportPointToRay(Vec2(0.5f, 0.5f)), centre))
                    << "the centre of the view is the void";
                const Vec3 pivot = level.View().targetPosition;
                EXPECT_LE(std::abs(pivot.x), room.halfWidth) << "the pivot stays over the floor";
                EXPECT_LE(std::abs(pivot.z), room.halfDepth) << "the pivot stays over the floor";
            }
        }
    }
}

TEST(ShippedRoomView, AfterAGlideFromAnyOrbitAngleEveryObjectIsTheFirstThingOnTheWayToIt)
{
    // A glide and a scenario's tap aim at an object's middle: from every angle the orbit allows
    // with the pivot on the object (a grid over its limits, both zoom distances), the first
    // collider on the line from the camera to it is the object's own, so furniture and clutter
    // may hide part of a findable but never the point a tap aims at.
    for (const char* scene : {"Level1"}) {
        SCOPED_TRACE(scene);
        ShippedRoom level(scene);
        ASSERT_TRUE(level.Ready());
        CameraView3D& view = level.View();
        std::vector<float> distances{view.zoomFar};
        if (view.isZoom) distances.push_back(view.zoomNear);
        int blocked = 0;
        for (HiddenObject* h : level.Unfound()) {
            const Vec3 at = h->Owner().Position();
            std::string hidden;
            for (float d : distances)
                for (int i = 0; i <= 12; ++i)
                    for (int j = 0; j <= 10; ++j) {
                        const float yaw = view.xMinLimit + (view.xMaxLimit - view.xMinLimit) * i / 12.0f;
                        const float pitch = view.yMinLimit + (view.yMaxLimit - view.yMinLimit) * j / 10.0f;
                        const spy::Quat turn = spy::EulerToQuat(Vec3(pitch, yaw, 0.0f));
                        const Vec3 eye = at + turn * Vec3(0.0f, 0.0f, -d);
                        spy::RaycastHit hit;
                        if (spy::PhysicsWorld::Current().Raycast({eye, glm::normalize(at - eye)}, hit) &&
                            &hit.collider->Owner() == &h->Owner())
                            continue;
                        ++blocked;
                        if (hidden.size() < 400)
                            hidden += " (" + std::to_string(static_cast<int>(yaw)) + "°, " +
                                      std::to_string(static_cast<int>(pitch)) + "°, " + std::to_string(d) + ") by " +
                                      (hit.collider ? hit.collider->Owner().Name() : std::string("nothing"));
                    }
            EXPECT_TRUE(hidden.empty()) << h->Owner().Name() << " is hidden from" << hidden;
        }
        EXPECT_EQ(blocked, 0);
    }
}

namespace {

/// What a level's camera may never leave: the inside of its room (or the street's block), and
/// in front of a room's open side as far as the camera's start.
struct Volume {
    const char* scene;
    bool magnifier;
    Vec3 roomMin, roomMax;
};
constexpr Volume kVolumes[] = {
    {"Level1", true, {-5.9f, 0.0f, -20.0f}, {5.9f, 6.0f, 4.9f}},
    {"Level2", true, {-5.4f, 0.0f, -20.0f}, {5.4f, 6.2f, 4.4f}},
    {"Street", true, {-35.0f, 0.0f, -40.0f}, {35.0f, 40.0f, 23.0f}},
    {"Workshop", false, {-5.9f, 0.0f, -20.0f}, {5.9f, 6.0f, 4.9f}},
};

/// The renderer of the object the magnifier's blink wears its own copy of the highlight on.
spy::SceneObject* Blinking(ShippedRoom& level)
{
    for (HiddenObject* h : level.Unfound())
        if (auto* r = h->Owner().GetComponent<spy::Renderer>(); r && r->DrawMaterial() != r->SharedMaterial())
            return &h->Owner();
    return nullptr;
}

} // namespace

TEST(ShippedCameraVolume, NoGestureGlideOrTutorialStepTakesTheCameraOutOfItsRoom)
{
    constexpr int kSequences = 10, kGestures = 14;
    for (const Volume& volume : kVolumes) {
        for (int seed = 0; seed <= kSequences; ++seed) {
            // Sequence 0 is the start pose alone; the first run of Level1 plays under its tutorial.
            const bool tutorial = volume.scene == std::string("Level1") && seed == 1;
            SCOPED_TRACE(std::string(volume.scene) + ", sequence " + std::to_string(seed) +
                         (tutorial ? " under the tutorial" : ""));
            ShippedRoom level(volume.scene, !tutorial);
            ASSERT_TRUE(level.Ready());
            CameraView3D& view = level.View();
            for (int i = 0; i < 3; ++i) {
                ASSERT_LT(std::abs(view.cameraBoundsMin[i]), 1e6f) << "the level sets its camera's box";
                ASSERT_LT(std::abs(view.cameraBoundsMax[i]), 1e6f) << "the level sets its camera's box";
                EXPECT_GE(view.cameraBoundsMin[i], volume.roomMin[i]) << "the box lies in the room, axis " << i;
                EXPECT_LE(view.cameraBoundsMax[i], volume.roomMax[i]) << "the box lies in the room, axis " << i;
            }
            int outside = 0;
            std::string first;
            auto check = [&] {
                const Vec3 p = level.Camera().Owner().Position();
                for (int i = 0; i < 3; ++i)
                    if (p[i] < view.cameraBoundsMin[i] - 1e-3f || p[i] > view.cameraBoundsMax[i] + 1e-3f) {
                        if (outside++ == 0)
                            first = "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                                    std::to_string(p.z) + ")";
                        return;
                    }
            };
            check();
            level.afterFrame = check;
            std::mt19937 random(static_cast<unsigned>(seed));
            auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
            auto* magnifier = level.World().FindFirst<MagnifierController>();
            for (int g = 0; seed > 0 && g < kGestures; ++g) {
                switch (std::uniform_int_distribution<int>(0, 6)(random)) {
                case 0:
                case 1: level.Pan(Vec2(uniform(-900, 900), uniform(-600, 600)), false, 8); break;
                case 2: level.Pan(Vec2(uniform(-900, 900), uniform(-600, 600)), true, 8); break;
                case 3: level.Orbit(Vec2(uniform(-1800, 1800), uniform(-1800, 1800)), 8); break;
                case 4: view.ToggleZoomButton(); break;
                case 5: view.ResetView(); break;
                case 6: {
                    if (!volume.magnifier || !magnifier || tutorial || level.Unfound().empty()) break;
                    magnifier->OnMagnifierClick();
                    // The glide ends and the blink starts; at its first peak the object must show.
                    spy::SceneObject* shown = nullptr;
                    for (int f = 0; f < 240 && !shown; ++f) {
                        level.Frames(1);
                        shown = Blinking(level);
                    }
                    ASSERT_NE(shown, nullptr) << "the hint blinks an object";
                    level.Seconds(magnifier->highlightDuration * 0.25f);
                    const Vec3 at = shown->Position();
                    const Vec3 viewport = level.Camera().WorldToViewportPoint(at);
                    EXPECT_TRUE(viewport.z > 0.0f && viewport.x >= 0.0f && viewport.x <= 1.0f && viewport.y >= 0.0f &&
                                viewport.y <= 1.0f)
                        << shown->Name() << " is out of the view after the glide";
                    spy::SceneObject* inTheWay =
                        FirstInTheWay(level.Camera().Owner().Position(), at, level.Camera().nearClipPlane);
                    ASSERT_NE(inTheWay, nullptr);
                    EXPECT_EQ(inTheWay, shown) << shown->Name() << " is hidden behind " << inTheWay->Name();
                    level.Seconds(magnifier->highlightDuration);
                    break;
                }
                }
                level.Seconds(uniform(0.1f, 0.8f));
            }
            level.Seconds(1.0f);
            EXPECT_EQ(outside, 0) << outside << " frames with the camera outside its box, the first at " << first;
        }
    }
}

TEST(ShippedRoomView, TheStreetsFindablesAreInViewAndClearOfTheButtonsFromTheStart)
{
    // On the landscape screens the street is laid out for; held upright, a phone shows the middle
    // of the street and the player pans to its ends.
    for (Vec2 size : {Vec2(1280, 720), Vec2(2340, 1080)}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + " x " + std::to_string(int(size.y)));
        ShippedRoom level("Street", true, int(size.x), int(size.y));
        ASSERT_TRUE(level.Ready());
        spy::UIEventSystem* ui = spy::UIEventSystem::Current();
        ASSERT_NE(ui, nullptr);
        const std::vector<HiddenObject*> findables = level.Unfound();
        ASSERT_EQ(findables.size(), 9u);
        for (HiddenObject* h : findables) {
            SCOPED_TRACE(h->Owner().Name());
            const Vec3 s = level.Camera().WorldToScreenPoint(h->Owner().Position());
            EXPECT_GT(s.z, 0.0f);
            EXPECT_TRUE(s.x > 20.0f && s.x < size.x - 20.0f && s.y > 20.0f && s.y < size.y - 20.0f)
                << "at (" << s.x << ", " << s.y << ")";
            // The object and a finger's width around it.
            for (Vec2 d : {Vec2(0, 0), Vec2(-20, 0), Vec2(20, 0), Vec2(0, -20), Vec2(0, 20)})
                EXPECT_FALSE(ui->IsPointerOverUI(Vec2(s) + d))
                    << "under a button or counter at (" << s.x + d.x << ", " << s.y + d.y << ")";
        }
    }
}
