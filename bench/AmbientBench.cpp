/*
 * Times two kinds of animated frame, traffic and scrolling textures, and the loading of a large
 * .glb file. Both frame benchmarks fill a World, step it until it has settled, count the heap
 * allocations of 100 steps, and only then time single steps. The load benchmark writes its own
 * model to the temporary folder, reads it with plain tinygltf and then with the engine in every
 * iteration, and deletes the file at the end.
 */
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/GltfLoader.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spatial/BoxCollider.h"
#include "engine/spatial/Physics.h"
#include "game/ambient/CarController.h"
#include "game/ambient/ScrollTexture.h"
#include "game/ambient/TextureArrayLayerSetter.h"
#include "game/ambient/TrafficLight.h"
#include "game/ambient/WaypointSystem.h"
#include "tests/support/GltfBuilder.h"

// The engine compiles tinygltf with these; the class must look the same here.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

using namespace spy;

namespace {

// The boxes are placed on these layers and the masks given to every CarController are built from
// the same constants, so a box and the mask meant to find it change together.
constexpr int kCarLayer = 8;
constexpr int kLightLayer = 9;

SceneObject* Box(const std::string& name, Vec3 at, Vec3 size, int layer, SceneObject* parent = nullptr)
{
    SceneObject* o = SceneObject::Create(name, parent);
    o->SetLayer(layer);
    o->SetPosition(at);
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    // The size is assigned straight to the member after the component was added, so Refresh has to
    // come after it.
    box->Refresh();
    return o;
}

} // namespace

// One frame of traffic: 200 cars on 10 closed routes, each car casting its two look-out rays
// when it drives, and 50 traffic lights switching their lamps, with the physics world keeping
// up with every moved car. The world holds only what traffic uses.
static void BM_TrafficFrame(benchmark::State& state)
{
    World world;
    PhysicsWorld::Current();
    RegisterBuiltinMeshes();
    // Keeps log output from adding its cost to the measured frames. The setting is not tied to
    // this World, so it is switched back on at the end for whatever runs next.
    Log::SetEcho(false);
    for (int r = 0; r < 10; ++r) {
        SceneObject* route = SceneObject::Create("Route " + std::to_string(r));
        auto* system = route->AddComponent<WaypointSystem>();
        // Routes lie 30 units apart and each is 20 deep, which leaves a gap of 10: route 0 covers
        // z 0 to 20, route 1 covers 30 to 50.
        const float z0 = static_cast<float>(r) * 30.0f;
        // A 100 × 20 loop, waypoints every 5 units.
        std::vector<Vec3> corners = {{0, 0.5f, z0}, {0, 0.5f, z0 + 20}, {100, 0.5f, z0 + 20}, {100, 0.5f, z0}};
        // Walks the sides and wraps from the last corner to the first, which closes the loop. Each
        // side adds its start corner but not its end, because the next side begins there, so no
        // waypoint is doubled. The sides are 20, 100, 20 and 100 long, giving 4 + 20 + 4 + 20 = 48
        // waypoints.
        for (int side = 0; side < 4; ++side) {
            Vec3 a = corners[static_cast<std::size_t>(side)], b = corners[static_cast<std::size_t>((side + 1) % 4)];
            const int steps = static_cast<int>(glm::distance(a, b) / 5.0f);
            for (int k = 0; k < steps; ++k) {
                SceneObject* w = SceneObject::Create("W", route);
                w->SetPosition(a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps)));
                system->waypoints.emplace_back(w);
            }
        }
        // Cars start on every second waypoint, 10 units apart along the route. The highest index
        // is 38, which stays inside the 48 waypoints; more than 24 cars would run past the end.
        for (int c = 0; c < 20; ++c) {
            SceneObject* car = Box("Car", system->waypoints[static_cast<std::size_t>(c * 2)]->Position(),
                                   Vec3(1.8f, 1.4f, 3.9f), kCarLayer);
            auto* controller = car->AddComponent<CarController>();
            controller->waypointSystem = system;
            controller->carLayer = LayerMask::Of(kCarLayer);
            controller->trafficLightLayer = LayerMask::Of(kLightLayer);
        }
        // Lights stand at x = 10, 28, 46, 64 and 82, alternating between the two long sides. Their
        // red durations run from 3 to 7 and the even ones start red, so the lights of a route do
        // not all switch together.
        for (int l = 0; l < 5; ++l) {
            SceneObject* light = Box("Light", Vec3(10.0f + 18.0f * static_cast<float>(l), 0.5f, z0 + (l % 2) * 20.0f),
                                     Vec3(0.3f, 2.0f, 2.6f), kLightLayer);
            auto* tl = light->AddComponent<TrafficLight>();
            tl->redLightDuration = 3.0f + static_cast<float>(l);
            tl->startWithRedLight = l % 2 == 0;
            // Both lamps are child objects of the light and share the built-in cube. The cast is
            // needed because the renderer takes a pointer to a non-const mesh.
            for (const char* lamp : {"Red", "Green"}) {
                auto* renderer = SceneObject::Create(lamp, light)->AddComponent<MeshRenderer>();
                renderer->mesh = const_cast<Mesh*>(BuiltinMesh("Cube"));
                (std::string(lamp) == "Red" ? tl->redLight : tl->greenLight) = renderer;
            }
        }
    }
    // Long enough for queues to form at the lights and every list to reach its size.
    for (int i = 0; i < 600; ++i) world.Step();
    bench::AllocationScope allocs;
    for (int i = 0; i < 100; ++i) world.Step();
    // The total for all 100 frames, not an average. The right side is evaluated first, so the
    // allocations for the counter's own entry are not included.
    state.counters["allocs_in_100_frames"] = static_cast<double>(allocs.Count());
    for (auto _ : state) world.Step();
    Log::SetEcho(true);
}
BENCHMARK(BM_TrafficFrame)->Unit(benchmark::kMicrosecond);

// One frame of 1,000 scrolling materials (each renderer's own copy) and 1,000 layer setters
// writing their property blocks.
static void BM_TextureAnimationFrame(benchmark::State& state)
{
    World world;
    RegisterBuiltinMeshes();
    // All 2,000 renderers are given this one material, so it has to stay alive for as long as the
    // world is stepped.
    auto shared = std::make_unique<Material>();
    for (int i = 0; i < 1000; ++i) {
        SceneObject* water = SceneObject::Create("Water");
        auto* renderer = water->AddComponent<MeshRenderer>();
        renderer->mesh = const_cast<Mesh*>(BuiltinMesh("Quad"));
        renderer->material = shared.get();
        water->AddComponent<ScrollTexture>()->speedX = 0.1f;
        SceneObject* sign = SceneObject::Create("Sign");
        auto* signRenderer = sign->AddComponent<MeshRenderer>();
        signRenderer->mesh = const_cast<Mesh*>(BuiltinMesh("Quad"));
        signRenderer->material = shared.get();
        // Cycles through the layers 0 to 3, so neighbouring signs write different values.
        sign->AddComponent<TextureArrayLayerSetter>()->layerIndex = i % 4;
    }
    // Lets the work of the first frames finish, so that the count below shows what a settled frame
    // allocates.
    for (int i = 0; i < 10; ++i) world.Step();
    bench::AllocationScope allocs;
    for (int i = 0; i < 100; ++i) world.Step();
    state.counters["allocs_in_100_frames"] = static_cast<double>(allocs.Count());
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_TextureAnimationFrame)->Unit(benchmark::kMicrosecond);

namespace {

/// A .glb of about 70,000 vertices: 8 grid meshes of 96 × 96 vertices under a node hierarchy.
std::filesystem::path WriteBigGlb()
{
    spytest::GltfBuilder b;
    constexpr int kSide = 96;
    nlohmann::json children = nlohmann::json::array();
    for (int m = 0; m < 8; ++m) {
        std::vector<float> positions, normals, uvs;
        std::vector<std::uint32_t> indices;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Dividing by kSide - 1 makes the last row and column land exactly on 1. The mesh
                // number shifts the phase of the height wave, so the eight meshes differ in their
                // positions.
                const float u = static_cast<float>(x) / (kSide - 1), v = static_cast<float>(y) / (kSide - 1);
                positions.insert(positions.end(), {u, std::sin(u * 6.0f + static_cast<float>(m)) * 0.1f, v});
                normals.insert(normals.end(), {0.0f, 1.0f, 0.0f});
                uvs.insert(uvs.end(), {u, v});
            }
        for (int y = 0; y + 1 < kSide; ++y)
            for (int x = 0; x + 1 < kSide; ++x) {
                // Two triangles per grid cell, sharing the diagonal. The cell at x = 0, y = 0
                // gives 0, 96, 1 and 1, 96, 97. The loops stop one short because a cell also uses
                // the next row and column: 95 × 95 cells make 54,150 indices a mesh.
                const auto i = static_cast<std::uint32_t>(y * kSide + x);
                indices.insert(indices.end(), {i, i + kSide, i + 1, i + 1, i + kSide, i + kSide + 1});
            }
        nlohmann::json prim = {{"attributes",
                                {{"POSITION", b.Floats(positions, "VEC3", 3)},
                                 {"NORMAL", b.Floats(normals, "VEC3", 3)},
                                 {"TEXCOORD_0", b.Floats(uvs, "VEC2", 2)}}},
                               {"indices", b.Indices(indices, true)}};
        const int mesh = b.Mesh("Part " + std::to_string(m), nlohmann::json::array({prim}));
        // The rotation is a quaternion in x, y, z, w order, here 45 degrees about the Y axis. The
        // parts are collected first because the parent node below lists them as its children.
        children.push_back(b.Node({{"name", "Part " + std::to_string(m)},
                                   {"mesh", mesh},
                                   {"translation", {m * 1.1, 0, 0}},
                                   {"rotation", {0, 0.3826834, 0, 0.9238795}}},
                                  false));
    }
    b.Node({{"name", "Model"}, {"children", children}}, true);
    auto file = std::filesystem::temp_directory_path() / "spyglass-bench-70k.glb";
    std::vector<std::uint8_t> bytes = b.Glb();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. A file left from an earlier run is overwritten.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

// Loading a .glb of 73,728 vertices into scene objects (meshes, materials and the node
// hierarchy with its renderers), measured side by side with tinygltf alone parsing the same
// file. The benchmark's time is the engine's load; the counters give both and their ratio.
static void BM_GltfLoadIntoSceneObjects(benchmark::State& state)
{
    World world;
    const auto file = WriteBigGlb();
    double parse = 0.0, load = 0.0;
    std::size_t vertices = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            // The inner block destroys the reader and the model before t1 is taken, so tinygltf's
            // time includes freeing them. The engine's results live on past t2, and their release
            // is not timed.
            tinygltf::TinyGLTF reader;
            tinygltf::Model model;
            std::string err, warn;
            benchmark::DoNotOptimize(reader.LoadBinaryFromFile(&model, &err, &warn, file.string()));
        }
        auto t1 = std::chrono::steady_clock::now();
        auto loaded = LoadGltfBlueprint(file, "models/big.glb");
        std::unique_ptr<SceneObject> copy = loaded ? loaded.Value()->BuildCopy() : nullptr;
        auto t2 = std::chrono::steady_clock::now();
        // A null copy covers both a failed load and a failed build; the message tells them apart.
        // The check comes after t2 and so costs no measured time.
        if (!copy) {
            state.SkipWithError(loaded ? "no copy" : loaded.Message().c_str());
            break;
        }
        // Starts again in every iteration, so the counter reports the vertices of one load and not
        // a running sum.
        vertices = 0;
        for (const auto& mesh : loaded.Value()->meshes) vertices += mesh->positions.size();
        parse += Milliseconds(t1 - t0);
        load += Milliseconds(t2 - t1);
        // Only the engine's part is reported as the iteration's time; this goes together with
        // UseManualTime in the registration below.
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["tinygltf_ms"] = parse / n;
    state.counters["engine_ms"] = load / n;
    // Above 1 the engine takes longer than tinygltf alone: 30 ms against 20 ms gives 1.5.
    state.counters["ratio"] = load / parse;
    std::filesystem::remove(file);
}
BENCHMARK(BM_GltfLoadIntoSceneObjects)->UseManualTime()->Unit(benchmark::kMillisecond);
