/*
 * Tests 2D boxes in two ways: OverlapPoint asks one box whether it covers a point, and PickPoint2D
 * asks the physics world which box wins there. Boxes are built on scene objects in the fixture's
 * World, then moved, turned, scaled, disabled or destroyed through their owner. Smaller z counts
 * as nearer to the camera when boxes overlap.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/spatial/BoxCollider2D.h"
#include "engine/spatial/Physics.h"

using namespace spy;

namespace {

class BoxCollider2DTest : public ::testing::Test {
protected:
    BoxCollider2D* Box(const char* name, Vec3 position, Vec2 size = Vec2(1.0f))
    {
        SceneObject* o = SceneObject::Create(name);
        o->SetPosition(position);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->size = size;
        return box;
    }

    // Members are initialised in declaration order, so the World is constructed before
    // PhysicsWorld::Current() is called below.
    World world;
    PhysicsWorld& physics = PhysicsWorld::Current();
};

TEST_F(BoxCollider2DTest, OverlapFollowsPositionTurnAndScale)
{
    struct Case {
        const char* name;
        Vec3 position;
        float turnZ;
        Vec3 scale;
        Vec2 offset;
        Vec2 size;
        Vec2 point;
        bool inside;
    };
    // Scale applies to the offset before the turn, and position comes last: offset (1, 0) scaled
    // by 2 is (2, 0), turned 90 degrees it is (0, 2), and from (1, 1) the centre lands on (1, 3).
    // For the 45 degree case, a unit box's corner lies 0.707 from the centre, so 0.7 on the axis
    // is inside, while (0.45, 0.45) is 0.636 out along a face normal whose face lies at 0.5.
    const Case cases[] = {
        {"centre", {0, 0, 0}, 0, {1, 1, 1}, {0, 0}, {1, 1}, {0, 0}, true},
        {"on the edge", {0, 0, 0}, 0, {1, 1, 1}, {0, 0}, {1, 1}, {0.5f, 0}, true},
        {"just outside", {0, 0, 0}, 0, {1, 1, 1}, {0, 0}, {1, 1}, {0.51f, 0}, false},
        {"moved", {3, -2, 7}, 0, {1, 1, 1}, {0, 0}, {2, 1}, {3.9f, -2.4f}, true},
        {"moved, old place", {3, -2, 7}, 0, {1, 1, 1}, {0, 0}, {2, 1}, {0, 0}, false},
        {"wide box turned 90", {0, 0, 0}, 90, {1, 1, 1}, {0, 0}, {4, 1}, {0, 1.8f}, true},
        {"wide box turned 90, old extent", {0, 0, 0}, 90, {1, 1, 1}, {0, 0}, {4, 1}, {1.8f, 0}, false},
        {"turned 45, corner now on the axis", {0, 0, 0}, 45, {1, 1, 1}, {0, 0}, {1, 1}, {0.7f, 0}, true},
        {"turned 45, old corner", {0, 0, 0}, 45, {1, 1, 1}, {0, 0}, {1, 1}, {0.45f, 0.45f}, false},
        {"scaled", {0, 0, 0}, 0, {3, 0.5f, 1}, {0, 0}, {1, 1}, {1.4f, 0.2f}, true},
        {"scaled, thinner", {0, 0, 0}, 0, {3, 0.5f, 1}, {0, 0}, {1, 1}, {0, 0.3f}, false},
        {"mirrored", {0, 0, 0}, 0, {-1, 1, 1}, {1, 0}, {1, 1}, {-1, 0}, true},
        {"offset scales and turns", {1, 1, 0}, 90, {2, 2, 1}, {1, 0}, {1, 1}, {1, 3}, true},
        {"offset scales and turns, unturned", {1, 1, 0}, 90, {2, 2, 1}, {1, 0}, {1, 1}, {3, 1}, false},
        {"zero scale", {0, 0, 0}, 0, {0, 1, 1}, {0, 0}, {1, 1}, {0.1f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCollider2D* box = Box("Box", c.position, c.size);
        box->offset = c.offset;
        box->Owner().SetLocalEulerAngles({0, 0, c.turnZ});
        box->Owner().SetLocalScale(c.scale);
        EXPECT_EQ(box->OverlapPoint(c.point), c.inside);
        Destroy(&box->Owner());
        world.Step();
    }
}

TEST_F(BoxCollider2DTest, SwitchedOffBoxesAreNotPicked)
{
    BoxCollider2D* box = Box("Box", {0, 0, 0});
    ASSERT_EQ(physics.PickPoint2D({0, 0}), box);
    box->SetEnabled(false);
    EXPECT_FALSE(box->OverlapPoint({0, 0}));
    EXPECT_EQ(physics.PickPoint2D({0, 0}), nullptr);
    box->SetEnabled(true);
    box->Owner().SetActive(false);
    EXPECT_FALSE(box->OverlapPoint({0, 0}));
    EXPECT_EQ(physics.PickPoint2D({0, 0}), nullptr);
    box->Owner().SetActive(true);
    EXPECT_EQ(physics.PickPoint2D({0, 0}), box);
    // No step runs between Destroy and the pick, so a destroyed owner's box must drop out at once.
    Destroy(&box->Owner());
    EXPECT_EQ(physics.PickPoint2D({0, 0}), nullptr);
}

TEST_F(BoxCollider2DTest, PickTakesTheNearestToTheCameraThenTheLastEnabled)
{
    BoxCollider2D* back = Box("Back", {0, 0, 5}, Vec2(4.0f));
    BoxCollider2D* front = Box("Front", {0.5f, 0, -1});
    // Back spans x from -2 to 2 and Front from 0 to 1, so 0.2 hits both and 1.5 hits Back alone.
    EXPECT_EQ(physics.PickPoint2D({0.2f, 0}), front);
    EXPECT_EQ(physics.PickPoint2D({1.5f, 0}), back);
    EXPECT_EQ(physics.PickPoint2D({3, 0}), nullptr);

    front->Owner().SetLayer(SceneObject::kIgnoreRaysLayer);
    // The default mask leaves this layer out; the explicit mask below selects it alone.
    EXPECT_EQ(physics.PickPoint2D({0.2f, 0}), back);
    EXPECT_EQ(physics.PickPoint2D({0.2f, 0}, 1u << SceneObject::kIgnoreRaysLayer), front);
    front->Owner().SetLayer(0);

    BoxCollider2D* level = Box("Level", {0, 0, -1}, Vec2(2.0f));
    EXPECT_EQ(physics.PickPoint2D({0.2f, 0}), level);
    // Level and Front tie at z -1, so enabling order decides. Switching Front off and on makes it
    // the last enabled.
    front->SetEnabled(false);
    front->SetEnabled(true);
    EXPECT_EQ(physics.PickPoint2D({0.2f, 0}), front);
}

} // namespace
