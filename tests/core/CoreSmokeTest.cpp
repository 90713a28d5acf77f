/*
 * Takes one traced component through creation, a frame, deactivation and destruction, and checks
 * the exact order of its hooks.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/support/TraceComponent.h"

using namespace spy;
using spytest::TraceComponent;

TEST(CoreSmoke, HooksRun)
{
    World world;
    TraceComponent::Trace().clear();
    SceneObject* o = SceneObject::Create("A");
    o->AddComponent<TraceComponent>();
    world.Step();
    o->SetActive(false);
    world.Step();
    // The object is already inactive, so destroying it adds OnDestroy but no second OnDisable.
    Destroy(o);
    world.Step();
    std::vector<std::string> expected{"A:OnCreate",       "A:OnEnable",  "A:OnStart",  "A:EveryFrame",
                                      "A:LateEveryFrame", "A:OnDisable", "A:OnDestroy"};
    EXPECT_EQ(TraceComponent::Trace(), expected);
}
