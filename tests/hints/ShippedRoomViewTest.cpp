#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/headless/ScriptedInput.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/Physics.h"
#include "game/Scripts/Core/Main/System/CameraView3D.h"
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
    explicit ShippedRoom(const char* scene)
    {
        spy::HeadlessConfig config;
        config.content = SPYGLASS_BUILT_CONTENT;
        config.fixedStep = kStep;
        config.screenWidth = kWidth;
        config.screenHeight = kHeight;
        config.prefs = spy::PreferencesStore::OpenInMemory();
        // A returning player with magnifiers to spare: no tutorial, no refill panel.
        config.prefs->SetInt("TutorialCompleted", 1);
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
        for (int i = 0; i < n; ++i) m_world.world->Step();
    }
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
                // The longest hint: a move, the pause after it, the second move and the blink.
                level.Seconds(magnifier->moveDelay + magnifier->highlightDuration + 1.0f);
                HiddenObject* target = nullptr;
                for (HiddenObject* h : level.Unfound())
                    if (glm::distance(h->Owner().Position(), level.View().targetPosition) < 1e-4f) target = h;
                ASSERT_NE(target, nullptr) << "the glide ends on an unfound object";
                const std::string name = target->Owner().Name();
                SCOPED_TRACE(name);
                const Vec3 position = target->Owner().Position();

                Vec3 viewport = level.Camera().WorldToViewportPoint(position);
                EXPECT_GT(viewport.z, 0.0f);
                EXPECT_NEAR(viewport.x, 0.5f, 0.02f) << "centred";
                EXPECT_NEAR(viewport.y, 0.5f, 0.02f) << "centred";

                // In plain sight: the first collider on the way from the camera is the object's own.
                const Vec3 eye = level.Camera().Owner().Position();
                spy::RaycastHit hit;
                ASSERT_TRUE(spy::PhysicsWorld::Current().Raycast({eye, glm::normalize(position - eye)}, hit));
                EXPECT_EQ(&hit.collider->Owner(), &target->Owner())
                    << "hidden behind " << hit.collider->Owner().Name() << " seen from (" << eye.x << ", " << eye.y
                    << ", " << eye.z << ")";

                // Taking a tap: a tap where it shows finds it.
                Vec3 screen = level.Camera().WorldToScreenPoint(position);
                level.Tap(Vec2(screen.x, screen.y));
                EXPECT_TRUE(target->IsFound()) << "a tap at (" << screen.x << ", " << screen.y << ")";
                // The next press would show the same object again.
                if (!target->IsFound()) break;
                level.Seconds(0.6f);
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
    // The magnifier moves the pivot onto an object and keeps the player's angles and zoom: from
    // every angle the orbit allows (a grid over its limits, both zoom distances), the first
    // collider on the line from the camera to the object is the object's own, so furniture and
    // clutter may hide part of a findable but never the point the glide and a tap aim at.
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
