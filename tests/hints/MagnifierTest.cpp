/*
 * Drives the magnifier button through whole scenes built from JSON and checks the stock, the
 * chosen object, the camera's goal, the blink and the log. MagnifierScene and Findable build the
 * scene; the fixture writes the content files, fills an in-memory preference store and runs one
 * frame before a test presses the button. A press spends from the stock at once, while the camera
 * move and the blink run over later frames, so tests step time before they look at them. Tests
 * that need several worlds build one per case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/Preferences.h"
#include "engine/ui/TextLabel.h"
#include "game/Scripts/Core/Main/System/CameraView3D.h"
#include "game/hints/MagnifierController.h"
#include "game/hints/MagnifierData.h"
#include "game/play/HiddenObject.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;
using spy::Vec3;

namespace {

// Gives an object to search for, with a collider and a HiddenObject. Passing false for renderer
// leaves out the MeshRenderer, and a null material gives a renderer that wears nothing.
json Findable(const std::string& name, Vec3 p, bool renderer = true, json material = "Orig")
{
    // The explicit json::array matters here and below: nested braces alone can be read by the
    // library as an object instead of a list.
    json comps = json::array(
        {{{"type", "BoxCollider"}}, {{"type", "HiddenObject"}, {"objectType", "Thing"}, {"uiElementName", "Counter"}}});
    if (renderer) comps.push_back({{"type", "MeshRenderer"}, {"mesh", "builtin/Cube"}, {"material", material}});
    return {{"name", name}, {"position", {p.x, p.y, p.z}}, {"components", comps}};
}

/// A camera at (0, 0, -10) looking along +Z at a pivot at the origin, and a magnifier button.
json MagnifierScene(std::vector<json> findables, json controllerFields = json::object())
{
    json controller = {{"type", "MagnifierController"},
                       {"mainCamera", "Camera"},
                       {"highlightMaterial", "Highlight"},
                       {"originalMaterial", "Orig"},
                       {"cameraView", "Camera"},
                       {"magnifierData", "Data/Magnifiers"},
                       {"magnifierCounterText", "Canvas/Count"},
                       {"refillCanvas", "Canvas/Refill"}};
    // Overwrites defaults key by key. A null stays in the result as null, so {"cameraView",
    // nullptr} leaves that reference unset instead of restoring the default.
    controller.update(controllerFields);
    json objects = {
        {{"name", "Pivot"}},
        {{"name", "Camera"},
         {"position", {0, 0, -10}},
         {"components",
          json::array({{{"type", "Camera"}}, {{"type", "CameraView3D"}, {"orbitTarget", "Pivot"}, {"zoomFar", 10}}})}},
        {{"name", "Canvas"},
         {"components", json::array({{{"type", "Canvas"}}})},
         {"children", json::array({{{"name", "Count"}, {"components", json::array({{{"type", "TextLabel"}}})}},
                                   {{"name", "Counter"}, {"components", json::array({{{"type", "TextLabel"}}})}},
                                   {{"name", "Refill"}}})}},
        {{"name", "Button"}, {"components", json::array({controller})}}};
    for (json& f : findables) objects.push_back(std::move(f));
    return {{"objects", objects}};
}

struct Magnifier : ::testing::Test {
    // A step of 0.125 s is exact in binary, so times add up without rounding: eight frames are one
    // second.
    spytest::SceneWorld scene{0.125f};
    spy::LogCapture log;
    void Start(std::vector<json> findables, int stock = 5, json fields = json::object())
    {
        scene.File("Data/Magnifiers.json", {{"type", "MagnifierData"}});
        scene.File("Orig.json", {{"type", "Material"}, {"color", {1, 1, 1, 1}}});
        scene.File("Highlight.json", {{"type", "Material"}, {"color", {1, 1, 0, 1}}});
        auto prefs = spy::PreferencesStore::OpenInMemory();
        // Five is what the data loads when nothing is stored, so the default case leaves the key
        // out and starts as a new player would. The other values must be in the store before the
        // scene starts.
        if (stock != 5) prefs->SetInt("MagnifierUses", stock);
        scene.Start(MagnifierScene(std::move(findables), std::move(fields)), 0, std::move(prefs));
        // One frame lets the start-up work happen, such as hiding the refill panel and filling in
        // the counter.
        scene.Frames(1);
    }
    MagnifierController* Controller() { return scene.Get<MagnifierController>("Button"); }
    // The point the camera is heading for, not where it stands, so it can change well before a
    // move is over.
    Vec3 Goal() { return scene.Get<Scripts::Core::Main::System::CameraView3D>("Camera")->targetPosition; }
    int Stock() { return spy::ContentLibrary::Current()->Load<MagnifierData>("Data/Magnifiers")->magnifierUses; }
};

} // namespace

TEST_F(Magnifier, AnEmptyStockOpensTheRefillPanelAndChangesNothingElse)
{
    Start({Findable("A", Vec3(3, 0, 0))}, 0);
    EXPECT_FALSE(scene.Find("Canvas/Refill")->IsActiveSelf()) << "hidden on start";
    Controller()->OnMagnifierClick();
    // Leaves time for a camera move or blink to show, had the press wrongly started one.
    scene.Seconds(1.0f);
    EXPECT_TRUE(scene.Find("Canvas/Refill")->IsActiveSelf());
    EXPECT_EQ(Stock(), 0);
    EXPECT_EQ(Goal(), Vec3(0.0f)) << "the camera does not move";
}

TEST_F(Magnifier, APressSpendsOneStoresItAndShowsTheNewCount)
{
    Start({Findable("A", Vec3(3, 0, 0))}, 1);
    EXPECT_EQ(scene.Get<spy::TextLabel>("Canvas/Count")->Text(), "1");
    Controller()->OnMagnifierClick();
    EXPECT_EQ(Stock(), 0);
    // The fallback of -1 tells a stored 0 from a missing key, which would load as 5 in the next
    // run.
    EXPECT_EQ(spy::Prefs().GetInt("MagnifierUses", -1), 0) << "a stored 0 is what the next run starts from";
    EXPECT_EQ(scene.Get<spy::TextLabel>("Canvas/Count")->Text(), "0");
}

TEST_F(Magnifier, TheNearestUnfoundObjectInViewIsChosenNotTheOneNearestTheCentre)
{
    // The camera stands at z = -10. "Near, off centre" is about 10.5 units away and "Centre but
    // far" 18. "Found already" at about 5 and "Behind" at 1 are closer still, so the test fails if
    // either is not excluded.
    Start({
        Findable("Centre but far", Vec3(0, 0, 8)),
        Findable("Near, off centre", Vec3(3, 1, 0)),
        Findable("Behind", Vec3(0, 0, -11)),
        Findable("Off screen", Vec3(40, 0, 0)),
        Findable("Found already", Vec3(0.5f, 0, -5)),
    });
    // A found animation marks the object found at once.
    auto* found = scene.Get<HiddenObject>("Found already");
    found->StartRoutine(found->AnimateObjectAndHide());
    // Asks the search directly first, which spends nothing, and then checks that a press sends the
    // camera to the same object.
    EXPECT_EQ(Controller()->FindClosestObjectInView(), scene.Find("Near, off centre"));
    Controller()->OnMagnifierClick();
    scene.Frames(1);
    EXPECT_EQ(Goal(), Vec3(3, 1, 0));
}

TEST_F(Magnifier, WithNothingInViewTheCameraFirstGoesToTheNearestAnywhereThenBlinksWhatIsInViewThere)
{
    // Neither object is in view. "Behind" is 4 units from the camera and "Far away" about 57, so
    // the fallback search must pick the first.
    Start({Findable("Behind", Vec3(0, 0, -14)), Findable("Far away", Vec3(0, 40, 30))}, 5, {{"moveDelay", 0.5}});
    Controller()->OnMagnifierClick();
    // Two frames are less than the moveDelay of 0.5 s: the goal is already set, but the second
    // search has not run yet.
    scene.Seconds(0.25f);
    EXPECT_EQ(log.Count(spy::LogLevel::Info, "Нет видимых объектов. Ищем ближайший объект."), 1u);
    EXPECT_EQ(log.Count(spy::LogLevel::Info, "Перемещаем камеру к объекту: Behind"), 1u);
    EXPECT_EQ(Goal(), Vec3(0, 0, -14));
    scene.Seconds(1.0f);
    auto* renderer = scene.Get<spy::MeshRenderer>("Behind");
    EXPECT_TRUE(renderer->HasOwnMaterial()) << "the object is blinking once the camera looks at it";
    // This message would mean that the search after the move still found nothing in view.
    EXPECT_EQ(log.Count(spy::LogLevel::Info, "Нет доступных объектов для подсветки."), 0u);
}

TEST_F(Magnifier, TheBlinkRisesAndFallsTwiceThenTheObjectWearsTheOriginalMaterial)
{
    // With a duration of one second the blink spans exactly eight frames, one for each expected
    // value below.
    Start({Findable("A", Vec3(1, 0, 0))}, 5, {{"highlightDuration", 1.0}});
    auto* renderer = scene.Get<spy::MeshRenderer>("A");
    Controller()->OnMagnifierClick();
    // The move takes panSmoothTime (0.2 s): two frames of 0.125 s, and the blink starts in the second.
    scene.Frames(2);
    std::vector<float> alphas;
    for (int i = 0; i < 8; ++i) {
        // The blink draws with a copy that belongs to this renderer, so having one is the sign
        // that it is still running.
        ASSERT_TRUE(renderer->HasOwnMaterial());
        alphas.push_back(renderer->DrawMaterial()->GetColor("_BaseColor").w);
        scene.Frames(1);
    }
    const float s45 = std::sqrt(0.5f);
    // These are the values of |sin(2πt)| at t = 0, 1/8, 2/8 and so on: sin 45° is about 0.707, the
    // peaks fall at 2/8 and 6/8, and the zero at 4/8 parts the two pulses.
    std::vector<float> expected{0.0f, s45, 1.0f, s45, 0.0f, s45, 1.0f, s45};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(alphas[i], expected[i], 1e-4f) << i;
    // The eighth step completes the second, and the copy must be gone in that same frame.
    EXPECT_FALSE(renderer->HasOwnMaterial());
    EXPECT_EQ(renderer->SharedMaterial()->Path(), "Orig");
    auto* highlight = spy::ContentLibrary::Current()->Load<spy::Material>("Highlight");
    EXPECT_FLOAT_EQ(highlight->color.w, 1.0f) << "the shared highlight material is never written";
}

TEST(MagnifierBlink, AfterTheBlinkTheObjectWearsWhatItWoreBeforeAndOnlyABareOneTakesTheOriginalMaterial)
{
    // What the renderer wears before the first press: a material from a file, a copy of its own
    // made from that file, or nothing.
    enum class Before { Shared, OwnCopy, None };
    struct Case {
        const char* what;
        Before before;
        int presses;
        bool interrupted; // the first blink stops halfway (the button deactivated), then a press follows
    } cases[] = {
        {"a shared material of its own", Before::Shared, 1, false},
        {"its own tinted copy, the very same one", Before::OwnCopy, 1, false},
        {"no material at all: the original material", Before::None, 1, false},
        {"two blinks overlapping", Before::Shared, 2, false},
        {"an own copy through two overlapping blinks", Before::OwnCopy, 2, false},
        {"a blink cut short, then another", Before::Shared, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spytest::SceneWorld scene{0.125f};
        spy::LogCapture log;
        scene.File("Data/Magnifiers.json", {{"type", "MagnifierData"}});
        scene.File("Orig.json", {{"type", "Material"}});
        // Differs from "Orig", so putting back the earlier material can be told apart from falling
        // back to the original one.
        scene.File("Wood.json", {{"type", "Material"}, {"color", {0.6, 0.4, 0.2, 1}}});
        scene.File("Highlight.json", {{"type", "Material"}, {"color", {1, 1, 0, 1}}});
        const json material = c.before == Before::None ? json(nullptr) : json("Wood");
        scene.Start(MagnifierScene({Findable("A", Vec3(1, 0, 0), true, material)}));
        scene.Frames(1);
        auto* renderer = scene.Get<spy::MeshRenderer>("A");
        spy::Material* own = nullptr;
        if (c.before == Before::OwnCopy) {
            // GetMaterial gives the renderer its own copy. It is tinted red so that a blink that
            // writes to it, or replaces it with a new copy, is noticed at the end.
            own = renderer->GetMaterial();
            own->color = spy::Vec4(1, 0, 0, 1);
        }
        auto* controller = scene.Get<MagnifierController>("Button");
        if (c.interrupted) {
            controller->OnMagnifierClick();
            // Half a second covers the camera move and leads into the blink, so the stop below
            // hits it midway.
            scene.Frames(4);
            // The alpha is compared with itself because it changes from frame to frame; only red,
            // green and blue have to match the highlight.
            ASSERT_EQ(renderer->DrawMaterial()->color, spy::Vec4(1, 1, 0, renderer->DrawMaterial()->color.w))
                << "blinking";
            // Deactivating an object stops its routines, so the blink cannot reach its own end.
            // The next press must still find out what the object wore before the highlight.
            controller->Owner().SetActive(false);
            scene.Frames(1);
            controller->Owner().SetActive(true);
        }
        for (int i = 0; i < c.presses; ++i) {
            controller->OnMagnifierClick();
            // A single frame between presses makes the second blink overlap the first.
            scene.Frames(1);
        }
        scene.Seconds(3.0f);
        switch (c.before) {
        case Before::Shared:
            EXPECT_FALSE(renderer->HasOwnMaterial());
            EXPECT_EQ(renderer->SharedMaterial()->Path(), "Wood");
            break;
        case Before::OwnCopy:
            // Compares pointers: an equal-looking new copy would not do, since other code may hold
            // on to this one.
            EXPECT_EQ(renderer->DrawMaterial(), own);
            EXPECT_EQ(own->color, spy::Vec4(1, 0, 0, 1));
            EXPECT_EQ(renderer->SharedMaterial()->Path(), "Wood");
            break;
        case Before::None:
            EXPECT_FALSE(renderer->HasOwnMaterial());
            // A bare renderer has nothing to go back to, so here alone the controller's original
            // material is used.
            EXPECT_EQ(renderer->SharedMaterial()->Path(), "Orig");
            break;
        }
        EXPECT_EQ(log.CountContaining(spy::LogLevel::Error, ""), 0u);
    }
}

TEST_F(Magnifier, FailuresAreLoggedAndTheSpentMagnifierIsNotReturned)
{
    // Each row breaks one thing and names the line it must cause. The first has no findables at
    // all, which to the search is the same as all of them being found.
    struct Case {
        const char* what;
        std::vector<json> findables;
        json fields;
        const char* level;
        const char* message;
        // Counted apart from the message, so that a failure which sets off further errors does not
        // pass.
        std::size_t errors; // error lines of the press in all
    } cases[] = {
        {"everything found already", {}, json::object(), "info", "Нет доступных объектов для подсветки.", 0},
        {"no renderer on the chosen object",
         {Findable("A", Vec3(1, 0, 0), false)},
         json::object(),
         "error",
         "Объект не имеет компонента Renderer.",
         1},
        {"no original material",
         {Findable("A", Vec3(1, 0, 0))},
         {{"originalMaterial", nullptr}},
         "error",
         "Оригинальный материал не назначен.",
         1},
        {"no orbit camera",
         {Findable("A", Vec3(1, 0, 0))},
         {{"cameraView", nullptr}},
         "error",
         "CameraView3D не назначен.",
         1},
        {"no main camera: one error for the press, no search",
         {Findable("A", Vec3(1, 0, 0))},
         {{"mainCamera", nullptr}},
         "error",
         "Главная камера не назначена в MagnifierController.",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A world per case keeps the rows apart: each starts from a stock of 5 and its own log.
        spytest::SceneWorld fresh{0.125f};
        spy::LogCapture lines;
        fresh.File("Data/Magnifiers.json", {{"type", "MagnifierData"}});
        fresh.File("Orig.json", {{"type", "Material"}});
        fresh.File("Highlight.json", {{"type", "Material"}});
        fresh.Start(MagnifierScene(c.findables, c.fields));
        fresh.Frames(1);
        fresh.Get<MagnifierController>("Button")->OnMagnifierClick();
        fresh.Seconds(2.0f);
        // The table's level is "info" or "error"; any text but "info" is taken as an error.
        spy::LogLevel level = std::string(c.level) == "info" ? spy::LogLevel::Info : spy::LogLevel::Error;
        EXPECT_EQ(lines.Count(level, c.message), 1u);
        std::size_t errors = 0;
        for (const spy::LogLine& line : lines.Lines()) errors += line.level == spy::LogLevel::Error;
        EXPECT_EQ(errors, c.errors);
        // One was spent, 5 - 1 = 4, whatever went wrong after that.
        EXPECT_EQ(spy::ContentLibrary::Current()->Load<MagnifierData>("Data/Magnifiers")->magnifierUses, 4);
    }
}

TEST(MagnifierWithoutData, TheStartUpCounterRefreshAndEachPressLogOneErrorAndChangeNothing)
{
    spytest::SceneWorld scene{0.125f};
    spy::LogCapture log;
    scene.File("Orig.json", {{"type", "Material"}});
    scene.File("Highlight.json", {{"type", "Material"}});
    // The data reference is null, so neither the counter nor a press has a stock to work with.
    scene.Start(MagnifierScene({Findable("A", Vec3(1, 0, 0))}, {{"magnifierData", nullptr}}));
    scene.Frames(1);
    const char* error = "MagnifierData не назначен в MagnifierController.";
    EXPECT_EQ(log.Count(spy::LogLevel::Error, error), 1u) << "the start-up refresh of the counter";
    EXPECT_EQ(scene.Get<spy::TextLabel>("Canvas/Count")->text, "");
    scene.Get<MagnifierController>("Button")->OnMagnifierClick();
    scene.Seconds(2.0f);
    EXPECT_EQ(log.Count(spy::LogLevel::Error, error), 2u) << "one more for the press";
    // Counts lines of every level, so an info line from a search would fail this too.
    EXPECT_EQ(log.Lines().size(), 2u) << "nothing else happened";
    EXPECT_EQ(scene.Get<Scripts::Core::Main::System::CameraView3D>("Camera")->targetPosition, Vec3(0))
        << "the camera stayed";
}

TEST_F(Magnifier, TwoQuickPressesSpendTwoAndBothBlinksEndOnTheOriginalMaterial)
{
    Start({Findable("A", Vec3(1, 0, 0))});
    Controller()->OnMagnifierClick();
    // The camera move takes two frames, so the second press comes before the first blink has
    // begun.
    scene.Frames(1);
    Controller()->OnMagnifierClick();
    scene.Seconds(3.0f);
    EXPECT_EQ(Stock(), 3);
    auto* renderer = scene.Get<spy::MeshRenderer>("A");
    EXPECT_FALSE(renderer->HasOwnMaterial());
    // If the later blink took the earlier one's highlight for the object's own material, the
    // object would end up wearing that instead.
    EXPECT_EQ(renderer->SharedMaterial()->Path(), "Orig");
}

TEST(MagnifierStock, LoadsFiveForANewPlayerAndStoredValuesAsTheyAre)
{
    // The value counts only when stored is true. The row with -3 shows that a negative count is
    // loaded as it is, not raised to 0.
    struct Case {
        bool stored;
        int value;
        int expected;
    } cases[] = {{false, 0, 5}, {true, 0, 0}, {true, -3, -3}, {true, 12, 12}};
    for (const Case& c : cases) {
        spytest::SceneWorld scene;
        scene.File("Data/M.json", {{"type", "MagnifierData"}});
        auto prefs = spy::PreferencesStore::OpenInMemory();
        if (c.stored) prefs->SetInt("MagnifierUses", c.value);
        // An empty scene is enough, as only the content library and the preferences are used.
        scene.Start({{"objects", json::array()}}, 0, std::move(prefs));
        auto* data = spy::ContentLibrary::Current()->Load<MagnifierData>("Data/M");
        EXPECT_EQ(data->magnifierUses, c.expected);
        EXPECT_EQ(spy::Prefs().HasKey("MagnifierUses"), c.stored) << "loading writes nothing";
        // Set through the field, which leaves the store alone. The key's presence then shows
        // whether the refused use below wrote anything.
        data->magnifierUses = 0;
        data->UseMagnifier();
        EXPECT_EQ(data->magnifierUses, 0) << "a use at 0 changes nothing";
        EXPECT_EQ(spy::Prefs().HasKey("MagnifierUses"), c.stored);
        // Goes from 0 to the largest value, so the next addition would overflow the signed type if
        // it were not capped.
        data->AddMagnifier(std::numeric_limits<std::int32_t>::max());
        data->AddMagnifier(1);
        EXPECT_EQ(data->magnifierUses, std::numeric_limits<std::int32_t>::max()) << "the sum saturates";
    }
}
