/*
 * Drives the pointer hooks with a scripted mouse and compares the exact order of the hooks that
 * run in each frame. A probe component on each target appends to one static trace, which the
 * fixture's frame helper clears, fills by stepping the world once, and hands back as a list. The
 * cases follow hover changes, presses that stay with their object, objects destroyed or switched
 * off in mid-press, and the choice between 2D and 3D colliders. The last test builds its scene
 * from JSON instead and puts a UI button in front of a collider.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/render/Screen.h"
#include "engine/spatial/BoxCollider.h"
#include "engine/spatial/BoxCollider2D.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/PointerHooks.h"
#include "tests/support/SceneWorld.h"

using namespace spy;
using nlohmann::json;

namespace {

// The trace is a function-local static shared by every probe and test in the process, so whoever
// reads it must clear it first.
std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}

/// Records every pointer hook as "Object:Hook".
class PointerProbe : public Component {
    SPY_TYPE(PointerProbe, Component)

protected:
    void OnPointerEntered() override { Record("Entered"); }
    void OnPointerExited() override { Record("Exited"); }
    void OnPointerPressed() override { Record("Pressed"); }
    void OnPointerDragged() override { Record("Dragged"); }
    void OnPointerReleased() override { Record("Released"); }

private:
    // The prefix lets one trace tell several objects apart: a probe on "Left" that is entered adds
    // "Left:Entered".
    void Record(const char* hook) { Trace().push_back(Name() + ":" + hook); }
};

SPY_DEFINE_TYPE(PointerProbe) {}

/// A mouse whose next frame the test writes.
class ScriptedMouse : public InputSource {
public:
    // Press and release are edges between this poll and the one before. Held values of false,
    // true, true, false over four polls give a press on the second and a release on the fourth.
    void Poll(InputFrame& frame) override
    {
        frame.mousePresent = true;
        frame.mousePosition = m_position;
        frame.held[0] = m_held;
        frame.pressed[0] = m_held && !m_wasHeld;
        frame.released[0] = !m_held && m_wasHeld;
        // Updated last, because both edges above compare against the previous poll's value.
        m_wasHeld = m_held;
    }
    void Set(Vec2 position, bool held)
    {
        m_position = position;
        m_held = held;
    }

private:
    Vec2 m_position{0.0f};
    bool m_held = false;
    bool m_wasHeld = false;
};

// The middle of the 800 by 600 screen the fixture sets, where an object on the camera's axis
// shows.
const Vec2 kCentre{400, 300};
const Vec2 kCorner{20, 20};

class PointerHooksTest : public ::testing::Test {
protected:
    PointerHooksTest()
    {
        // The trace outlives each fixture, so hooks left by an earlier test are dropped here.
        Trace().clear();
        Screen::Current().SetSize(800, 600);
        PointerHooks::Current();
        InputState::Current().SetSource(&mouse);
        SceneObject* cameraObject = SceneObject::Create("Camera");
        cameraObject->SetPosition({0, 0, -10});
        camera = cameraObject->AddComponent<Camera>();
    }

    // The collider is what the pointer can hit and the probe is what records it; `name` becomes
    // the prefix of the expected strings.
    SceneObject* Target(const char* name, Vec3 position)
    {
        SceneObject* o = SceneObject::Create(name);
        o->SetPosition(position);
        o->AddComponent<BoxCollider>();
        o->AddComponent<PointerProbe>();
        return o;
    }
    /// Runs one frame with the pointer at `position`, held or not, and returns the hooks it ran.
    std::vector<std::string> Frame(Vec2 position, bool held)
    {
        // Cleared before the step, so hooks run between two calls are not counted. The mouse must
        // be set before the step too, since the input is polled from it. The result is a copy,
        // which the next call's clear leaves intact.
        Trace().clear();
        mouse.Set(position, held);
        world.Step(1.0f / 60.0f);
        return Trace();
    }

    World world;
    ScriptedMouse mouse;
    Camera* camera = nullptr;
};

using Hooks = std::vector<std::string>;

TEST_F(PointerHooksTest, PressDragAndReleaseGoToThePressedObject)
{
    SceneObject* target = Target("Target", {0, 0, 0});
    EXPECT_EQ(Frame(kCorner, false), Hooks{});
    EXPECT_EQ(Frame(kCentre, false), Hooks{"Target:Entered"});
    EXPECT_EQ(PointerHooks::Current().Hovered(), target);
    // Staying over the same object runs nothing: Entered marks a change, not a state.
    EXPECT_EQ(Frame(kCentre, false), Hooks{});
    EXPECT_EQ(Frame(kCentre, true), Hooks{"Target:Pressed"});
    // The press frame gives Pressed alone. Dragged starts on the next held frame, even though the
    // pointer has not moved.
    EXPECT_EQ(Frame(kCentre, true), Hooks{"Target:Dragged"});
    // Off the object, the hover ends but the press does not: the drag and the later release still
    // go to Target, with nothing under the pointer.
    EXPECT_EQ(Frame(kCorner, true), (Hooks{"Target:Exited", "Target:Dragged"}));
    EXPECT_EQ(Frame(kCorner, false), Hooks{"Target:Released"});
    EXPECT_EQ(PointerHooks::Current().Pressed(), nullptr);
    EXPECT_EQ(Frame(kCorner, false), Hooks{});
}

TEST_F(PointerHooksTest, MovingBetweenObjectsExitsThenEnters)
{
    Target("Left", {-3, 0, 0});
    Target("Right", {3, 0, 0});
    // Taken from the camera, so the test does not depend on its projection.
    Vec2 left = Vec2(camera->WorldToScreenPoint({-3, 0, 0}));
    Vec2 right = Vec2(camera->WorldToScreenPoint({3, 0, 0}));
    EXPECT_EQ(Frame(left, false), Hooks{"Left:Entered"});
    EXPECT_EQ(Frame(right, false), (Hooks{"Left:Exited", "Right:Entered"}));
    // A press over nothing drags nothing, and moving onto an object while held only enters it.
    EXPECT_EQ(Frame(kCentre, false), Hooks{"Right:Exited"});
    EXPECT_EQ(Frame(kCentre, true), Hooks{});
    EXPECT_EQ(Frame(left, true), Hooks{"Left:Entered"});
    // The press began over nothing, so letting go above Left releases nothing.
    EXPECT_EQ(Frame(left, false), Hooks{});
}

TEST_F(PointerHooksTest, DestroyedOrDisabledObjectsGetNoHooks)
{
    SceneObject* target = Target("Target", {0, 0, 0});
    Frame(kCentre, true);
    Destroy(target);
    // A destroyed object gets no Exited, Dragged or Released, although it was both hovered and
    // pressed.
    EXPECT_EQ(Frame(kCentre, true), Hooks{});
    EXPECT_EQ(Frame(kCentre, false), Hooks{});

    SceneObject* other = Target("Other", {0, 0, 0});
    // Only the probe is disabled. The collider still takes the press, so Pressed() names the
    // object while its hooks stay silent.
    other->GetComponent<PointerProbe>()->SetEnabled(false);
    EXPECT_EQ(Frame(kCentre, true), Hooks{});
    EXPECT_EQ(PointerHooks::Current().Pressed(), other);
    EXPECT_EQ(Frame(kCentre, false), Hooks{});
}

TEST_F(PointerHooksTest, OrthographicCameraPicks2DBoxesUnlessA3DColliderIsHit)
{
    camera->orthographic = true;
    SceneObject* flat = SceneObject::Create("Flat");
    flat->AddComponent<BoxCollider2D>()->size = Vec2(4.0f);
    flat->AddComponent<PointerProbe>();
    EXPECT_EQ(Frame(kCentre, true), (Hooks{"Flat:Entered", "Flat:Pressed"}));
    EXPECT_EQ(Frame(kCentre, false), Hooks{"Flat:Released"});

    // Solid is at z 3, farther from the camera at z -10 than Flat at z 0, yet it takes the hover:
    // a 3D hit wins over a 2D box whatever the depth.
    SceneObject* solid = Target("Solid", {0, 0, 3});
    EXPECT_EQ(Frame(kCentre, false), (Hooks{"Flat:Exited", "Solid:Entered"}));
    Destroy(solid);
    EXPECT_EQ(Frame(kCentre, false), Hooks{"Flat:Entered"});
}

TEST_F(PointerHooksTest, ADraggedBoxSwitchedOffKeepsItsDragAndLetsWhatLiesUnderItBeEntered)
{
    camera->orthographic = true;
    SceneObject* region = SceneObject::Create("Region");
    // One unit behind Piece, so it is 11 from the camera against 10.
    region->SetPosition({0, 0, 1});
    region->AddComponent<BoxCollider2D>()->size = Vec2(4.0f);
    region->AddComponent<PointerProbe>();
    SceneObject* piece = SceneObject::Create("Piece");
    auto* box = piece->AddComponent<BoxCollider2D>();
    piece->AddComponent<PointerProbe>();

    EXPECT_EQ(Frame(kCentre, true), (Hooks{"Piece:Entered", "Piece:Pressed"})) << "the nearer box takes the press";
    // Only the collider goes, so Piece can no longer be hit but keeps its press. Hover moves to
    // Region in the same frame, and the hover hooks run before the drag.
    box->SetEnabled(false);
    EXPECT_EQ(Frame(kCentre, true), (Hooks{"Piece:Exited", "Region:Entered", "Piece:Dragged"}));
    EXPECT_EQ(Frame(kCorner, true), (Hooks{"Region:Exited", "Piece:Dragged"}));
    EXPECT_EQ(Frame(kCentre, true), (Hooks{"Region:Entered", "Piece:Dragged"}));
    EXPECT_EQ(Frame(kCentre, false), Hooks{"Piece:Released"}) << "released over the region, which is still entered";
    box->SetEnabled(true);
    EXPECT_EQ(Frame(kCentre, false), (Hooks{"Region:Exited", "Piece:Entered"}));

    // Turned off while held, the press ends without hooks and does not come back with the object.
    EXPECT_EQ(Frame(kCentre, true), Hooks{"Piece:Pressed"});
    // Here the whole object goes, unlike the box alone above: no Exited or Released reaches it.
    piece->SetActive(false);
    EXPECT_EQ(Frame(kCentre, true), (Hooks{"Region:Entered"}));
    EXPECT_EQ(PointerHooks::Current().Pressed(), nullptr);
    piece->SetActive(true);
    // The button stayed down throughout, so there is no new press edge. Piece is entered again but
    // not pressed, and the release that follows runs nothing.
    EXPECT_EQ(Frame(kCentre, true), (Hooks{"Region:Exited", "Piece:Entered"}));
    EXPECT_EQ(Frame(kCentre, false), Hooks{});
}

} // namespace

// A press on a button belongs to the button: what lies behind it in the scene is not pressed,
// dragged or released by it, and a press beside the button still reaches the scene.
TEST(PointerHooksUnderUI, APressOnTheUIIsNotAPressOnTheSceneBehindIt)
{
    // This test does not use the fixture, so it clears the shared trace itself.
    Trace().clear();
    spytest::SceneWorld scene{0.1f};
    json button = {
        {"name", "Button"},
        {"components",
         json::array(
             {{{"type", "UIRect"}, {"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"sizeDelta", {200, 200}}},
              {{"type", "UIImage"}},
              {{"type", "Button"}}})}};
    scene.Start(
        {{"objects", json::array({{{"name", "Main Camera"},
                                   {"position", {0, 0, -10}},
                                   {"components", json::array({{{"type", "Camera"}}})}},
                                  {{"name", "EventSystem"}, {"components", json::array({{{"type", "UIEventSystem"}}})}},
                                  {{"name", "Wall"},
                                   {"components", json::array({{{"type", "BoxCollider"}, {"size", {40, 40, 0.2}}},
                                                               {{"type", "PointerProbe"}}})}},
                                  {{"name", "Canvas"},
                                   {"components", json::array({{{"type", "Canvas"}}, {{"type", "UIRaycaster"}}})},
                                   {"children", json::array({button})}}})}});
    scene.Frames(1);
    // Plays one click over three frames: pressed and held, held only, then released. An object
    // that takes the press therefore records Pressed, Dragged and Released once each.
    auto press = [&](Vec2 at) {
        Trace().clear();
        for (int frame = 0; frame < 3; ++frame) {
            InputFrame f;
            f.mousePresent = true;
            f.mousePosition = at;
            f.pressed[0] = frame == 0;
            f.held[0] = frame < 2;
            f.released[0] = frame == 2;
            scene.Input().Push(f);
            scene.Frames(1);
        }
        // Hover hooks depend on where the pointer was before, and the test is about presses only,
        // so they are filtered out.
        std::vector<std::string> hooks;
        for (const std::string& hook : Trace())
            if (hook.find("Entered") == std::string::npos && hook.find("Exited") == std::string::npos)
                hooks.push_back(hook);
        return hooks;
    };
    EXPECT_EQ(press(Vec2(640, 360)), Hooks{}) << "the button's press";
    EXPECT_EQ(press(Vec2(20, 20)), (Hooks{"Wall:Pressed", "Wall:Dragged", "Wall:Released"}));
}
