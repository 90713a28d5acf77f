/*
 * Plays pointer input frame by frame through a small orthographic scene and checks what a
 * draggable box, two drop regions and two camera controllers make of it. DragScene builds the
 * scene as JSON, the DragAndDrop fixture loads it and turns screen points into mouse frames, and
 * DragTrace notes the events that the box and regions raise. Tests call Start first, then press,
 * move and release, and compare the trace, box position, level targets and camera state. The
 * region under the pointer is read from CurrentDragInfo, which is shared state rather than part of
 * the box. The last test builds its own world, because it has to change the scene before it
 * starts.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/spatial/BoxCollider2D.h"
#include "engine/spatial/Camera.h"
#include "game/Scripts/Core/Main/System/CameraView3D.h"
#include "game/Scripts/Core/Main/System/LevelManager.h"
#include "game/Scripts/Core/Main/Utility/DragObj/CurrentDragInfo.h"
#include "game/Scripts/Core/Main/Utility/DragObj/DragObj.h"
#include "game/Scripts/Core/Main/Utility/Region/DropRegion.h"
#include "tests/Scripts/FrameworkKit.h"

using nlohmann::json;
using Scripts::Core::Main::System::CameraView3D;
using Scripts::Core::Main::System::LevelManager;
using Scripts::Core::Main::Utility::DragObj::CurrentDragInfo;
using Scripts::Core::Main::Utility::DragObj::DragObj;
using Scripts::Core::Main::Utility::Region::DropRegion;
using spy::Vec2;
using spy::Vec3;

namespace {

/// Records the drag events it is bound to as "event object", and the region's event.
class DragTrace : public spy::Component {
    SPY_TYPE(DragTrace, spy::Component)

    std::vector<std::string> calls;
    void Begin(DragObj* o) { Add("begin", o); }
    void Drag(DragObj* o) { Add("drag", o); }
    void ToRegion(DragObj* o) { Add("toRegion", o); }
    void End(DragObj* o) { Add("end", o); }
    void Drop(DragObj* o) { Add("drop", o); }
    void Region() { calls.push_back("region"); }
    // Counts exact matches over the raw list, so per-frame repeats add up here while Steps folds
    // them together. The text must include the object, as in "drag Box".
    std::size_t Count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }
    /// The calls with each run of repeats shown once, so per-frame events read as one step.
    std::vector<std::string> Steps() const
    {
        // Folds neighbouring repeats and nothing else: a, a, b, a becomes a, b, a. An event that
        // returns after another one therefore still shows as a separate step.
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (out.empty() || out.back() != c) out.push_back(c);
        return out;
    }

private:
    // A null object is written as "none", so an event raised without its object shows up as a
    // failed comparison instead of a crash.
    void Add(const char* event, DragObj* o) { calls.push_back(std::string(event) + " " + (o ? o->Name() : "none")); }
};

// The names registered here are the ones Listener writes into the scene's JSON, so a renamed
// operation has to change in both places.
SPY_DEFINE_TYPE(DragTrace)
{
    t.Operation<&DragTrace::Begin>("Begin");
    t.Operation<&DragTrace::Drag>("Drag");
    t.Operation<&DragTrace::ToRegion>("ToRegion");
    t.Operation<&DragTrace::End>("End");
    t.Operation<&DragTrace::Drop>("Drop");
    t.Operation<&DragTrace::Region>("Region");
}

// Builds a listener list with one entry. It refers to the object "Trace" by name, so a scene using
// it needs that object with a DragTrace on it, which DragScene adds.
json Listener(const char* operation)
{
    return json::array({{{"object", "Trace"}, {"component", "DragTrace"}, {"operation", operation}}});
}

// An orthographic camera of size 5 at (0, 0, -10) on 1280 x 720: 72 pixels per world unit, the
// origin at the screen's centre.
Vec2 Screen(float x, float y) { return Vec2(640.0f + 72.0f * x, 360.0f + 72.0f * y); }

// Box and Basket share y = -2, so a straight horizontal move of 6 units leads from one to the
// other. In pixels that is from (424, 216) to (856, 216).
const Vec3 kBox(-3, -2, 0);
const Vec2 kOnBox = Screen(-3, -2);
const Vec2 kOnBasket = Screen(3, -2);
const Vec2 kOnShelf = Screen(3, 2);
// World point (0, 3) lies outside both regions, which cover x from 2 to 4, and away from the box's
// starting place.
const Vec2 kOnNothing = Screen(0, 3);

/// A flat scene: the camera with its flat controller over a 20 x 12 picture, an orbit camera
/// controller (no pivot, so it only keeps its switch), the draggable "Box" (a unit 2D box, with
/// `drag` added to its DragObj), the regions "Basket" and "Shelf" (2 x 2, behind the box), and
/// the trace bound to every event. With `level`, the box is a Drag target of a framework level
/// whose other target is a cube "Cup" at the origin.
json DragScene(json drag = json::object(), bool level = false)
{
    json objects = json::array();
    json hidden = json::array();
    if (level) {
        // The target list names "Box" although that object is appended further down, so the name
        // here and the one given to the box below must agree.
        objects = spytest::framework::LevelScene({{"Cup", 0.0f}}, {{"TargetObjs", {"Box", "Cup"}}})["objects"];
        // DragScene appends its own orthographic "Main Camera" below, and the pixel positions
        // above hold for that camera alone.
        objects.erase(objects.begin()); // its perspective camera
        // HideWhenFound is off so that being found does not hide the box. That lets a test tell
        // the two apart: the box can be found while still dragged and visible, and disappear later
        // on the drop.
        hidden.push_back({{"type", "HiddenObj"},
                          {"hiddenObjFoundType", "Drag"},
                          {"HideWhenFound", false},
                          {"AudioWhenClick", "sounds/tap.wav"}});
    }
    json dragObj = {{"type", "DragObj"},
                    {"DropRegionName", "Basket"},
                    {"onBeginDrag", Listener("Begin")},
                    {"onDrag", Listener("Drag")},
                    {"onDragToRegion", Listener("ToRegion")},
                    {"onEndDrag", Listener("End")},
                    {"onDropRegion", Listener("Drop")}};
    // Merged after the defaults, so a test's keys win over them. A case can replace DropRegionName
    // with "basket", for example, and keep the listeners.
    dragObj.update(drag);
    json boxComponents = json::array({{{"type", "BoxCollider2D"}}, dragObj});
    for (const json& h : hidden) boxComponents.push_back(h);
    // Both regions sit at x = 3 and z = 0.5, further from the camera at z = -10 than the box at z
    // = 0. A box whose collider stays on therefore covers the region under it. Basket spans x 2 to
    // 4 and y -3 to -1.
    auto region = [](const char* name, float y) {
        return json{
            {"name", name},
            {"position", {3, y, 0.5}},
            {"components",
             json::array({{{"type", "BoxCollider2D"}, {"size", {2, 2}}},
                          {{"type", "DropRegion"}, {"RegionName", name}, {"DropRegionEvent", Listener("Region")}}})}};
    };
    // Without a level this is the first object in the list. The test without a camera relies on
    // that when it switches off entry 0.
    objects.push_back(
        {{"name", "Main Camera"},
         {"position", {0, 0, -10}},
         {"components", json::array({{{"type", "Camera"}, {"orthographic", true}, {"orthographicSize", 5}},
                                     {{"type", "CameraView2D"}, {"backgroundSprite", "Background"}}})}});
    objects.push_back({{"name", "Background"},
                       {"position", {0, 0, 1}},
                       {"components", json::array({{{"type", "SpriteRenderer"}, {"sprite", "sprites/Picture"}}})}});
    objects.push_back({{"name", "Orbit"}, {"components", json::array({{{"type", "CameraView3D"}}})}});
    objects.push_back({{"name", "Trace"}, {"components", json::array({{{"type", "DragTrace"}}})}});
    objects.push_back({{"name", "Box"}, {"position", {kBox.x, kBox.y, kBox.z}}, {"components", boxComponents}});
    objects.push_back(region("Basket", -2));
    objects.push_back(region("Shelf", 2));
    return {{"objects", objects}};
}

// Holds one world at a time. The pointer is empty until Start has run, so a test must call Start
// before it uses any other helper.
struct DragAndDrop : ::testing::Test {
    std::unique_ptr<spytest::SceneWorld> world;

    /// A fresh world for each call, so a table of cases can start over.
    void Start(json drag = json::object(), bool level = false)
    {
        // The old world is destroyed before the next one is built. The assignment below would by
        // itself construct the new world while the old one still existed, and the two would
        // overlap.
        world.reset();
        world = std::make_unique<spytest::SceneWorld>(1.0f / 60.0f);
        spytest::SceneWorld& scene = *world;
        if (level) {
            // The level's files are written before the scene starts, so they are in place when its
            // components look for them.
            spytest::framework::WriteSettings(scene);
            spytest::framework::WriteLevelFiles(scene);
        }
        // 2000 x 1200 pixels at 100 per unit make 20 x 12 units. The view is about 17.8 x 10
        // units, so the picture reaches past it on each side and leaves the camera room to pan.
        scene.File("sprites/Picture.json", {{"type", "Sprite"}, {"rect", {0, 0, 2000, 1200}}, {"pixelsPerUnit", 100}});
        scene.Start(DragScene(std::move(drag), level));
        scene.Frames(1);
    }
    spytest::SceneWorld& Scene() { return *world; }
    spy::SceneObject& Box() { return *Scene().Find("Box"); }
    DragTrace& Trace() { return *Scene().Get<DragTrace>("Trace"); }
    spy::Camera& Camera() { return *Scene().Get<spy::Camera>("Main Camera"); }
    bool Orbit() { return Scene().Get<CameraView3D>("Orbit")->isOrbit; }
    // One call is one frame: the input is pushed first, then the frame that reads it runs. The
    // three flags describe button 0, where pressed and released mark the frame of the change and
    // held the state during it.
    void Mouse(Vec2 at, bool held, bool pressed = false, bool released = false, float wheel = 0.0f)
    {
        spy::InputFrame f;
        f.mousePresent = true;
        f.mousePosition = at;
        f.held[0] = held;
        f.pressed[0] = pressed;
        f.released[0] = released;
        f.wheelNotches = wheel;
        Scene().Input().Push(f);
        Scene().Frames(1);
    }
    void Press(Vec2 at) { Mouse(at, true, true); }
    /// Moves the held pointer from `from` to `to` in `steps` frames.
    void Move(Vec2 from, Vec2 to, int steps = 4)
    {
        // Starts at 1 because the press has already spent a frame at `from`, and ends exactly on
        // `to`. From box to basket in 4 steps the pointer visits x = -1.5, 0, 1.5 and 3.
        for (int i = 1; i <= steps; ++i) Mouse(from + (to - from) * (static_cast<float>(i) / steps), true);
    }
    void Release(Vec2 at) { Mouse(at, false, false, true); }
    void Drag(Vec2 from, Vec2 to, int steps = 4)
    {
        // Takes steps + 2 frames in all: one for the press, one for each move and one for the
        // release, which happens at the point of the last move.
        Press(from);
        Move(from, to, steps);
        Release(to);
    }
    /// Whether the flat camera zooms: one wheel notch, undone at once.
    bool FlatCameraZooms()
    {
        const float before = Camera().orthographicSize;
        Mouse(kOnNothing, false, false, false, 1.0f);
        // Compared before the opposite notch is sent, since that one takes the size back.
        // Restoring it matters to later steps that count on 72 pixels per unit.
        const bool zoomed = Camera().orthographicSize != before;
        Mouse(kOnNothing, false, false, false, -1.0f);
        return zoomed;
    }
};

// Compares each axis separately, so a failure names the axis that is off. A tolerance of 0 asks
// for exact equality.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

// The four moves put the pointer at x = -1.5, 0, 1.5 and 3, and the basket begins at x = 2, so the
// last move alone is over it. That frame raises the drag event before the region event. The
// release adds end, drop and then the region's own event, with no further drag.
TEST_F(DragAndDrop, ADropOnItsRegionFindsTheDragTargetHidesItAndRaisesTheEventsInOrder)
{
    Start(json::object(), true);
    auto& manager = *Scene().Get<LevelManager>("Manager");
    // Both targets must be present at the start, or the count of 1 after the drop would prove
    // nothing.
    ASSERT_EQ(manager.Targets().Count(), 2u);
    Drag(kOnBox, kOnBasket);

    EXPECT_FALSE(Box().IsActiveSelf()) << "hidden on the drop";
    EXPECT_EQ(manager.Targets().Count(), 1u) << "the box was found by its drop";
    EXPECT_FALSE(Scene().Find("Canvas/GameEnd")->IsActiveSelf()) << "the cup is still to be found";
    EXPECT_EQ(Trace().Steps(),
              (std::vector<std::string>{"begin Box", "drag Box", "toRegion Box", "end Box", "drop Box", "region"}));
    EXPECT_EQ(Trace().Count("drag Box"), 4u) << "one per move";
    EXPECT_EQ(Trace().Count("toRegion Box"), 1u) << "the last move reached the region";
    // Each comparison gives a bool that is added as 0 or 1, so the sums count the sounds played by
    // the two sources.
    int found = 0, taps = 0;
    for (const spy::PlayedSound& s : spy::AudioSystem::Current().Played()) {
        found += s.source == "Manager/Found";
        taps += s.source == "Manager/Item";
    }
    EXPECT_EQ(found, 1) << "the level's found sound";
    EXPECT_EQ(taps, 1) << "the press played the target's tap sound without finding it";

    // The cup is an ordinary target found by a tap, unlike the box, whose press above played a
    // sound and left it unfound.
    spytest::framework::Tap(Scene(), "Cup");
    EXPECT_TRUE(Scene().Find("Canvas/GameEnd")->IsActiveSelf()) << "the last target found ends the level";
}

// The cases differ in where the box is let go and whether it should go back. An ordinary failed
// drop leaves it at the release point, for instance (3, 2, 0) on the shelf, while
// IsReturnToOriginalPosition puts it back at (-3, -2, 0). The name comparison is case-sensitive,
// so "basket" does not match "Basket".
TEST_F(DragAndDrop, DropsThatFindNoRegionOfTheirNameDoNothingAndReturnTheObjectWhenAsked)
{
    struct Case {
        const char* what;
        json drag;
        Vec2 to;
        Vec3 resting;
    } cases[] = {
        {"outside every region, returned", {{"IsReturnToOriginalPosition", true}}, kOnNothing, kBox},
        {"outside every region, left where it was released", json::object(), kOnNothing, Vec3(0, 3, 0)},
        {"a region of another name", json::object(), kOnShelf, Vec3(3, 2, 0)},
        {"a name that differs in case",
         {{"DropRegionName", "basket"}, {"IsReturnToOriginalPosition", true}},
         kOnBasket,
         kBox},
        {"its own collider left on hides the region", {{"EnableCollisionWhenDrag", true}}, kOnBasket, Vec3(3, -2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The level is loaded so that the target count can show nothing was found. The longest
        // path, 6 units across in 12 steps, moves the box half a unit a frame, which matters when
        // its collider stays on.
        Start(c.drag, true);
        // Small steps, so the box stays under the pointer all the way.
        Drag(kOnBox, c.to, 12);
        EXPECT_TRUE(Box().IsActiveSelf());
        ExpectNear(Box().Position(), c.resting);
        EXPECT_EQ(Trace().Count("drop Box"), 0u);
        EXPECT_EQ(Trace().Count("region"), 0u);
        EXPECT_EQ(Trace().Count("end Box"), 1u);
        EXPECT_EQ(Scene().Get<LevelManager>("Manager")->Targets().Count(), 2u) << "nothing found";
        EXPECT_TRUE(Box().GetComponent<spy::BoxCollider2D>()->IsEnabled());
    }

    SCOPED_TRACE("released after the pointer left the region");
    // Here the pointer does enter the right region but leaves it before the release. The drop has
    // to go by the region under the pointer at the release, not by one visited earlier.
    Start({{"IsReturnToOriginalPosition", true}});
    Press(kOnBox);
    Move(kOnBox, kOnBasket);
    EXPECT_EQ(CurrentDragInfo::CurrentDropRegion.Get(), Scene().Get<DropRegion>("Basket"));
    // Two steps lead through (1.5, 0.5) to (0, 3), both outside the basket.
    Move(kOnBasket, kOnNothing, 2);
    EXPECT_EQ(CurrentDragInfo::CurrentDropRegion.Get(), nullptr) << "the exit hook cleared it";
    Release(kOnNothing);
    EXPECT_EQ(Trace().Count("drop Box"), 0u);
    ExpectNear(Box().Position(), kBox);
}

// The grab point is (-2.75, -1.75), so after a move by (4, 3) the pointer is at (1.25, 1.25) and
// the free box at (1, 1). A box that jumped its centre to the pointer would end 0.25 off on both
// axes. A frozen axis keeps its starting value.
TEST_F(DragAndDrop, TheObjectFollowsThePointerAtItsGrabOffsetAndFrozenAxesStay)
{
    struct Case {
        const char* what;
        json drag;
        Vec3 resting;
    } cases[] = {
        // Grabbed 0.25 right of and 0.25 above its centre, moved by (4, 3).
        {"free", json::object(), kBox + Vec3(4, 3, 0)},
        {"freezeX", {{"freezeX", true}}, kBox + Vec3(0, 3, 0)},
        {"freezeY", {{"freezeY", true}}, kBox + Vec3(4, 0, 0)},
        {"freezeX and freezeY", {{"freezeX", true}, {"freezeY", true}}, kBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.drag);
        const Vec2 grab = Screen(-2.75f, -1.75f);
        Press(grab);
        // 4 and 3 world units are 288 and 216 pixels at 72 pixels per unit.
        Move(grab, grab + Vec2(4 * 72, 3 * 72), 3);
        EXPECT_FALSE(Box().GetComponent<spy::BoxCollider2D>()->IsEnabled()) << "off while dragged";
        ExpectNear(Box().Position(), c.resting);
        Release(grab + Vec2(4 * 72, 3 * 72));
        // Checked again after the release, because ending the drag must not move a box that was
        // not asked to return.
        ExpectNear(Box().Position(), c.resting);
        EXPECT_TRUE(Box().GetComponent<spy::BoxCollider2D>()->IsEnabled()) << "on again after the release";
    }

    SCOPED_TRACE("a press and release without moving");
    Start();
    Press(kOnBox);
    Mouse(kOnBox, true);
    Mouse(kOnBox, true);
    Release(kOnBox);
    ExpectNear(Box().Position(), kBox);
    // Compares the raw calls, not Steps, to show that a drag event comes for both held frames even
    // though the pointer stands still. The press frame itself raises begin and no drag.
    EXPECT_EQ(Trace().calls, (std::vector<std::string>{"begin Box", "drag Box", "drag Box", "end Box"}));
}

TEST_F(DragAndDrop, PanAndZoomAreHeldStillDuringADragAndTheOrbitSwitchIsOff)
{
    Start();
    // Position and size are read before the press, so a change in the very first frame of the drag
    // would be noticed too.
    const Vec3 camera = Camera().Owner().Position();
    const float size = Camera().orthographicSize;
    Press(kOnBox);
    EXPECT_FALSE(Orbit());
    // The pointer moves far enough to pan, and the wheel turns, while the box is held.
    for (int i = 1; i <= 4; ++i) Mouse(kOnBox + Vec2(60.0f * i, 40.0f * i), true, false, false, -2.0f);
    // Zero tolerance: the camera must not have moved at all, although the pointer has travelled
    // (240, 160) pixels and the wheel has turned in all four frames.
    ExpectNear(Camera().Owner().Position(), camera, 0.0f);
    EXPECT_EQ(Camera().orthographicSize, size);
    EXPECT_FALSE(Orbit());
    Release(kOnBox + Vec2(240, 160));
    ExpectNear(Camera().Owner().Position(), camera, 0.0f);
    EXPECT_TRUE(Orbit());
    EXPECT_TRUE(FlatCameraZooms()) << "on again after the release";

    // A drag on the picture itself still pans.
    Drag(kOnNothing, kOnNothing + Vec2(-72, 0), 2);
    // The picture follows the pointer, so 72 pixels to the left move the camera one unit to the
    // right. This needs the size to be 5 again after the zoom check above.
    EXPECT_NEAR(Camera().Owner().Position().x, 1.0f, 1e-4f);
}

// Each case interrupts a running drag over the basket, then sends one more held frame and a
// release there. Without proper cleanup that release could still count as a drop, or the cameras
// and the box's collider could stay switched off.
TEST_F(DragAndDrop, HoweverADragEndsTheCamerasAreOnAgainAndNothingIsDropped)
{
    struct Case {
        const char* what;
        void (*end)(spytest::SceneWorld&);
        bool boxActive;
    } cases[] = {
        {"the object deactivated", [](spytest::SceneWorld& s) { s.Find("Box")->SetActive(false); }, false},
        {"the component disabled", [](spytest::SceneWorld& s) { s.Get<DragObj>("Box")->SetEnabled(false); }, true},
        {"the object destroyed", [](spytest::SceneWorld& s) { spy::Destroy(s.Find("Box")); }, false},
        {"the main camera destroyed, then a release",
         [](spytest::SceneWorld& s) { spy::Destroy(s.Find("Main Camera")->GetComponent<spy::Camera>()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        Press(kOnBox);
        // Two steps, to x = 0 and then x = 3, so the interruption comes while the pointer is over
        // the region whose name matches.
        Move(kOnBox, kOnBasket, 2);
        // Proves that the drag is really running. Otherwise the check that the orbit switch is on
        // again would pass without testing anything.
        ASSERT_FALSE(Orbit());
        c.end(Scene());
        Scene().Frames(1);
        Mouse(kOnBasket, true);
        Release(kOnBasket);
        EXPECT_TRUE(Orbit());
        EXPECT_EQ(Trace().Count("drop Box"), 0u);
        EXPECT_EQ(Trace().Count("region"), 0u);
        // A case may have destroyed the box, so its state is checked where it still exists. The
        // camera check below is guarded for the same reason.
        if (spy::SceneObject* box = Scene().Find("Box")) {
            EXPECT_EQ(box->IsActiveSelf(), c.boxActive);
            EXPECT_TRUE(box->GetComponent<spy::BoxCollider2D>()->IsEnabled()) << "the collider is on again";
        }
        if (Scene().Get<spy::Camera>("Main Camera")) {
            EXPECT_TRUE(FlatCameraZooms());
        }
    }

    SCOPED_TRACE("a deactivated object that comes back while the pointer is still held is not dragged");
    Start();
    Press(kOnBox);
    Move(kOnBox, Screen(0, -2), 2);
    // The box is left at (0, -2) in the middle of the drag. It comes back with the button still
    // held, so the moves that follow would carry it to (3, 2) if the old drag were taken up again.
    Box().SetActive(false);
    Mouse(Screen(0, -2), true);
    Box().SetActive(true);
    Move(Screen(0, -2), kOnShelf, 2);
    Release(kOnShelf);
    ExpectNear(Box().Position(), Vec3(0, -2, 0));
    EXPECT_EQ(Trace().Count("end Box"), 0u) << "the drag ended without a release";
}

// The pointer does not move between the change and the release, so the region has to be let go
// because of its own state and not because the pointer left it.
TEST_F(DragAndDrop, ARegionSwitchedOffOrDestroyedUnderThePointerTakesNoDrop)
{
    struct Case {
        const char* what;
        void (*change)(spytest::SceneWorld&);
    } cases[] = {
        {"deactivated", [](spytest::SceneWorld& s) { s.Find("Basket")->SetActive(false); }},
        {"its component disabled", [](spytest::SceneWorld& s) { s.Get<DropRegion>("Basket")->SetEnabled(false); }},
        {"destroyed", [](spytest::SceneWorld& s) { spy::Destroy(s.Find("Basket")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start({{"IsReturnToOriginalPosition", true}});
        Press(kOnBox);
        Move(kOnBox, kOnBasket, 2);
        // Confirms the region was current before the change, which gives the null check below its
        // meaning.
        ASSERT_EQ(CurrentDragInfo::CurrentDropRegion.Get(), Scene().Get<DropRegion>("Basket"));
        c.change(Scene());
        // One held frame at the same point, in which the switched off or destroyed region must not
        // be picked up again.
        Mouse(kOnBasket, true);
        EXPECT_EQ(CurrentDragInfo::CurrentDropRegion.Get(), nullptr);
        Release(kOnBasket);
        EXPECT_EQ(Trace().Count("drop Box"), 0u);
        // With no region to take it, the box stays visible and goes back to its start, as in any
        // other failed drop.
        EXPECT_TRUE(Box().IsActiveSelf());
        ExpectNear(Box().Position(), kBox);
    }
}

TEST_F(DragAndDrop, DraggedOverItsRegionTheTargetIsFoundBeforeTheRelease)
{
    Start({{"DragToRegionToFound", true}, {"IsThisRegionAsTarget", false}}, true);
    auto& manager = *Scene().Get<LevelManager>("Manager");
    Press(kOnBox);
    // Stops at x = -1, short of the basket's edge at x = 2. The next three moves reach about x =
    // 0.33, 1.67 and 3, so again just the last one is over the region.
    Move(kOnBox, Screen(-1, -2), 2);
    EXPECT_EQ(manager.Targets().Count(), 2u) << "not yet over the region";
    Move(Screen(-1, -2), kOnBasket, 3);
    EXPECT_EQ(manager.Targets().Count(), 1u) << "found while still dragged";
    EXPECT_TRUE(Box().IsActiveSelf());
    Mouse(kOnBasket, true);
    Mouse(kOnBasket, true);
    // The event repeats for as long as the pointer rests on the region, so the target is reported
    // found several times. The unchanged count and the single found sound below show that the
    // repeats have no effect.
    EXPECT_EQ(Trace().Count("toRegion Box"), 3u) << "every frame over the region: the last move and two more";
    Release(kOnBasket);
    EXPECT_EQ(manager.Targets().Count(), 1u) << "later reports are ignored";
    // Finding the target left the box visible; it is the drop at the release that hides it.
    EXPECT_FALSE(Box().IsActiveSelf());
    EXPECT_EQ(Trace().Count("drop Box"), 1u);
    int found = 0;
    for (const spy::PlayedSound& s : spy::AudioSystem::Current().Played()) found += s.source == "Manager/Found";
    EXPECT_EQ(found, 1);
}

TEST(DragAndDropWithoutCamera, AnObjectStartedWithoutAMainCameraLogsOnceAndCannotBeDragged)
{
    // Created before the scene so that lines logged while it starts are captured.
    spy::LogCapture log;
    spytest::SceneWorld scene(1.0f / 60.0f);
    scene.File("sprites/Picture.json", {{"type", "Sprite"}, {"rect", {0, 0, 2000, 1200}}, {"pixelsPerUnit", 100}});
    json content = DragScene();
    // Entry 0 is the main camera as long as DragScene is called without a level. It must be
    // switched off before the scene starts, since the test is about what the box finds at that
    // time.
    content["objects"][0]["active"] = false;
    scene.Start(content);
    scene.Frames(1);
    EXPECT_EQ(log.Count(spy::LogLevel::Error, "Pellmark: Main Camera Does Not Exists"), 1u);
    // The camera that comes later lets the pointer reach the box, which still does not move.
    scene.Find("Main Camera")->SetActive(true);
    scene.Frames(1);
    // Does the work of the fixture's Mouse, which cannot be used here because this test owns its
    // world.
    auto mouse = [&](Vec2 at, bool held, bool pressed, bool released) {
        spy::InputFrame f;
        f.mousePresent = true;
        f.mousePosition = at;
        f.held[0] = held;
        f.pressed[0] = pressed;
        f.released[0] = released;
        scene.Input().Push(f);
        scene.Frames(1);
    };
    mouse(kOnBox, true, true, false);
    mouse(kOnBasket, true, false, false);
    // Read while the button is still held: a drag would have switched the orbit off by now.
    EXPECT_TRUE(scene.Get<CameraView3D>("Orbit")->isOrbit);
    mouse(kOnBasket, false, false, true);
    ExpectNear(scene.Find("Box")->Position(), kBox);
    EXPECT_TRUE(scene.Get<DragTrace>("Trace")->calls.empty());
    // The count is still 1, so the failed attempt to drag did not log the error a second time.
    EXPECT_EQ(log.Count(spy::LogLevel::Error, "Pellmark: Main Camera Does Not Exists"), 1u);
}
