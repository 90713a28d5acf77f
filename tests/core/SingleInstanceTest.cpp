#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

using namespace spy;

namespace {

/// A single instance; the pings delivered to any keeper are counted for the whole run.
class Keeper : public Component {
    SPY_TYPE(Keeper, Component)
    static Handle<Keeper> Instance;
    static inline int pings = 0;
    bool registered = false;
    void Ping() { ++pings; }

protected:
    void OnCreate() override { registered = ClaimSingleInstance(Instance, this); }
};

Handle<Keeper> Keeper::Instance;

SPY_DEFINE_TYPE(Keeper) { t.Operation<&Keeper::Ping>("Ping"); }

/// In the frame it is armed for, asks for the live keeper's destruction and then makes a new keeper.
class Replacer : public Component {
    SPY_TYPE(Replacer, Component)
    std::uint64_t frame = 0;
    Keeper* newcomer = nullptr;

protected:
    void EveryFrame() override
    {
        if (World::Current().Time().FrameCount() != frame) return;
        if (Keeper* live = Keeper::Instance.Get()) Destroy(&live->Owner());
        newcomer = SceneObject::Create("Newcomer")->AddComponent<Keeper>();
    }
};

SPY_DEFINE_TYPE(Replacer) {}

} // namespace

TEST(SingleInstance, APredecessorWhoseDestructionIsPendingStillCountsAsLiveAndGetsItsDueCall)
{
    World world;
    world.Time().SetFixedStep(0.1f);
    Keeper::pings = 0;
    Keeper* first = SceneObject::Create("First")->AddComponent<Keeper>();
    ASSERT_TRUE(first->registered);
    Keeper* second = SceneObject::Create("Second")->AddComponent<Keeper>();
    EXPECT_FALSE(second->registered) << "a newcomer beside a live instance destroys itself";
    world.Step();

    // The first keeper's ping falls due in the frame in which its destruction is asked for.
    first->CallLater("Ping", 0.2f);
    Replacer* replacer = SceneObject::Create("Replacer")->AddComponent<Replacer>();
    replacer->frame = world.Time().FrameCount() + 2;
    Handle<Keeper> firstHandle(first);
    world.Step();
    EXPECT_EQ(Keeper::pings, 0);
    world.Step();
    ASSERT_NE(replacer->newcomer, nullptr);
    EXPECT_EQ(Keeper::pings, 1) << "a delayed call due in that frame still fires";
    EXPECT_FALSE(firstHandle) << "the destruction took effect at the end of that frame";
    EXPECT_FALSE(Keeper::Instance) << "the newcomer saw a live predecessor and did not take its place";
    EXPECT_EQ(world.FindObject("Newcomer"), nullptr) << "the newcomer destroyed its own object";

    // The next newcomer finds no live instance and registers.
    Keeper* third = SceneObject::Create("Third")->AddComponent<Keeper>();
    EXPECT_TRUE(third->registered);
    EXPECT_EQ(Keeper::Instance.Get(), third);
    world.Step();
    EXPECT_EQ(Keeper::pings, 1);
}
