#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/AllocCounter.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/spatial/BoxCollider.h"
#include "engine/spatial/Camera.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/Physics.h"

namespace {

/// Both casts use this finite segment, so they see exactly the same rays.
constexpr float kRayLength = 5000.0f;
constexpr std::size_t kRayCount = 1024;
constexpr float kSpacing = 2.0f;

/// A world of `count` box colliders on a square grid in the XZ plane (rows of varied boxes under
/// one parent each), seen by a camera above one edge, and a fixed set of tap rays through it.
class RaycastScene {
public:
    explicit RaycastScene(int count)
    {
        auto side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        float extent = static_cast<float>(side) * kSpacing;
        int made = 0;
        for (int row = 0; made < count; ++row) {
            spy::SceneObject* parent = spy::SceneObject::Create("Row");
            // Configured while inactive, as the scene loader does, so each collider is added once.
            parent->SetActive(false);
            for (int column = 0; column < side && made < count; ++column, ++made) {
                spy::SceneObject* box = spy::SceneObject::Create("Box", parent);
                float height = 0.5f + 0.5f * static_cast<float>((row * 7 + column * 3) % 4);
                box->SetLocalPosition(
                    {static_cast<float>(column) * kSpacing, height * 0.5f, static_cast<float>(row) * kSpacing});
                box->SetLocalEulerAngles({0.0f, static_cast<float>((row + column) % 8) * 11.25f, 0.0f});
                box->AddComponent<spy::BoxCollider>()->size = {1.0f, height, 1.0f};
            }
            parent->SetActive(true);
        }

        spy::SceneObject* eye = spy::SceneObject::Create("Camera");
        spy::Vec3 centre{extent * 0.5f, 0.0f, extent * 0.5f};
        eye->SetPosition(centre + spy::Vec3(0.0f, 0.6f * extent + 5.0f, -0.6f * extent - 5.0f));
        eye->SetRotation(spy::LookRotation(centre - eye->Position()));
        spy::Camera* camera = eye->AddComponent<spy::Camera>();

        // Taps spread over the screen by a fixed sequence.
        std::uint32_t state = 12345u;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
        };
        for (std::size_t i = 0; i < kRayCount; ++i) {
            spy::Vec2 tap{next() * static_cast<float>(camera->PixelWidth()),
                          next() * static_cast<float>(camera->PixelHeight())};
            rays.push_back(camera->ScreenPointToRay(tap));
        }

        // The first cast settles the broadphase tree; do it before either timing starts.
        spy::RaycastHit hit;
        for (const spy::Ray& ray : rays) hits += physics.Raycast(ray, hit, kRayLength) ? 1 : 0;
    }

    spy::World world;
    spy::PhysicsWorld& physics = spy::PhysicsWorld::Current();
    std::vector<spy::Ray> rays;
    std::size_t hits = 0;
};

void BM_RaycastSpyglass(benchmark::State& state)
{
    RaycastScene scene(static_cast<int>(state.range(0)));
    spy::RaycastHit hit;
    std::uint64_t allocations = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        bench::AllocationScope scope;
        bool got = scene.physics.Raycast(scene.rays[i], hit, kRayLength);
        allocations += scope.Count();
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(hit);
        i = (i + 1) % kRayCount;
    }
    state.counters["allocs_per_cast"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["hit_ratio"] = static_cast<double>(scene.hits) / static_cast<double>(kRayCount);
}

void BM_RaycastRawBullet(benchmark::State& state)
{
    RaycastScene scene(static_cast<int>(state.range(0)));
    btCollisionWorld& bullet = scene.physics.BulletWorld();
    std::vector<btVector3> from, to;
    for (const spy::Ray& ray : scene.rays) {
        spy::Vec3 end = ray.GetPoint(kRayLength);
        from.emplace_back(ray.origin.x, ray.origin.y, ray.origin.z);
        to.emplace_back(end.x, end.y, end.z);
    }
    std::uint64_t allocations = 0;
    std::size_t hits = 0, i = 0;
    for (auto _ : state) {
        bench::AllocationScope scope;
        btCollisionWorld::ClosestRayResultCallback result(from[i], to[i]);
        result.m_collisionFilterMask = static_cast<int>(spy::PhysicsWorld::kDefaultRaycastLayers);
        bullet.rayTest(from[i], to[i], result);
        allocations += scope.Count();
        hits += result.hasHit() ? 1 : 0;
        benchmark::DoNotOptimize(result.m_closestHitFraction);
        i = (i + 1) % kRayCount;
    }
    state.counters["allocs_per_cast"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// Interleaved, so each world size is measured both ways back to back.
[[maybe_unused]] const bool kRegistered = [] {
    for (int count : {100, 1000, 10000, 100000}) {
        benchmark::RegisterBenchmark("BM_RaycastSpyglass", BM_RaycastSpyglass)->Arg(count);
        benchmark::RegisterBenchmark("BM_RaycastRawBullet", BM_RaycastRawBullet)->Arg(count);
    }
    return true;
}();

} // namespace
