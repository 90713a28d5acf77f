/*
 * Loads a scene holding two copies of one lamp blueprint, overrides parts of the first copy and
 * checks that the second keeps the blueprint's values. The same world then loads a run of broken
 * versions of that scene, and each must fail with a message naming the object or field at fault.
 * The order matters: the good scene has to be running first, because each failed load is also
 * checked to have left it in place.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/support/TestTypes.h"

using namespace spy;
using spytest::Probe;

TEST(BlueprintOverride, ACopysOverridesChangeObjectsInsideItAndBadOnesFailTheLoadNamingThem)
{
    RegisterEngineContent();
    spytest::TempContent content;
    content.SceneList({"Level"});
    // Shade starts at y = 1 with number 1, the values the later checks tell apart from the
    // overridden y = 2 and the second lamp's untouched y = 1.
    content.Write("blueprints/Lamp.json", R"({"type": "Blueprint", "object": {"name": "Lamp", "children": [
        {"name": "Shade", "position": [0, 1, 0], "components": [{"type": "Probe", "number": 1}],
         "children": [{"name": "Bulb", "components": [{"type": "Probe"}]}]}]}})");
    HeadlessConfig config;
    config.content = content.Root();
    auto made = CreateHeadlessWorld(std::move(config));
    ASSERT_TRUE(made) << made.Message();
    World& world = *made.Value().world;

    // Override paths start below the copy's root, so "Shade/Bulb" has no "Lamp 1" in front. The
    // bulb's target, Lamp 2, comes later in the list than the reference to it, so the reference
    // has to work across list order.
    content.Write("scenes/Level.json", R"({"objects": [
        {"name": "Lamp 1", "blueprint": "blueprints/Lamp", "overrides": [
            {"object": "Shade", "position": [0, 2, 0], "active": false, "components": [{"type": "Probe", "text": "set"}]},
            {"object": "Shade/Bulb", "components": [{"type": "Probe", "target": "Lamp 2"}, {"type": "TraceComponent"}]}]},
        {"name": "Lamp 2", "blueprint": "blueprints/Lamp"}]})");
    ASSERT_TRUE(world.LoadSceneNow("Level"));
    SceneObject* shade = world.FindPath("Lamp 1/Shade");
    ASSERT_NE(shade, nullptr);
    EXPECT_FLOAT_EQ(shade->LocalPosition().y, 2.0f);
    EXPECT_FALSE(shade->IsActiveSelf());
    EXPECT_EQ(shade->GetComponent<Probe>()->text, "set");
    EXPECT_EQ(shade->GetComponent<Probe>()->number, 1) << "what the override leaves out stays the blueprint's";
    SceneObject* bulb = world.FindPath("Lamp 1/Shade/Bulb");
    EXPECT_EQ(bulb->GetComponent<Probe>()->target.Get(), world.FindPath("Lamp 2")) << "references are the scene's";
    EXPECT_NE(bulb->GetComponent<spytest::TraceComponent>(), nullptr) << "a component the blueprint lacks is added";
    EXPECT_FLOAT_EQ(world.FindPath("Lamp 2/Shade")->LocalPosition().y, 1.0f) << "the other copy is as the blueprint";

    struct Case {
        const char* what;
        const char* scene;
        const char* error;
    } cases[] = {
        {"an object the copy lacks", R"({"objects": [{"name": "L", "blueprint": "blueprints/Lamp",
            "overrides": [{"object": "Shade/Nope", "position": [0, 0, 0]}]}]})",
         "object \"L\", field \"overrides[0]\": no object \"Shade/Nope\" in the copy"},
        {"an unknown key", R"({"objects": [{"name": "L", "blueprint": "blueprints/Lamp",
            "overrides": [{"object": "Shade", "children": []}]}]})",
         "object \"L/Shade\": unknown key \"children\" in an override"},
        {"no copy", R"({"objects": [{"name": "L", "overrides": []}]})", "\"overrides\" belong to a blueprint copy"},
        {"a value of the wrong type", R"({"objects": [{"name": "L", "blueprint": "blueprints/Lamp",
            "overrides": [{"object": "Shade", "components": [{"type": "Probe", "number": "x"}]}]}]})",
         "object \"L/Shade\", component \"Probe\", field \"number\": expected an integer, got a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewriting the same file means each load must read it afresh. These scenes call their
        // object "L", so finding "Lamp 1" afterwards proves the old scene is still the one
        // running.
        content.Write("scenes/Level.json", c.scene);
        auto r = world.LoadSceneNow("Level");
        ASSERT_FALSE(r);
        EXPECT_NE(r.Message().find(c.error), std::string::npos) << r.Message();
        EXPECT_NE(world.FindPath("Lamp 1"), nullptr) << "the running scene stays";
    }
}
