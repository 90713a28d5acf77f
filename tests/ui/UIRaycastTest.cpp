/*
 * Checks how a screen point is turned into a list of UI hits, and how fade groups and clips change
 * the outcome. A test builds a small canvas on the 800 × 600 screen, casts at a chosen point and
 * compares object names, topmost first. Single-canvas tests go through the canvas's own
 * UIRaycaster, while the merging test goes through UIEventSystem. The fixture's hit list is shared
 * by the queries in a test, so it holds the result of the latest one. The fade group test casts
 * nothing and reads the combined values directly.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/spatial/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIClip.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRaycaster.h"
#include "tests/ui/UITestKit.h"

using namespace spy;

namespace {

struct UIRaycast : spytest::UIWorld {
    std::vector<UIHit> hits;

    // Empties the list before casting, so the names belong to this query alone. The hits stay in
    // the fixture afterwards, which lets a test look at their order and canvas too.
    std::vector<std::string> HitNames(Canvas& canvas, Vec2 at)
    {
        hits.clear();
        canvas.GetComponent<UIRaycaster>()->Raycast(at, hits);
        return Names();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const UIHit& h : hits) names.push_back(h.object->Name());
        return names;
    }
};

// Each row makes one change to a fresh panel and image, then casts at (410, 310). The image is 100
// units square about (400, 300), so it spans 350 to 450 by 250 to 350 and the unchanged row hits.
// The panel carries no graphic, so the count can only be 1 or 0.
TEST_F(UIRaycast, SkipsElementsThatTakeNoHits)
{
    struct Row {
        const char* name;
        std::function<void(SceneObject& panel, SceneObject& image)> change;
        bool hit;
    };
    const Row rows[] = {
        {"plain", [](SceneObject&, SceneObject&) {}, true},
        {"raycastTarget off", [](SceneObject&, SceneObject& i) { i.GetComponent<UIImage>()->raycastTarget = false; },
         false},
        {"image disabled", [](SceneObject&, SceneObject& i) { i.GetComponent<UIImage>()->SetEnabled(false); }, false},
        {"object inactive", [](SceneObject&, SceneObject& i) { i.SetActive(false); }, false},
        {"parent inactive", [](SceneObject& p, SceneObject&) { p.SetActive(false); }, false},
        {"point outside",
         [](SceneObject&, SceneObject& i) {
             // Shifts the image to 550..650 across, clear of the point at 410.
             i.GetComponent<UIRect>()->SetAnchoredPosition({200, 0});
         },
         false},
        {"group lets rays through",
         [](SceneObject& p, SceneObject&) { p.AddComponent<FadeGroup>()->blocksRaycasts = false; }, false},
        {"transparent group still blocks", [](SceneObject& p, SceneObject&) { p.AddComponent<FadeGroup>()->alpha = 0; },
         true},
        {"disabled group does not count",
         [](SceneObject& p, SceneObject&) {
             auto* g = p.AddComponent<FadeGroup>();
             g->blocksRaycasts = false;
             // A switched-off group must lose its say completely: its blocksRaycasts is still
             // false, yet the hit returns.
             g->SetEnabled(false);
         },
         true},
        {"inner group ignores the outer one",
         [](SceneObject& p, SceneObject& i) {
             p.AddComponent<FadeGroup>()->blocksRaycasts = false;
             i.AddComponent<FadeGroup>()->ignoreParentGroups = true;
         },
         true},
        {"inner group without ignoreParentGroups",
         [](SceneObject& p, SceneObject& i) {
             p.AddComponent<FadeGroup>()->blocksRaycasts = false;
             i.AddComponent<FadeGroup>();
         },
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Canvas& canvas = MakeCanvas();
        // Anchors from (0, 0) to (1, 1) with no size delta stretch the panel over the whole
        // canvas.
        SceneObject& panel = MakeRect("Panel", canvas.Owner(), {0, 0}, {0, 0}, {0, 0}, {1, 1}).Owner();
        SceneObject& image = MakeImage("Image", panel, {0, 0}).Owner();
        r.change(panel, image);
        EXPECT_EQ(HitNames(canvas, {410, 310}).size(), r.hit ? 1u : 0u);
        // The changes can't be undone row by row, so the whole tree is dropped and the world
        // stepped before the next row builds its own canvas.
        Destroy(&canvas.Owner());
        world.Step();
    }
}

TEST_F(UIRaycast, ListsHitsTopmostFirst)
{
    Canvas& canvas = MakeCanvas();
    // At 300 units square, Back lies under the point along with Middle and Front; Aside, centred
    // 300 units to the left, spans only 100 to 200 minus 50 and is missed.
    MakeImage("Back", canvas.Owner(), {0, 0}, {300, 300});
    SceneObject& middle = MakeImage("Middle", canvas.Owner(), {0, 0}).Owner();
    // Two elements on one object, and a child drawn over them but under the later sibling.
    middle.AddComponent<TextLabel>();
    SceneObject* caption = SceneObject::Create("Caption", &middle);
    caption->AddComponent<TextLabel>();
    MakeImage("Front", canvas.Owner(), {20, 0});
    MakeImage("Aside", canvas.Owner(), {-300, 0});

    EXPECT_EQ(HitNames(canvas, {410, 300}), (std::vector<std::string>{"Front", "Caption", "Middle", "Middle", "Back"}));
    // Neighbours may share an order value, so the check allows equality and only forbids a rise.
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_GE(hits[i - 1].order, hits[i].order);
    EXPECT_EQ(hits[0].canvas, &canvas);
}

// The turned camera makes a plain screen-to-canvas mapping give wrong answers. Target is centred
// at (500, 350) on screen and covers 480..520 by 330..370, so (515, 365) is just inside a corner
// and (530, 350) is 10 units past the right edge.
TEST_F(UIRaycast, HitsThroughTheCameraOfACameraCanvas)
{
    SceneObject* eye = SceneObject::Create("Eye");
    eye->SetLocalEulerAngles({10, 20, 0});
    auto* camera = eye->AddComponent<Camera>();
    Canvas& canvas = MakeCanvas();
    canvas.renderMode = CanvasRenderMode::Camera;
    canvas.worldCamera = camera;
    canvas.UpdateLayout();
    MakeImage("Target", canvas.Owner(), {100, 50}, {40, 40});
    EXPECT_EQ(HitNames(canvas, {515, 365}), std::vector<std::string>{"Target"});
    EXPECT_TRUE(HitNames(canvas, {530, 350}).empty());
}

TEST_F(UIRaycast, EventSystemMergesCanvasesBySortingOrderThenHierarchy)
{
    struct Row {
        int firstOrder, secondOrder;
        std::vector<std::string> expected;
    };
    // The higher sorting order comes first; on a tie the canvas created later wins, as in the last
    // row.
    const Row rows[] = {
        {5, 0, {"InFirst", "InSecond"}},
        {0, 5, {"InSecond", "InFirst"}},
        {0, 0, {"InSecond", "InFirst"}},
    };
    auto* system = SceneObject::Create("EventSystem")->AddComponent<UIEventSystem>();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.firstOrder << " " << r.secondOrder);
        Canvas& first = MakeCanvas("First", r.firstOrder);
        MakeImage("InFirst", first.Owner(), {0, 0});
        Canvas& second = MakeCanvas("Second", r.secondOrder);
        MakeImage("InSecond", second.Owner(), {0, 0});
        system->RaycastAll({400, 300}, hits);
        EXPECT_EQ(Names(), r.expected);
        EXPECT_TRUE(system->IsPointerOverUI({400, 300}));
        EXPECT_FALSE(system->IsPointerOverUI({10, 10}));

        // A canvas without an enabled ray caster takes no part.
        first.GetComponent<UIRaycaster>()->SetEnabled(false);
        // The list still holds the previous result here, so the expectation also relies on
        // RaycastAll replacing old contents.
        system->RaycastAll({400, 300}, hits);
        EXPECT_EQ(Names(), std::vector<std::string>{"InSecond"});
        Destroy(&first.Owner());
        Destroy(&second.Owner());
        world.Step();
    }
}

using FadeGroups = spytest::UIWorld;

TEST_F(FadeGroups, CombineUpTheHierarchyUntilOneIgnoresItsParents)
{
    SceneObject* outer = SceneObject::Create("Outer");
    SceneObject* middle = SceneObject::Create("Middle", outer);
    SceneObject* inner = SceneObject::Create("Inner", middle);
    auto* outerGroup = outer->AddComponent<FadeGroup>();
    outerGroup->alpha = 0.5f;
    outerGroup->interactable = false;
    auto* middleGroup = middle->AddComponent<FadeGroup>();
    middleGroup->alpha = 0.4f;

    // Alphas multiply up the tree: 0.5 × 0.4 = 0.2. One non-interactable ancestor is enough to
    // switch interaction off.
    EXPECT_FLOAT_EQ(EffectiveAlpha(*inner), 0.2f);
    EXPECT_FALSE(GroupsInteractable(*inner));
    middleGroup->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(EffectiveAlpha(*inner), 0.4f);
    EXPECT_TRUE(GroupsInteractable(*inner));
    // Disabling the middle group also cancels its ignoreParentGroups, so the outer 0.5 applies
    // again.
    middleGroup->SetEnabled(false);
    EXPECT_FLOAT_EQ(EffectiveAlpha(*inner), 0.5f);
    // An alpha above 1 counts as 1.
    outerGroup->alpha = 7.0f;
    EXPECT_FLOAT_EQ(EffectiveAlpha(*inner), 1.0f);
}

} // namespace

TEST_F(UIRaycast, AClipTakesNoHitsForWhatItHides)
{
    Canvas& canvas = MakeCanvas();
    UIImage& viewport = MakeImage("Viewport", canvas.Owner(), {0, 0}, {100, 100});
    viewport.Owner().AddComponent<UIClip>();
    // The row spans 250..550, so x = 520 is on the row but outside the viewport. With the clip
    // off, that point hits the row alone, since the viewport's own image still ends at 450.
    MakeImage("Row", viewport.Owner(), {0, 0}, {300, 40});
    // Screen centre (400, 300); the viewport spans 350..450.
    EXPECT_EQ(HitNames(canvas, {400, 300}), (std::vector<std::string>{"Row", "Viewport"}));
    EXPECT_EQ(HitNames(canvas, {520, 300}), std::vector<std::string>{}) << "the row outside the viewport is hidden";
    viewport.Owner().GetComponent<UIClip>()->SetEnabled(false);
    EXPECT_EQ(HitNames(canvas, {520, 300}), (std::vector<std::string>{"Row"}));
}
