#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/spatial/BoxCollider.h"
#include "game/ambient/CarController.h"

// The street's traffic over minutes: no car drives through another, at the bends where a queue
// from the lights reaches round the corner, at the lights, or between the lanes.

using spy::Vec3;

namespace {

/// Whether the footprints (on the ground, x and z) of two cars' box colliders overlap.
bool Overlap(const spy::SceneObject& a, const spy::SceneObject& b)
{
    auto half = [](const spy::SceneObject& o) {
        const spy::BoxCollider* box = o.GetComponent<spy::BoxCollider>();
        return box ? box->size * 0.5f * o.LossyScale() : Vec3(0.0f);
    };
    const Vec3 ha = half(a), hb = half(b);
    const Vec3 d = b.Position() - a.Position();
    for (Vec3 axis : {a.Right(), a.Forward(), b.Right(), b.Forward()}) {
        axis.y = 0.0f;
        if (glm::length(axis) < 1e-6f) continue;
        axis = glm::normalize(axis);
        auto reach = [&](const spy::SceneObject& o, Vec3 h) {
            return h.x * std::abs(glm::dot(o.Right(), axis)) + h.z * std::abs(glm::dot(o.Forward(), axis));
        };
        if (std::abs(glm::dot(d, axis)) > reach(a, ha) + reach(b, hb)) return false;
    }
    return true;
}

} // namespace

TEST(ShippedTraffic, InTwoMinutesNoCarDrivesThroughAnother)
{
    spy::HeadlessConfig config;
    config.content = SPYGLASS_BUILT_CONTENT;
    config.fixedStep = 1.0f / 60.0f;
    config.prefs = spy::PreferencesStore::OpenInMemory();
    auto made = spy::CreateHeadlessWorld(std::move(config));
    ASSERT_TRUE(made) << made.Message();
    spy::HeadlessWorld hw = std::move(made).Value();
    ASSERT_TRUE(hw.world->LoadSceneNow("Street"));
    std::vector<CarController*> cars;
    hw.world->FindAll(cars);
    ASSERT_EQ(cars.size(), 13u);
    std::vector<Vec3> start;
    for (CarController* car : cars) start.push_back(car->Owner().Position());
    std::vector<float> travelled(cars.size(), 0.0f);
    int overlaps = 0;
    std::string first;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        std::vector<Vec3> before;
        for (CarController* car : cars) before.push_back(car->Owner().Position());
        hw.world->Step();
        for (std::size_t i = 0; i < cars.size(); ++i) {
            travelled[i] += glm::distance(before[i], cars[i]->Owner().Position());
            for (std::size_t j = i + 1; j < cars.size(); ++j)
                if (Overlap(cars[i]->Owner(), cars[j]->Owner()) && overlaps++ == 0)
                    first = cars[i]->Owner().Name() + " and " + cars[j]->Owner().Name() + " at frame " +
                            std::to_string(frame);
        }
    }
    EXPECT_EQ(overlaps, 0) << "frames of overlapping cars, the first: " << first;
    // And the traffic flows: every car has gone a good way round its block.
    for (std::size_t i = 0; i < cars.size(); ++i)
        EXPECT_GT(travelled[i], 60.0f) << cars[i]->Owner().Name() << " stood still";
}
