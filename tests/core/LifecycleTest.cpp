/*
 * Checks the order in which component hooks run, and what handles, lookups and hook counts see
 * while objects come and go. A test opens a one-scene content folder through Open and acts on the
 * world; the hook tests then compare the lines that TraceComponent has written to its static
 * trace. Take returns that trace and empties it, so a comparison covers only what happened since
 * the last one.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/support/TestTypes.h"

using namespace spy;
using spytest::TraceComponent;

namespace {

using Trace = std::vector<std::string>;

struct LifecycleTest : ::testing::Test {
    spytest::TempContent content;
    std::unique_ptr<World> world;

    void SetUp() override
    {
        spy::RegisterEngineContent();
        // The trace outlives each test's world, so lines left by an earlier test have to go before
        // this one starts.
        TraceComponent::Trace().clear();
    }
    void Open(const std::string& sceneJson)
    {
        content.SceneList({"Main"});
        content.Write("scenes/Main.json", sceneJson);
        HeadlessConfig config;
        config.content = content.Root();
        auto made = CreateHeadlessWorld(std::move(config));
        ASSERT_TRUE(made) << made.Message();
        world = std::move(made.Value().world);
        auto loaded = world->LoadSceneNow("Main");
        ASSERT_TRUE(loaded) << loaded.Message();
    }
    Trace Take()
    {
        Trace t = TraceComponent::Trace();
        TraceComponent::Trace().clear();
        return t;
    }
};

} // namespace

TEST_F(LifecycleTest, SceneLoadRunsEveryCreationBeforeAnyStartAndStartsBeforeTheFirstFrame)
{
    Open(R"({"objects": [
        {"name": "A", "components": [{"type": "TraceComponent", "label": "A1"}, {"type": "TraceComponent", "label": "A2"}],
         "children": [{"name": "Hidden", "active": false, "components": [{"type": "TraceComponent", "label": "H"}]}]},
        {"name": "B", "components": [{"type": "TraceComponent", "label": "B1", "enabled": false}]}
    ]})");
    // Hidden is inactive at load, so H is absent even from the OnCreate lines. B1 is disabled but
    // its object is active, so it gets OnCreate without OnEnable, and then no OnStart in the first
    // frame.
    EXPECT_EQ(Take(), (Trace{"A1:OnCreate", "A1:OnEnable", "A2:OnCreate", "A2:OnEnable", "B1:OnCreate"}));
    world->Step();
    EXPECT_EQ(Take(), (Trace{"A1:OnStart", "A2:OnStart", "A1:EveryFrame", "A2:EveryFrame", "A1:LateEveryFrame",
                             "A2:LateEveryFrame"}));
}

TEST_F(LifecycleTest, HookTraces)
{
    struct Case {
        const char* name;
        std::function<void(World&)> act;
        Trace expected;
    };
    // Paths are used because FindPath also reaches inactive objects such as A/Hidden, which
    // FindObject skips.
    auto find = [](World& w, const char* n) { return w.FindPath(n); };
    std::vector<Case> cases = {
        {"a component disabled before its first frame starts when first enabled",
         [&](World& w) {
             w.Step();
             find(w, "B")->GetComponent<TraceComponent>()->SetEnabled(true);
             w.Step();
         },
         {"B1:OnEnable", "B1:OnStart", "B1:EveryFrame", "B1:LateEveryFrame"}},
        {"an object inactive at load is created at its first activation",
         [&](World& w) {
             w.Step();
             find(w, "A/Hidden")->SetActive(true);
         },
         {"H:OnCreate", "H:OnEnable"}},
        {"deactivating a parent disables the components below it, once",
         [&](World& w) {
             w.Step();
             find(w, "A/Hidden")->SetActive(true);
             w.Step();
             find(w, "A")->SetActive(false);
             find(w, "A")->SetActive(false);
         },
         {"H:OnCreate", "H:OnEnable", "H:OnStart", "H:EveryFrame", "H:LateEveryFrame", "A1:OnDisable", "H:OnDisable"}},
        {"destruction takes effect at the end of the frame and skips the hooks left in it",
         [&](World& w) {
             w.Step();
             Destroy(find(w, "A"));
             w.Step();
             w.Step();
         },
         {"A1:OnDisable", "A1:OnDestroy"}}, // H was never created, so it gets no OnDestroy
        {"disabling a component runs OnDisable, not OnDestroy",
         [&](World& w) {
             w.Step();
             find(w, "A")->GetComponent<TraceComponent>()->SetEnabled(false);
             w.Step();
         },
         {"A1:OnDisable"}},
        {"a component added to an active object is created and enabled at once and starts next frame",
         [&](World& w) {
             w.Step();
             // A trace line starts with the component's label, or with its object's name while no
             // label is set. AddComponent runs OnCreate and OnEnable before the assignment to
             // `label`, so those two read A: and the later hooks read late:.
             find(w, "A")->AddComponent<TraceComponent>()->label = "late";
             w.Step();
         },
         {"A1:EveryFrame", "A1:LateEveryFrame", "A:OnCreate", "A:OnEnable", "late:OnStart", "A1:EveryFrame",
          "late:EveryFrame", "A1:LateEveryFrame", "late:LateEveryFrame"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old world is destroyed before Open makes the next one, so that the two do not
        // overlap.
        world.reset();
        Open(R"({"objects": [
            {"name": "A", "components": [{"type": "TraceComponent", "label": "A1"}],
             "children": [{"name": "Hidden", "active": false, "components": [{"type": "TraceComponent", "label": "H"}]}]},
            {"name": "B", "components": [{"type": "TraceComponent", "label": "B1", "enabled": false}]}
        ]})");
        // One frame runs before each case and its trace is thrown away along with the load's, so
        // A1 has already started and only lines from `act` remain.
        world->Step();
        Take();
        c.act(*world);
        Trace got = Take();
        // Drop the ticks of the always-running A1 except where a case is about frame order.
        Trace filtered;
        // Lines that start with A1: and contain Frame are dropped, so A1:EveryFrame goes but
        // A1:OnDisable and H:EveryFrame stay. The word "added" in a case's name switches this off,
        // so renaming that case would change what is compared.
        for (const auto& line : got)
            if (std::string(c.name).find("added") != std::string::npos || line.rfind("A1:", 0) != 0 ||
                line.find("Frame") == std::string::npos)
                filtered.push_back(line);
        EXPECT_EQ(filtered, c.expected);
    }
}

TEST_F(LifecycleTest, HandlesReadAsNoneOnceDestructionTakesEffect)
{
    Open(R"({"objects": [{"name": "A", "components": [{"type": "TraceComponent"}]}]})");
    SceneObject* a = world->FindObject("A");
    Handle<SceneObject> object(a);
    Handle<TraceComponent> component(a->GetComponent<TraceComponent>());
    // Both handles were taken beforehand; the component's must clear along with its owner's,
    // although Destroy is called on the object alone.
    Destroy(a);
    EXPECT_TRUE(object) << "the object keeps its memory until the end of the frame";
    EXPECT_TRUE(a->IsDestroying());
    EXPECT_EQ(world->FindObject("A"), nullptr) << "lookups skip objects being destroyed";
    world->Step();
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    // A new object in the freed slot is not the old one.
    SceneObject* b = SceneObject::Create("B");
    EXPECT_FALSE(object);
    EXPECT_NE(Handle<SceneObject>(b).Id(), object.Id());
}

TEST_F(LifecycleTest, LookupsFindActiveObjectsAndComponentsInSceneOrder)
{
    Open(R"({"objects": [
        {"name": "Root", "children": [
            {"name": "Off", "active": false, "components": [{"type": "Probe", "text": "off"}]},
            {"name": "Label", "components": [{"type": "Probe", "text": "first"}],
             "children": [{"name": "Deep", "components": [{"type": "Probe", "text": "deep"}]}]}]},
        {"name": "Label", "components": [{"type": "Probe", "text": "second"}]}
    ]})");
    using spytest::Probe;
    EXPECT_EQ(world->FindObject("Off"), nullptr);
    EXPECT_EQ(world->FindObject("Label")->GetComponent<Probe>()->text, "first");
    EXPECT_EQ(world->FindFirst<Probe>()->text, "first");
    std::vector<Probe*> all;
    world->FindAll(all);
    // Off is inactive and left out, which leaves the first Label, Deep and the second Label in
    // that order: a nested object comes before the next root.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2]->text, "second");
    SceneObject* root = world->FindObject("Root");
    EXPECT_EQ(root->GetComponentInChildren<Probe>()->text, "first") << "inactive children are skipped, depth first";
}

TEST_F(LifecycleTest, HookUserCountsFollowComponentsInAndOut)
{
    Open(R"({"objects": []})");
    // TraceComponent overrides EveryFrame; a destroyed one no longer counts.
    EXPECT_EQ(world->HookUsers(HookBit::EveryFrame), 0u);
    SceneObject* a = SceneObject::Create("A");
    a->AddComponent<TraceComponent>();
    // Two components of one type on one object count separately, so the total is per component and
    // not per object.
    a->AddComponent<TraceComponent>();
    EXPECT_EQ(world->HookUsers(HookBit::EveryFrame), 2u);
    EXPECT_EQ(world->HookUsers(HookBit::UIClick), 0u);
    // GetComponent gives one of the two, so one user is left after the frame in which the
    // destruction takes effect.
    Destroy(a->GetComponent<TraceComponent>());
    world->Step();
    EXPECT_EQ(world->HookUsers(HookBit::EveryFrame), 1u);
    Destroy(a);
    world->Step();
    EXPECT_EQ(world->HookUsers(HookBit::EveryFrame), 0u);
}
