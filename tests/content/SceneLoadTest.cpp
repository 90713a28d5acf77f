/*
 * Loads scenes, assets and blueprints from JSON in a temporary content folder through a headless
 * world, and checks the objects, references and values that come out. The fixture writes a small
 * set of files and opens the world; a test then loads scenes by name or index, writing over a file
 * first where it needs other content. Failed loads are checked through the returned message and
 * the log. Solo::Instance and TraceComponent::Trace() are static, so a test that compares the
 * trace clears it first.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/Blueprint.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/support/TestTypes.h"

using namespace spy;
using spytest::Probe;
using spytest::ProbeData;
using spytest::Solo;

namespace {

// Members are destroyed in reverse order, so the world goes before the content folder it was
// opened on. `library` is a plain pointer that the fixture does not own; tests use it to load
// assets without going through a scene.
struct SceneLoadTest : ::testing::Test {
    spytest::TempContent content;
    std::unique_ptr<World> world;
    ContentLibrary* library = nullptr;

    void SetUp() override
    {
        spy::RegisterEngineContent();
        // The order of this list gives the build indices: Title is 0, Level 1 and Other 2, which
        // the tests that load by number depend on.
        content.SceneList({"Title", "Level", "Other"});
        content.Write("Data/Probe.json", R"({"type": "ProbeData", "title": "shared"})");
        // References inside a blueprint are written as paths from its own root, here Star/Tip.
        // They must still resolve when the copy has another name, as Star 1 does in Level.
        content.Write("blueprints/Star.json", R"({"type": "Blueprint", "object":
            {"name": "Star", "components": [{"type": "Probe", "target": "Star/Tip", "trace": "Star/Tip"}],
             "children": [{"name": "Tip", "position": [0, 1, 0], "components": [{"type": "TraceComponent"}]}]}})");
        content.Write("scenes/Title.json",
                      R"({"objects": [{"name": "TitleThing", "components": [{"type": "Solo"}]}]})");
        // Keeper comes before Extra so that its persistent Solo claims the single instance and
        // Extra's copy is the one to go. Star 1 overrides only the text of the blueprint's Probe,
        // so its references come from the blueprint.
        content.Write("scenes/Level.json", R"({"objects": [
            {"name": "Keeper", "components": [{"type": "Solo", "persistent": true}]},
            {"name": "Extra", "components": [{"type": "Solo"}]},
            {"name": "Holder", "components": [{"type": "Probe", "data": "Data/Probe", "number": 9}]},
            {"name": "Star 1", "blueprint": "blueprints/Star", "position": [5, 0, 0],
             "components": [{"type": "Probe", "text": "overridden"}]}
        ]})");
        // Again carries a second Solo for a load after Level, and its Probe names the same asset
        // as Holder, so this file serves both the single-instance test and the shared-asset test.
        content.Write("scenes/Other.json", R"({"objects": [
            {"name": "Again", "components": [{"type": "Solo"}, {"type": "Probe", "data": "Data/Probe"}]}]})");
        HeadlessConfig config;
        config.content = content.Root();
        auto made = CreateHeadlessWorld(std::move(config));
        ASSERT_TRUE(made) << made.Message();
        world = std::move(made.Value().world);
        library = made.Value().content;
    }
};

} // namespace

TEST_F(SceneLoadTest, ScenesLoadByNameAndByBuildIndex)
{
    ASSERT_TRUE(world->LoadSceneNow("Level"));
    EXPECT_EQ(world->ActiveBuildIndex(), 1);
    EXPECT_EQ(world->ActiveScene()->Name(), "Level");
    ASSERT_TRUE(world->LoadSceneNow(2));
    EXPECT_EQ(world->ActiveScene()->Name(), "Other");
    EXPECT_EQ(world->FindObject("Holder"), nullptr) << "the previous scene is gone";
    EXPECT_FALSE(world->LoadSceneNow(7));
    EXPECT_FALSE(world->LoadSceneNow("Nowhere"));
    EXPECT_EQ(world->ActiveScene()->Name(), "Other");
}

TEST_F(SceneLoadTest, ALoadRequestedInAFrameTakesEffectAtItsEnd)
{
    // The world is already open here, so this works only because a scene file is read when the
    // scene loads, not when the library is opened.
    content.Write("scenes/Title.json",
                  R"({"objects": [{"name": "S", "components": [{"type": "SceneSwitcher", "next": "Other"}]}]})");
    ASSERT_TRUE(world->LoadSceneNow("Title"));
    world->Step();
    EXPECT_EQ(spytest::SceneSwitcher::seenInLate, "Title") << "the frame that asked finishes in the old scene";
    EXPECT_EQ(world->ActiveScene()->Name(), "Other");
    world->LoadScene(1);
    EXPECT_EQ(world->ActiveScene()->Name(), "Other") << "asked between frames, a load waits for the next frame's end";
    world->Step();
    EXPECT_EQ(world->ActiveScene()->Name(), "Level");
}

TEST_F(SceneLoadTest, TheSingleInstanceRuleHoldsWithinAndAcrossSceneLoads)
{
    // The three loads must run in this order: Title's Solo is not persistent and dies with its
    // scene, Level then finds the place free, and Other meets an instance that is still alive.
    ASSERT_TRUE(world->LoadSceneNow("Title"));
    Solo* first = Solo::Instance.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Owner().Name(), "TitleThing");

    ASSERT_TRUE(world->LoadSceneNow("Level"));
    ASSERT_NE(Solo::Instance.Get(), nullptr);
    EXPECT_EQ(Solo::Instance->Owner().Name(), "Keeper") << "the destroyed instance counts as none";
    EXPECT_EQ(world->FindObject("Extra"), nullptr) << "the second copy destroyed its own object";

    ASSERT_TRUE(world->LoadSceneNow("Other"));
    EXPECT_EQ(Solo::Instance->Owner().Name(), "Keeper") << "the persistent instance survives the load";
    EXPECT_EQ(world->FindObject("Again"), nullptr) << "and the newcomer destroys itself";
    // Keeper was written in Level's file, but being persistent it must have moved to the
    // persistent scene, which is why unloading Level did not take it along.
    EXPECT_EQ(Solo::Instance->Owner().GetScene(), &world->PersistentScene());
}

TEST_F(SceneLoadTest, SharedAssetsLoadOnceAndLiveAcrossScenes)
{
    ASSERT_TRUE(world->LoadSceneNow("Level"));
    ProbeData* data = world->FindObject("Holder")->GetComponent<Probe>()->data.Get();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->title, "shared");
    EXPECT_EQ(data->count, 7) << "fields not given keep the class defaults";
    EXPECT_EQ(data->enableCalls, 1);
    // A marker written into the live asset. A second read of the file would bring back the default
    // 7, so finding 42 at the end shows that the same object was kept.
    data->count = 42;
    // Title has no Probe, so after this load no scene object refers to the asset; it must survive
    // that gap too.
    ASSERT_TRUE(world->LoadSceneNow("Title"));
    ASSERT_TRUE(world->LoadSceneNow("Other"));
    // "Again" destroyed itself, so look the asset up through the library.
    auto again = library->LoadAsset("Data/Probe");
    ASSERT_TRUE(again);
    EXPECT_EQ(again.Value(), data);
    EXPECT_EQ(data->count, 42);
    EXPECT_EQ(data->enableCalls, 1);
}

TEST_F(SceneLoadTest, BlueprintCopiesResolveTheirOwnReferencesAndRunTheirHooks)
{
    ASSERT_TRUE(world->LoadSceneNow("Level"));
    SceneObject* inScene = world->FindObject("Star 1");
    ASSERT_NE(inScene, nullptr);
    Probe* p = inScene->GetComponent<Probe>();
    EXPECT_EQ(p->text, "overridden");
    EXPECT_EQ(p->target.Get(), inScene->FindChild("Tip"));
    EXPECT_FLOAT_EQ(inScene->Position().x, 5.0f);

    auto bp = library->LoadAsset("blueprints/Star", &Blueprint::StaticType());
    ASSERT_TRUE(bp);
    SceneObject* holder = world->FindObject("Holder");
    // Level's own Star 1 has already traced its hooks, so the trace is emptied just before the
    // copy is made and then holds only the copy's lines.
    spytest::TraceComponent::Trace().clear();
    SceneObject* copy = Instantiate(static_cast<Blueprint*>(bp.Value()), holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), holder);
    EXPECT_EQ(copy->GetComponent<Probe>()->text, "default");
    EXPECT_EQ(copy->GetComponent<Probe>()->trace.Get(), copy->FindChild("Tip")->GetComponent<spytest::TraceComponent>())
        << "references point into the copy, not into the blueprint or other copies";
    // No Step has run since Instantiate, so both hooks ran inside that call, while OnStart is left
    // for a later frame.
    EXPECT_EQ(spytest::TraceComponent::Trace(), (std::vector<std::string>{"Tip:OnCreate", "Tip:OnEnable"}));
}

TEST_F(SceneLoadTest, CopiesMadeByCodeCarryEveryValueOfTheBlueprintAndPointIntoThemselves)
{
    // Besides plain values, this has references to the inner object by path and listeners of three
    // kinds: on a child with an object argument, on the root with no argument, and on a single
    // instance with a fixed number.
    content.Write("blueprints/Full.json", R"({"type": "Blueprint", "object": {"name": "Full", "layer": 3,
        "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
        "components": [{"type": "Probe", "flag": true, "number": -5, "ratio": 2, "text": "Привет",
          "offset": [0.5, 0, -1], "mood": "Busy", "target": "Full/Inner", "trace": "Full/Inner", "data": "Data/Probe",
          "weights": [1, 2.5], "route": [{"label": "a"}, {"label": "b", "wait": 3}],
          "onPoke": [{"object": "Full/Inner", "component": "Probe", "operation": "Point", "arg": "Full"}],
          "onAmount": [{"object": "Full", "component": "Probe", "operation": "Scale"},
                       {"instance": "Solo", "operation": "Ping", "arg": 2}]}],
        "children": [{"name": "Inner", "active": false,
                      "components": [{"type": "TraceComponent", "enabled": false}, {"type": "Probe"}]}]}})");
    ASSERT_TRUE(world->LoadSceneNow("Level"));
    // Level may already have components that use this hook, as Star 1's Tip does, so the count is
    // compared before and after the blueprint loads rather than with zero.
    const std::size_t everyFrame = world->HookUsers(HookBit::EveryFrame);
    auto bp = library->LoadAsset("blueprints/Full", &Blueprint::StaticType());
    ASSERT_TRUE(bp);
    const auto* blueprint = static_cast<Blueprint*>(bp.Value());
    ASSERT_NE(blueprint->Pattern(), nullptr) << "the copy built at load is kept as the pattern";
    EXPECT_EQ(world->HookUsers(HookBit::EveryFrame), everyFrame) << "its trace component counts for no hook";

    SceneObject* holder = world->FindObject("Holder");
    SceneObject* a = Instantiate(blueprint, holder);
    SceneObject* b = Instantiate(blueprint, holder);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Probe* p = a->GetComponent<Probe>();
    SceneObject* inner = a->FindChild("Inner");
    EXPECT_EQ(a->Layer(), 3);
    EXPECT_EQ(a->LocalPosition(), Vec3(1, 2, 3));
    EXPECT_NEAR(a->LocalEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(a->LocalScale(), Vec3(2.0f));
    EXPECT_FALSE(inner->IsActiveSelf());
    EXPECT_FALSE(inner->GetComponent<spytest::TraceComponent>()->IsEnabled());
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->number, -5);
    EXPECT_EQ(p->text, "Привет");
    EXPECT_EQ(p->offset, Vec3(0.5f, 0.0f, -1.0f));
    EXPECT_EQ(p->mood, spytest::Mood::Busy);
    EXPECT_EQ(p->weights, (std::vector<float>{1.0f, 2.5f}));
    ASSERT_EQ(p->route.size(), 2u);
    EXPECT_EQ(p->route[1].label, "b");
    EXPECT_FLOAT_EQ(p->route[1].wait, 3.0f);
    EXPECT_EQ(p->target.Get(), inner) << "references into the blueprint point into this copy";
    EXPECT_EQ(p->trace.Get(), inner->GetComponent<spytest::TraceComponent>());
    EXPECT_EQ(p->data.Get(), library->Load<ProbeData>("Data/Probe")) << "assets are shared";
    EXPECT_EQ(b->GetComponent<Probe>()->target.Get(), b->FindChild("Inner"));

    // Inner is inactive, yet the listener still reaches its Probe; the Inner of `b` must record
    // nothing.
    p->onPoke.Invoke();
    EXPECT_EQ(inner->GetComponent<Probe>()->calls, (std::vector<std::string>{"Point Full"}))
        << "a listener's target and argument are the copy's own";
    EXPECT_TRUE(b->FindChild("Inner")->GetComponent<Probe>()->calls.empty());
    Solo* solo = world->FindObject("Keeper")->GetComponent<Solo>();
    const int pings = solo->pings;
    // The first listener has no `arg` and so gets the invoked 4, giving Scale 4.000000. The second
    // has a fixed 2, which takes the place of the 4, so the pings rise by 2 and not by 4.
    p->onAmount.Invoke(4.0f);
    EXPECT_EQ(p->calls, (std::vector<std::string>{"Scale 4.000000"}));
    EXPECT_EQ(solo->pings, pings + 2) << "a listener on a single instance reaches the live one";
    p->number = 1;
    EXPECT_EQ(Instantiate(blueprint, holder)->GetComponent<Probe>()->number, -5) << "copies do not share values";
}

TEST_F(SceneLoadTest, ContentValuesOfEveryKindAndBoundListeners)
{
    // P's target and one listener argument name Q, which stands later in the file, so references
    // cannot be settled while objects are read one by one; the whole file has to be known first.
    content.Write("scenes/Other.json", R"({"objects": [
        {"name": "P", "components": [{"type": "Probe", "flag": true, "number": -5, "ratio": 2, "text": "Привет",
          "offset": [0.5, 0, -1], "mood": "Busy", "target": "Q", "weights": [1, 2.5],
          "route": [{"label": "a"}, {"label": "b", "wait": 3}],
          "onPoke": [{"object": "P", "component": "Probe", "operation": "SetNumber", "arg": 11},
                     {"object": "P", "component": "Probe", "operation": "Point", "arg": "Q"}],
          "onAmount": [{"object": "P", "component": "Probe", "operation": "Scale"}]}]},
        {"name": "Q"}]})");
    ASSERT_TRUE(world->LoadSceneNow("Other"));
    Probe* p = world->FindObject("P")->GetComponent<Probe>();
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->number, -5);
    EXPECT_FLOAT_EQ(p->ratio, 2.0f);
    EXPECT_EQ(p->text, "Привет");
    EXPECT_EQ(p->offset, Vec3(0.5f, 0.0f, -1.0f));
    EXPECT_EQ(p->mood, spytest::Mood::Busy);
    EXPECT_EQ(p->target.Get(), world->FindObject("Q"));
    EXPECT_EQ(p->weights, (std::vector<float>{1.0f, 2.5f}));
    ASSERT_EQ(p->route.size(), 2u);
    // The first route entry gives no `wait`, so it keeps the default of 1.5, while the second
    // takes its 3 from the file.
    EXPECT_FLOAT_EQ(p->route[0].wait, 1.5f);
    EXPECT_FLOAT_EQ(p->route[1].wait, 3.0f);
    p->onPoke.Invoke();
    p->onAmount.Invoke(2.0f);
    // Listeners of one event run in the order the file lists them, and the Probe's single `calls`
    // list shows that order over both events.
    EXPECT_EQ(p->calls, (std::vector<std::string>{"SetNumber 11", "Point Q", "Scale 2.000000"}));
}

TEST_F(SceneLoadTest, AListenerOnAnOperationOfTwoArgumentsIsAnError)
{
    content.Write("scenes/Other.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe",
        "onPoke": [{"object": "A", "component": "Probe", "operation": "Pair", "arg": [1, 2]}]}]}]})");
    auto r = world->LoadSceneNow("Other");
    ASSERT_FALSE(r);
    EXPECT_NE(
        r.Message().find(R"(field "onPoke[0]": operation "Pair" takes two arguments; a listener passes one at most)"),
        std::string::npos)
        << r.Message();
}

TEST_F(SceneLoadTest, BadContentGivesOneErrorNamingFileObjectComponentAndFieldAndLeavesTheRunningScene)
{
    // Loop lists itself as a child, so following it without a check would never end. Wrong is
    // well-formed JSON whose count of 1.5 does not fit an integer field.
    content.Write("blueprints/Loop.json",
                  R"({"type": "Blueprint", "object": {"name": "L", "children": [{"blueprint": "blueprints/Loop"}]}})");
    content.Write("Data/Wrong.json", R"({"type": "ProbeData", "count": 1.5})");
    // Each case is the whole text of one scene file and a piece of the message it must give.
    // `expected` is matched as a substring, so a case can leave out the file or object part.
    // 4294967296 is 2 to the power 32, one past the largest value 32 bits can hold, and weights[1]
    // shows that indices in messages count from zero.
    struct Case {
        const char* scene;
        const char* expected;
    } cases[] = {
        {R"({"objects": [)", "Bad.json: malformed JSON"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         R"(Bad.json: object "A", component "Nope": unknown component type "Nope")"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "nope": 1}]}]})",
         R"(Bad.json: object "A", component "Probe", field "nope": Probe has no field "nope")"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "number": "x"}]}]})",
         R"(Bad.json: object "A", component "Probe", field "number": expected an integer, got a string)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "number": 4294967296}]}]})",
         R"(field "number": integer out of the 32-bit range)"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "weights": [1, "x"]}]}]}]})",
         R"(Bad.json: object "A/B", component "Probe", field "weights[1]": expected a number, got a string)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "Missing"}]}]})",
         R"(Bad.json: object "A", component "Probe", field "target": no object "Missing" in this file)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "trace": "B"}]}, {"name": "B"}]})",
         R"(field "trace": object "B" has no TraceComponent)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mood": "Angry"}]}]})",
         R"(field "mood": unknown value "Angry")"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe",
            "onPoke": [{"object": "A", "component": "Probe", "operation": "Nope"}]}]}]})",
         R"(field "onPoke[0]": Probe has no operation "Nope")"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe",
            "onPoke": [{"object": "A", "component": "Probe", "operation": "SetNumber"}]}]}]})",
         R"(field "onPoke[0]": operation "SetNumber" needs an "arg")"},
        {R"({"objects": [{"name": "A", "blueprint": "blueprints/Loop"}]})",
         R"(blueprint "blueprints/Loop" contains itself)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "data": "Data/Missing"}]}]})",
         R"(Data/Missing.json: cannot open the file)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "data": "Data/Wrong"}]}]})",
         R"(Data/Wrong.json, component "ProbeData", field "count": expected an integer, got a number)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "data": "../outside"}]}]})",
         R"(asset path "../outside" leaves the content folder)"},
        {R"({"objects": [{"name": "A", "colour": "red"}]})", R"(object "A": unknown key "colour")"},
    };
    // SetUp's library was opened with the first scene list, so the list with Bad needs a new
    // library, which the world is switched to for this test.
    content.SceneList({"Title", "Bad"});
    auto reopened = ContentLibrary::Open(content.Root());
    ASSERT_TRUE(reopened);
    world->SetSceneSource(reopened.Value().get());
    ASSERT_TRUE(world->LoadSceneNow("Title"));
    world->Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        content.Write("scenes/Bad.json", c.scene);
        // The capture starts anew in each round and covers both loads of Bad. The one line counted
        // below therefore belongs to LoadScene, and LoadSceneNow reports only through its result.
        LogCapture log;
        auto r = world->LoadSceneNow("Bad");
        ASSERT_FALSE(r);
        EXPECT_NE(r.Message().find(c.expected), std::string::npos) << r.Message();
        EXPECT_EQ(world->ActiveScene()->Name(), "Title");
        EXPECT_NE(world->FindObject("TitleThing"), nullptr) << "the running scene stays as it was";
        // A failed load asked for by game code logs the same error once, at the frame's end.
        world->LoadScene("Bad");
        world->Step();
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(world->TakeLoadError().has_value());
    }
    // `reopened` is local and dies at the end of this test while the world lives on in the
    // fixture, so the world gets its first library back.
    world->SetSceneSource(library);
}
