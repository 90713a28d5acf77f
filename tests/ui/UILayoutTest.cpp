/*
 * Checks how UI rectangles turn anchors, pivot, offset and size into positions, and how canvases
 * map those to the screen under scale factors, scaler settings and cameras. The fixtures supply a
 * world and an 800 × 600 screen; a test builds a canvas, hangs rectangles under it and compares
 * positions with numbers worked out by hand. Many checks depend on whether a frame is stepped
 * first: setters, enabling and transform writes must act at once, while direct field writes and
 * screen size changes wait for the next layout pass. Moving a Step() call can therefore change
 * what a test proves.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/spatial/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "tests/ui/UITestKit.h"

using namespace spy;

namespace {

void ExpectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

using UIRectLayout = spytest::UIWorld;

// The position is the point that the pivot picks between the two anchors, plus the anchored
// offset; the size is the anchored span plus sizeDelta. In the last row the anchors span 200 to
// 600 across and 0 to 600 up, so the size is 400 × (600 - 100) and pivot (0, 0) puts the element
// at (200, 0).
TEST_F(UIRectLayout, PlacesElementsInsideTheCanvasByAnchorsPivotAndSize)
{
    struct Row {
        const char* name;
        Vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
        Vec2 size, screenPosition;
    };
    // The canvas is 800 × 600 with its pivot at the centre.
    const Row rows[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0.5f, 0.5f}, {100, 100}, {400, 300}},
        {"bottom-left corner", {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0}, {100, 50}, {10, 20}},
        {"top-right corner", {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1, 1}, {100, 50}, {790, 580}},
        {"stretched with margins", {0, 0}, {1, 1}, {0, 0}, {-20, -40}, {0.5f, 0.5f}, {780, 560}, {400, 300}},
        {"top strip", {0, 1}, {1, 1}, {0, -5}, {0, 50}, {0.5f, 1}, {800, 50}, {400, 595}},
        {"off-centre pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {30, 40}, {100, 100}, {0, 1}, {100, 100}, {430, 340}},
        {"stretched, pivot at a corner", {0.25f, 0}, {0.75f, 1}, {0, 0}, {0, -100}, {0, 0}, {400, 500}, {200, 0}},
    };
    Canvas& canvas = MakeCanvas();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UIRect& rect =
            MakeRect(r.name, canvas.Owner(), r.anchoredPosition, r.sizeDelta, r.anchorMin, r.anchorMax, r.pivot);
        ExpectNear(rect.Size(), r.size);
        ExpectNear(rect.Owner().Position(), Vec3(r.screenPosition, 0.0f));
        UIRect::Rect local = rect.LocalRect();
        // The local rectangle has the pivot as its origin. For pivot (0, 1) and size 100 × 100 it
        // runs from (0, -100) to (100, 0).
        ExpectNear(local.min, -r.pivot * r.size);
        ExpectNear(local.max, (Vec2(1.0f) - r.pivot) * r.size);
    }
}

TEST_F(UIRectLayout, ChildOfChildFollowsItsParentsRectangleAtOnce)
{
    Canvas& canvas = MakeCanvas();
    // A panel inset 50 px from every edge, and a badge in its top-left corner.
    UIRect& panel = MakeRect("Panel", canvas.Owner(), {0, 0}, {-100, -100}, {0, 0}, {1, 1});
    // The panel spans (50, 50) to (750, 550), so its top-left corner plus (10, -10) gives (60,
    // 540).
    UIRect& badge = MakeRect("Badge", panel.Owner(), {10, -10}, {40, 40}, {0, 1}, {0, 1}, {0, 1});
    // Stretched over the 40 × 40 badge with a centred pivot, the icon sits 20 right of and 20
    // below the badge's corner.
    UIRect& icon = MakeRect("Icon", badge.Owner(), {0, 0}, {0, 0}, {0, 0}, {1, 1});
    ExpectNear(panel.Size(), {700, 500});
    ExpectNear(badge.Owner().Position(), {60, 540, 0});
    ExpectNear(icon.Owner().Position(), {80, 520, 0});

    // Growing the panel through a setter moves what is anchored to its edges, within the frame.
    panel.SetSizeDelta({-100, 0});
    // The panel is now 600 high and its top edge rises from 550 to 600, taking badge and icon up
    // by 50 without a stepped frame.
    ExpectNear(badge.Owner().Position(), {60, 590, 0});
    ExpectNear(icon.Owner().Position(), {80, 570, 0});
    // With its pivot at its lower-left corner the stretched panel now spans (0, 0)..(700, 600).
    panel.SetPivot({0, 0});
    ExpectNear(badge.Owner().Position(), {10, 590, 0});

    // A direct field write takes effect in the next frame's layout pass.
    badge.anchoredPosition = {20, -20};
    world.Step();
    ExpectNear(badge.Owner().Position(), {20, 580, 0});
    ExpectNear(icon.Owner().Position(), {40, 560, 0});
}

// Switching elements off and on in a mixed order must not drop another element from the layout
// pass or leave one in it that should be waiting.
TEST_F(UIRectLayout, ElementsEnabledAndDisabledInAnyOrderAllKeepFollowingTheirFields)
{
    spy::Canvas& canvas = MakeCanvas();
    std::vector<spy::UIRect*> rects;
    for (int i = 0; i < 6; ++i)
        rects.push_back(&MakeRect("R" + std::to_string(i), canvas.Owner(), spy::Vec2(0.0f), spy::Vec2(10.0f)));
    // Takes out two from the middle and the first, in no sorted order, before one of them comes
    // back.
    for (int i : {1, 4, 0}) rects[static_cast<std::size_t>(i)]->Owner().SetActive(false);
    rects[4]->Owner().SetActive(true);
    // The fields are written directly on disabled elements as well, so these have a pending
    // position to pick up later.
    for (int i = 0; i < 6; ++i) rects[static_cast<std::size_t>(i)]->anchoredPosition = spy::Vec2(10.0f * i, 0.0f);
    world.Step();
    // Element 0 is not checked: it stays disabled, and its target of 0 equals its old position, so
    // it would prove nothing.
    for (int i : {2, 3, 4, 5})
        EXPECT_FLOAT_EQ(rects[static_cast<std::size_t>(i)]->Owner().LocalPosition().x, 10.0f * i) << i;
    EXPECT_FLOAT_EQ(rects[1]->Owner().LocalPosition().x, 0.0f) << "a disabled element waits";
    // No frame is stepped after this, so the new position must come from enabling itself.
    rects[1]->Owner().SetActive(true);
    EXPECT_FLOAT_EQ(rects[1]->Owner().LocalPosition().x, 10.0f) << "and follows its fields when enabled";
}

// The canvas sets its own rectangle from the screen, so a size written from outside must leave a
// warning and no change.
TEST_F(UIRectLayout, SettersOnTheCanvasRectangleAreRefused)
{
    Canvas& canvas = MakeCanvas();
    UIRect& rect = *canvas.GetComponent<UIRect>();
    LogCapture log;
    rect.SetSizeDelta({10, 10});
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "follows its canvas"), 1u);
    ExpectNear(rect.Size(), {800, 600});
}

TEST_F(UIRectLayout, PreservedAspectImageFitsInsideItsRectangle)
{
    Sprite sprite;
    // Four bytes for each of the 4 × 2 pixels. What matters is the 2:1 shape, not the colour.
    Texture texture(4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 255));
    sprite.texture = &texture;
    Canvas& canvas = MakeCanvas();
    UIImage& image = MakeImage("Image", canvas.Owner(), {0, 0}, {100, 100});
    image.sprite = &sprite;
    ExpectNear(image.DrawRect().min, {-50, -50});
    image.preserveAspect = true;
    // A 2:1 picture in a 100 × 100 box keeps the full width and gets half the height, centred: 25
    // above and 25 below the middle.
    ExpectNear(image.DrawRect().min, {-50, -25});
    ExpectNear(image.DrawRect().max, {50, 25});
}

using OverlayCanvas = spytest::UIWorld;

// At scale factor 2 the 800 × 600 screen is 400 × 300 canvas units, yet world positions stay in
// pixels. The middle image is offset by (50, 25) units, which is (100, 50) pixels from the screen
// centre (400, 300), hence (500, 350).
TEST_F(OverlayCanvas, WorldPositionIsScreenPositionAtAnyScaleFactor)
{
    Canvas& canvas = MakeCanvas();
    canvas.SetScaleFactor(2.0f);
    UIRect& corner = MakeRect("Corner", canvas.Owner(), {0, 0}, {20, 20}, {1, 1}, {1, 1}, {1, 1});
    UIImage& middle = MakeImage("Middle", canvas.Owner(), {50, 25}, {100, 100});

    ExpectNear(canvas.CanvasSize(), {400, 300});
    ExpectNear(canvas.Owner().Position(), {400, 300, 0});
    ExpectNear(corner.Owner().Position(), {800, 600, 0});
    ExpectNear(middle.Owner().Position(), {500, 350, 0});
    // 100 canvas units are 200 pixels on screen.
    const UIRect& rect = *middle.GetComponent<UIRect>();
    // The image covers 400 to 600 across in pixels, so 590 is inside and 610 outside. Unscaled it
    // would end at 550 and the first check would fail.
    EXPECT_TRUE(rect.ContainsScreenPoint({590, 350}, nullptr));
    EXPECT_FALSE(rect.ContainsScreenPoint({610, 350}, nullptr));

    // A new screen size reaches the canvas and its elements in the next frame.
    screen.SetSize(1000, 500);
    world.Step();
    // The offset stays 50 × 2 pixels while the centre moves to (500, 250), which puts the middle
    // image at (600, 300).
    ExpectNear(canvas.CanvasSize(), {500, 250});
    ExpectNear(corner.Owner().Position(), {1000, 500, 0});
    ExpectNear(middle.Owner().Position(), {600, 300, 0});
}

// The canvas size is the screen size divided by this factor, so zero has to be turned down with an
// error and the old factor kept.
TEST_F(OverlayCanvas, RefusesAScaleFactorOfZero)
{
    Canvas& canvas = MakeCanvas();
    LogCapture log;
    canvas.SetScaleFactor(0.0f);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "cannot take scale factor"), 1u);
    EXPECT_EQ(canvas.ScaleFactor(), 1.0f);
}

using CanvasScaling = spytest::UIWorld;

TEST_F(CanvasScaling, SetsTheCanvasScaleFactorFromTheScreen)
{
    struct Row {
        const char* name;
        UIScaleMode mode;
        float constant;
        float match;
        int width, height;
        float expected;
        // The default lets rows that don't test the match mode leave it out.
        ScreenMatchMode matchMode = ScreenMatchMode::MatchWidthOrHeight;
    };
    // Expand takes the smaller ratio and Shrink the larger. Their rows carry a match value that
    // would give the opposite result, 2 instead of 0.5 or 0.5 instead of 2, so they also show that
    // the match value is ignored there.
    const Row rows[] = {
        {"constant", UIScaleMode::ConstantPixelSize, 1.5f, 0.0f, 800, 600, 1.5f},
        {"twice the reference", UIScaleMode::ScaleWithScreenSize, 1.0f, 0.0f, 1600, 1200, 2.0f},
        {"wide, match width", UIScaleMode::ScaleWithScreenSize, 1.0f, 0.0f, 1600, 600, 2.0f},
        {"wide, match height", UIScaleMode::ScaleWithScreenSize, 1.0f, 1.0f, 1600, 600, 1.0f},
        {"wide, halfway in log space", UIScaleMode::ScaleWithScreenSize, 1.0f, 0.5f, 1600, 600, std::sqrt(2.0f)},
        {"wide and short, halfway", UIScaleMode::ScaleWithScreenSize, 1.0f, 0.5f, 1600, 300, 1.0f},
        {"match beyond 1 clamps", UIScaleMode::ScaleWithScreenSize, 1.0f, 3.0f, 1600, 300, 0.5f},
        {"expand, wide: the height fits", UIScaleMode::ScaleWithScreenSize, 1.0f, 0.0f, 1600, 300, 0.5f,
         ScreenMatchMode::Expand},
        {"expand, tall: the width fits", UIScaleMode::ScaleWithScreenSize, 1.0f, 1.0f, 400, 1200, 0.5f,
         ScreenMatchMode::Expand},
        {"shrink, wide: the width fills", UIScaleMode::ScaleWithScreenSize, 1.0f, 1.0f, 1600, 300, 2.0f,
         ScreenMatchMode::Shrink},
    };
    Canvas& canvas = MakeCanvas();
    auto& scaler = *canvas.Owner().AddComponent<CanvasScaler>();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        scaler.uiScaleMode = r.mode;
        scaler.scaleFactor = r.constant;
        scaler.matchWidthOrHeight = r.match;
        scaler.screenMatchMode = r.matchMode;
        screen.SetSize(r.width, r.height);
        world.Step();
        EXPECT_NEAR(canvas.ScaleFactor(), r.expected, 1e-4f);
        // Size times factor must give the screen back: 1600 × 600 at √2 is about 1131.4 × 424.3
        // units. The tolerance is wider because these numbers are larger.
        ExpectNear(canvas.CanvasSize(), Vec2(r.width, r.height) / r.expected, 1e-2f);
    }
    // The last row left the factor at 2, so a value of 1 shows that disabling resets it.
    scaler.SetEnabled(false);
    EXPECT_EQ(canvas.ScaleFactor(), 1.0f);
}

TEST_F(CanvasScaling, AppliesOnEnableAndWarnsOnceAboutUnusableSettings)
{
    Canvas& canvas = MakeCanvas();
    SceneObject& object = canvas.Owner();
    // Inactive while the scaler is added and set up, so that activation is what first applies the
    // 3. No frame is stepped before the check.
    object.SetActive(false);
    auto& scaler = *object.AddComponent<CanvasScaler>();
    scaler.scaleFactor = 3.0f;
    object.SetActive(true);
    EXPECT_EQ(canvas.ScaleFactor(), 3.0f);

    LogCapture log;
    scaler.uiScaleMode = UIScaleMode::ScaleWithScreenSize;
    // A reference width of 0 gives no finite ratio, so the factor falls back to 1 instead of
    // keeping the earlier 3.
    scaler.referenceResolution = {0, 600};
    world.Step();
    // The second frame meets the same bad setting; the count of one below shows that the warning
    // is not repeated each frame.
    world.Step();
    EXPECT_EQ(canvas.ScaleFactor(), 1.0f);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "no usable scale"), 1u);
}

struct CameraCanvas : spytest::UIWorld {
    Camera* camera = nullptr;
    Canvas* canvas = nullptr;

    // Builds a camera and a canvas bound to it. Calling it again overwrites both pointers, so the
    // loops below destroy the earlier pair first.
    void Make(bool orthographic)
    {
        SceneObject* eye = SceneObject::Create("Eye");
        // Off the origin and turned, so that a canvas that ignored the camera's position or
        // rotation could not pass by chance.
        eye->SetPosition({1, 2, 3});
        eye->SetLocalEulerAngles({0, 30, 0});
        camera = eye->AddComponent<Camera>();
        camera->orthographic = orthographic;
        canvas = &MakeCanvas();
        canvas->renderMode = CanvasRenderMode::Camera;
        canvas->worldCamera = camera;
        canvas->planeDistance = 50;
        canvas->SetScaleFactor(2.0f);
        // The mode, camera and distance are plain field writes, so the layout is run here to let
        // tests check positions without stepping a frame.
        canvas->UpdateLayout();
    }
};

// A canvas bound to a camera must land on the same pixels as an overlay would, in both
// projections. The inner element is at (400 - 100 × 2, 300 + 50 × 2) = (200, 400) on screen.
TEST_F(CameraCanvas, StandsInFrontOfItsCameraFillingTheView)
{
    for (bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        Make(orthographic);
        SceneObject& eye = camera->Owner();
        ExpectNear(canvas->Owner().Position(), eye.Position() + eye.Forward() * 50.0f);
        ExpectNear(canvas->Owner().Forward(), eye.Forward());
        UIRect& corner = MakeRect("Corner", canvas->Owner(), {0, 0}, {10, 10}, {1, 1}, {1, 1});
        UIRect& inner = MakeRect("Inner", canvas->Owner(), {-100, 50}, {10, 10});
        // Anchored to the canvas's top-right corner, it projects to the screen's corner only if
        // the canvas fills the view exactly.
        ExpectNear(Vec2(camera->WorldToScreenPoint(corner.Owner().Position())), {800, 600}, 1e-2f);
        ExpectNear(UIWorldToScreenPoint(canvas->EventCamera(), inner.Owner().Position()), {200, 400}, 1e-2f);

        // The canvas follows its camera at once, not only at the next frame.
        eye.SetPosition({-4, 0, 0});
        ExpectNear(canvas->Owner().Position(), eye.Position() + eye.Forward() * 50.0f);
        // Both objects are destroyed before the next projection builds its own pair.
        Destroy(&canvas->Owner());
        Destroy(&eye);
        world.Step();
    }
}

// Camera mode with no camera set must not leave the canvas unplaced: it is centred on the screen
// in pixels, with no event camera.
TEST_F(CameraCanvas, WithoutACameraBehavesAsOverlay)
{
    Canvas& overlay = MakeCanvas();
    overlay.renderMode = CanvasRenderMode::Camera;
    world.Step();
    EXPECT_EQ(overlay.EventCamera(), nullptr);
    ExpectNear(overlay.Owner().Position(), {400, 300, 0});
}

using ScreenToLocal = CameraCanvas;

// Converting a screen point to element space has to undo both the scale factor and the rotation. A
// quarter turn points the element's y axis to the left, so a step to the right is negative y.
TEST_F(ScreenToLocal, OverlayInvertsTheElementTransform)
{
    Canvas& overlay = MakeCanvas();
    overlay.SetScaleFactor(2.0f);
    UIRect& rect = MakeRect("Turned", overlay.Owner(), {0, 0}, {100, 100});
    rect.Owner().SetLocalEulerAngles({0, 0, 90});
    // Starts away from the expected result, so an output left unwritten would show.
    Vec2 local{-1.0f};
    ASSERT_TRUE(ScreenPointToLocalPointInRectangle(rect, {420, 300}, nullptr, local));
    // 20 px right on screen is 10 canvas units, along the element's turned -y.
    ExpectNear(local, {0, -10});
}

// The element sits 50 units right of the centre, so the point at (100, 70) canvas units is (50,
// 70) in its own space, within the half size of 75. The second point, (300, 450), is 100 units to
// its left and falls outside.
TEST_F(ScreenToLocal, CameraCastsThroughTheRectanglePlane)
{
    for (bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        Make(orthographic);
        UIRect& rect = MakeRect("Panel", canvas->Owner(), {50, 0}, {150, 150});
        Vec2 local{0.0f};
        // 200 px right and 140 up of the centre is (100, 70) canvas units at scale factor 2.
        ASSERT_TRUE(ScreenPointToLocalPointInRectangle(rect, {600, 440}, camera, local));
        ExpectNear(local, {50, 70}, 1e-2f);
        EXPECT_TRUE(rect.ContainsScreenPoint({600, 440}, camera));
        EXPECT_FALSE(rect.ContainsScreenPoint({300, 450}, camera));

        // Turned edge-on to the view, the rectangle's plane holds the ray through the centre.
        UIRect& edge = MakeRect("Edge", canvas->Owner(), {0, 0}, {100, 100});
        edge.Owner().SetLocalEulerAngles({90, 0, 0});
        // A marker value: when the ray never crosses the plane, the call must return false and
        // leave the output as it was.
        local = Vec2(-7.0f);
        EXPECT_FALSE(ScreenPointToLocalPointInRectangle(edge, {400, 300}, camera, local));
        ExpectNear(local, Vec2(-7.0f));
        Destroy(&canvas->Owner());
        Destroy(&camera->Owner());
        world.Step();
    }
}

} // namespace

namespace {

using UIWrittenPosition = spytest::UIWorld;

// Moving an element through its transform must be turned back into its anchored offset, or the
// next layout pass would put it where it was. Here 40 + 108 gives 148, with the x offset still 0.
TEST_F(UIWrittenPosition, AWorldPositionSetThroughTheTransformSurvivesTheNextLayoutPass)
{
    // A bottom-anchored bar moved up by a world position, as a banner shift does, then back.
    Canvas& canvas = MakeCanvas();
    UIRect& bar = MakeRect("Bar", canvas.Owner(), {0, 40}, {300, 60}, {0.5f, 0}, {0.5f, 0});
    ExpectNear(bar.Owner().Position(), {400, 40, 0});
    bar.Owner().SetPosition(bar.Owner().Position() + Vec3(0, 108, 0));
    // Checked before any frame is stepped: the write updates the field at once.
    ExpectNear(bar.anchoredPosition, {0, 148});
    world.Step();
    ExpectNear(bar.Owner().Position(), {400, 148, 0});
    bar.Owner().SetPosition(bar.Owner().Position() - Vec3(0, 108, 0));
    world.Step();
    ExpectNear(bar.anchoredPosition, {0, 40});
    ExpectNear(bar.Owner().Position(), {400, 40, 0});

    // A canvas resize moves the bar through its parent: that is not a written position.
    screen.SetSize(1000, 500);
    world.Step();
    // The bar's world x goes from 400 to 500 because its anchor follows the canvas's middle. Had
    // that been taken for a written position, the offset would have changed and the bar would
    // drift with each resize.
    ExpectNear(bar.anchoredPosition, {0, 40});
    ExpectNear(bar.Owner().Position(), {500, 40, 0});
}

// Changing the parent changes the anchor point, so the offset must be worked out anew. The bubble
// at (200, 480) is (-200, 180) from the canvas centre (400, 300), and (0, 80) from the item at
// (200, 400).
TEST_F(UIWrittenPosition, ReparentingThatKeepsTheWorldPositionKeepsItThroughTheLayout)
{
    // A bubble taken out of a list item to the canvas root stays where it was on screen.
    Canvas& canvas = MakeCanvas();
    UIRect& item = MakeRect("Item", canvas.Owner(), {-200, 100}, {120, 120});
    UIRect& bubble = MakeRect("Bubble", item.Owner(), {0, 80}, {200, 60});
    ExpectNear(bubble.Owner().Position(), {200, 480, 0});
    bubble.Owner().SetParent(&canvas.Owner(), true);
    ExpectNear(bubble.anchoredPosition, {-200, 180});
    world.Step();
    ExpectNear(bubble.Owner().Position(), {200, 480, 0});
    // Back under the item, keeping the world position again.
    bubble.Owner().SetParent(&item.Owner(), true);
    // The layout pass recomputes the position from the offset, so an offset left over from the
    // canvas root would move the bubble here.
    world.Step();
    ExpectNear(bubble.anchoredPosition, {0, 80});
    ExpectNear(bubble.Owner().Position(), {200, 480, 0});
}

} // namespace
