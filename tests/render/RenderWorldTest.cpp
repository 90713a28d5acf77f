#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;
using spy::RenderWorld;

namespace {

json CubesScene(int count)
{
    json objects = json::array();
    for (int i = 0; i < count; ++i)
        objects.push_back({{"name", "Cube " + std::to_string(i)},
                           {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", "builtin/Cube"}}})}});
    return {{"objects", objects}};
}

} // namespace

TEST(RenderWorldList, RepeatedLevelLoadsKeepTheListBoundedWithoutAnyoneReadingIt)
{
    // A headless run never asks for the list, so only removals themselves can close its gaps.
    constexpr int kCubes = 40;
    spytest::SceneWorld scene;
    scene.Start(CubesScene(kCubes));
    scene.Frames(1);
    std::size_t most = 0;
    for (int cycle = 0; cycle < 500; ++cycle) {
        ASSERT_TRUE(scene.World().LoadSceneNow("After"));
        ASSERT_TRUE(scene.World().LoadSceneNow("Test"));
        scene.Frames(1);
        most = std::max(most, RenderWorld::Current().SlotCount());
    }
    EXPECT_EQ(RenderWorld::Current().RendererCount(), static_cast<std::size_t>(kCubes));
    EXPECT_LE(most, 2 * kCubes + RenderWorld::kCompactFloor) << "500 loads of 40 renderers leave no trail of gaps";
    auto listed = RenderWorld::Current().Renderers();
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(kCubes));
    for (int i = 0; i < kCubes; ++i) EXPECT_EQ(listed[i]->Name(), "Cube " + std::to_string(i)) << "order is kept";
}

TEST(RenderWorldList, ClosingGapsOnRemovalKeepsTheOrderOfTheRenderersThatStay)
{
    spytest::SceneWorld scene;
    scene.Start(CubesScene(200));
    scene.Frames(1);
    // Every renderer but each tenth goes away one by one, enough for removals to compact the list.
    for (int i = 0; i < 200; ++i)
        if (i % 10 != 0) scene.Find("Cube " + std::to_string(i))->SetActive(false);
    EXPECT_LT(RenderWorld::Current().SlotCount(), 200u) << "removals alone closed the gaps";
    std::vector<std::string> names;
    for (spy::Renderer* r : RenderWorld::Current().Renderers()) names.push_back(r->Name());
    std::vector<std::string> expected;
    for (int i = 0; i < 200; i += 10) expected.push_back("Cube " + std::to_string(i));
    EXPECT_EQ(names, expected);
    // A renderer enabled again goes to the end, and one removed after a compaction is found at its new place.
    scene.Find("Cube 5")->SetActive(true);
    scene.Find("Cube 10")->SetActive(false);
    names.clear();
    for (spy::Renderer* r : RenderWorld::Current().Renderers()) names.push_back(r->Name());
    expected.erase(expected.begin() + 1);
    expected.push_back("Cube 5");
    EXPECT_EQ(names, expected);
}
