#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ComponentPool.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

using namespace spy;

namespace {

class Counter : public Component {
    SPY_TYPE(Counter, Component)
    int ticks = 0;

protected:
    void EveryFrame() override { ++ticks; }
};
SPY_DEFINE_TYPE(Counter) {}

/// A component whose Component part is not at the start of the object.
struct Tally {
    virtual ~Tally() = default;
    std::vector<int> seen{1, 2, 3};
};
#if defined(__GNUC__) && !defined(__clang__)
// GCC takes the delete of the Component part for a free of a pointer into the object; the
// component's delete finds the object's start itself.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#endif
class LateCounter : public Tally, public Component {
    SPY_TYPE(LateCounter, Component)
    int ticks = 0;

protected:
    void LateEveryFrame() override { ++ticks; }
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
SPY_DEFINE_TYPE(LateCounter) {}

std::vector<std::uintptr_t> Addresses(const std::vector<Counter*>& components)
{
    std::vector<std::uintptr_t> out;
    for (Counter* c : components) out.push_back(reinterpret_cast<std::uintptr_t>(c));
    return out;
}

std::vector<Counter*> MakeCounters(int n)
{
    std::vector<Counter*> made;
    for (int i = 0; i < n; ++i) made.push_back(SceneObject::Create("C")->AddComponent<Counter>());
    return made;
}

} // namespace

TEST(ComponentPool, HandsOutTheLowestFreeSlotFirstAcrossChunks)
{
    ComponentPool pool(200, 8);
    std::vector<void*> slots;
    // 64 KB chunks of 200-byte slots: this spans several chunks.
    for (int i = 0; i < 1000; ++i) slots.push_back(pool.Allocate());
    EXPECT_EQ(pool.LiveCount(), 1000u);
    for (std::size_t i = 1; i < 300; ++i)
        EXPECT_EQ(static_cast<std::byte*>(slots[i]) - static_cast<std::byte*>(slots[i - 1]), 200) << i;
    EXPECT_EQ(std::set<void*>(slots.begin(), slots.end()).size(), slots.size());
    // Freed out of order, taken back lowest first.
    ComponentPool::Free(slots[700]);
    ComponentPool::Free(slots[5]);
    ComponentPool::Free(slots[400]);
    EXPECT_EQ(pool.Allocate(), slots[5]);
    EXPECT_EQ(pool.Allocate(), slots[400]);
    EXPECT_EQ(pool.Allocate(), slots[700]);
    for (void* p : slots) ComponentPool::Free(p);
    EXPECT_EQ(pool.LiveCount(), 0u);
    // Emptied chunks went back to the heap; the pool fills again from its first slot.
    EXPECT_EQ(pool.Allocate(), slots[0]);
}

TEST(ComponentPool, ComponentsWithAFrameHookLieInTheOrderTheFrameCallsThem)
{
    World world;
    std::vector<Counter*> first = MakeCounters(300);
    std::vector<std::uintptr_t> firstAt = Addresses(first);
    EXPECT_TRUE(std::is_sorted(firstAt.begin(), firstAt.end()));
    world.Step();
    for (Counter* c : first) EXPECT_EQ(c->ticks, 1);

    // A scene's worth destroyed out of order, then another made: it takes the same memory, in order.
    for (std::size_t i = 0; i < first.size(); i += 2) Destroy(&first[i]->Owner());
    for (std::size_t i = 1; i < first.size(); i += 2) Destroy(&first[i]->Owner());
    world.Step();
    std::vector<std::uintptr_t> secondAt = Addresses(MakeCounters(300));
    EXPECT_EQ(secondAt, firstAt);
}

TEST(ComponentPool, AComponentWithAnotherBaseFirstIsFreedWhole)
{
    World world;
    SceneObject* o = SceneObject::Create("L");
    auto* c = o->AddComponent<LateCounter>();
    world.Step();
    EXPECT_EQ(c->ticks, 1);
    EXPECT_EQ(c->seen.size(), 3u);
    Handle<LateCounter> handle(c);
    Destroy(o);
    world.Step();
    EXPECT_TRUE(handle.IsNone());
    // The memory went back to the pool: the next one takes it.
    auto* again = SceneObject::Create("L")->AddComponent<LateCounter>();
    EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(c));
}
