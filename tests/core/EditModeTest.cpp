/*
 * Builds one small scene from JSON in a headless world, with edit mode on or off, and checks which
 * hooks run. Start writes the scene, creates the world, sets the mode, empties the trace and only
 * then loads, so the trace holds just what loading and later steps add. One test expects no trace
 * entry from the game's component while ray casts, rendering and the main camera still work; the
 * other expects the usual order from creation to first frame.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/Physics.h"
#include "tests/support/TestTypes.h"

using namespace spy;
using spytest::TraceComponent;

namespace {

/// A scene of a traced component, a collider and a renderer, built in a world in edit mode or not.
struct EditModeTest : ::testing::Test {
    // Declared before the world and so destroyed after it: the content files outlast the world
    // that reads them.
    spytest::TempContent content;
    HeadlessWorld made;

    void Start(bool editMode)
    {
        RegisterEngineContent();
        content.SceneList({"Room"});
        content.Write("scenes/Room.json", R"({"objects": [
            {"name": "Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
            {"name": "Box", "components": [
                {"type": "TraceComponent"}, {"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "builtin/Cube"}],
             "children": [{"name": "Later", "active": false, "components": [{"type": "TraceComponent"}]}]}]})");
        HeadlessConfig config;
        config.content = content.Root();
        auto world = CreateHeadlessWorld(std::move(config));
        ASSERT_TRUE(world) << world.Message();
        made = std::move(world).Value();
        made.world->SetEditMode(editMode);
        // The trace is reached through a static call and outlives a single test, so entries left
        // by an earlier one would spoil the comparison.
        TraceComponent::Trace().clear();
        ASSERT_TRUE(made.world->LoadSceneNow("Room"));
    }
};

} // namespace

TEST_F(EditModeTest, TheSceneStandsAsBuiltWithOnlyThePlatformsHooksRunning)
{
    Start(true);
    World& world = *made.world;
    world.Step();
    world.Step();
    SceneObject* box = world.FindObject("Box");
    ASSERT_NE(box, nullptr);
    // Activation, a component added, enabling and destruction: no component hook of the game runs.
    box->FindChild("Later")->SetActive(true);
    box->AddComponent<TraceComponent>();
    box->GetComponent<TraceComponent>()->SetEnabled(false);
    box->GetComponent<TraceComponent>()->SetEnabled(true);
    Destroy(box->FindChild("Later"));
    // Destruction takes effect during a step, so without this one a destroy hook could not yet
    // have shown up in the trace.
    world.Step();
    EXPECT_EQ(TraceComponent::Trace(), std::vector<std::string>{}) << "no creation, start, frame or destroy hook";

    // The platform's own do run: the collider takes rays, the renderer draws, the camera is main.
    RaycastHit hit;
    EXPECT_TRUE(PhysicsWorld::Current().Raycast(Ray{Vec3(0, 0, -5), Vec3(0, 0, 1)}, hit));
    EXPECT_EQ(hit.collider ? &hit.collider->Owner() : nullptr, box);
    EXPECT_EQ(RenderWorld::Current().Renderers().size(), 1u);
    EXPECT_NE(Camera::Main(), nullptr);
}

TEST_F(EditModeTest, OutsideEditModeTheSameSceneRunsItsHooks)
{
    Start(false);
    made.world->Step();
    const std::vector<std::string>& trace = TraceComponent::Trace();
    // Only the first four entries are compared. The child "Later" starts inactive and adds none of
    // them.
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 4),
              (std::vector<std::string>{"Box:OnCreate", "Box:OnEnable", "Box:OnStart", "Box:EveryFrame"}));
}
