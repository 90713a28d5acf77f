/*
 * Checks which object a lookup by name returns when several share the name, and how activity,
 * renaming, keeping across loads and destruction change the answer. FindObject skips inactive and
 * dying objects, while SceneObject::Named reads an index that holds an object until it is freed,
 * in a scene or not. The steps build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/support/SceneWorld.h"

using spy::SceneObject;

TEST(FindObject, ByNameFindsTheFirstActiveObjectInSceneOrder)
{
    spytest::SceneWorld scene;
    scene.Start({{"objects", nlohmann::json::array()}});
    spy::World& world = scene.World();
    SceneObject* a = SceneObject::Create("A");
    SceneObject* banner = SceneObject::Create("Banner", a);
    EXPECT_EQ(world.FindObject("Banner"), banner);
    EXPECT_EQ(world.FindObject("Nobody"), nullptr);

    a->SetActive(false);
    EXPECT_EQ(world.FindObject("Banner"), nullptr) << "inactive in the hierarchy";
    a->SetActive(true);

    // Several live objects of one name: the active scene's first in pre-order, then the persistent one's.
    SceneObject* kept = SceneObject::Create("Banner");
    spy::KeepAcrossSceneLoads(kept);
    // The active scene ends up with the roots A with `banner` below it, `later`, and Early with
    // `deep` below it. Deactivating or renaming the current match moves the answer on to the next:
    // banner, later, deep, kept.
    SceneObject* later = SceneObject::Create("Banner");
    SceneObject* deep = SceneObject::Create("Banner", SceneObject::Create("Early"));
    (void)later;
    (void)deep;
    EXPECT_EQ(world.FindObject("Banner"), banner);
    banner->SetActive(false);
    EXPECT_EQ(world.FindObject("Banner"), later);
    later->SetName("Renamed");
    EXPECT_EQ(world.FindObject("Renamed"), later);
    EXPECT_EQ(world.FindObject("Banner"), deep) << "pre-order: a root's children before the roots after it";
    deep->SetActive(false);
    EXPECT_EQ(world.FindObject("Banner"), kept) << "the persistent scene comes after the active one";

    // Being destroyed counts as gone at once, and so does everything below it.
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* child = SceneObject::Create("Child", parent);
    EXPECT_EQ(world.FindObject("Child"), child);
    spy::Destroy(parent);
    EXPECT_EQ(world.FindObject("Child"), nullptr);
    world.Step();
    EXPECT_EQ(world.FindObject("Child"), nullptr);
    EXPECT_TRUE(SceneObject::Named("Child").empty()) << "freed objects leave the index";

    auto detached = SceneObject::CreateDetached("Loose");
    EXPECT_EQ(world.FindObject("Loose"), nullptr) << "in no scene";
    EXPECT_EQ(SceneObject::Named("Loose").size(), 1u);
}
