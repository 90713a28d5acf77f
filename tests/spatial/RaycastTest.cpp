/*
 * Casts rays at boxes, spheres, capsules and meshes and checks what is hit, how far away, where
 * and with which normal. Scene objects are built through the fixture, their colliders enter the
 * current PhysicsWorld, and Cast turns a query into the hit object's name while leaving the
 * details in the shared `hit`. Tests that try several shapes in one place destroy each shape and
 * step the world before building the next. The last test compares the engine's float results with
 * double-precision formulas, at ranges where rounding matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/spatial/BoxCollider.h"
#include "engine/spatial/CapsuleCollider.h"
#include "engine/spatial/Collider.h"
#include "engine/spatial/MeshCollider.h"
#include "engine/spatial/Physics.h"
#include "engine/spatial/SphereCollider.h"

using namespace spy;

namespace {

// Compares component by component with an absolute tolerance, so a failure names the axis that is
// off.
void ExpectNear(Vec3 actual, Vec3 expected, float eps = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// The cast drops const so that the result can be assigned to a collider's `mesh`. The tests only
// assign it and do not write through it.
Mesh* Builtin(const char* name) { return const_cast<Mesh*>(BuiltinMesh(name)); }

class RaycastTest : public ::testing::Test {
protected:
    SceneObject* Object(const char* name, Vec3 position, SceneObject* parent = nullptr)
    {
        SceneObject* o = SceneObject::Create(name, parent);
        o->SetPosition(position);
        return o;
    }
    /// An object at `position` set up by `build` while inactive, as a scene load would, then activated.
    SceneObject* Built(const char* name, Vec3 position, const std::function<void(SceneObject&)>& build)
    {
        SceneObject* o = Object(name, position);
        // Colliders take in their fields when they enter the physics world. Building while
        // inactive lets `build` set size, radius or mesh first, so no Refresh is needed
        // afterwards.
        o->SetActive(false);
        build(*o);
        o->SetActive(true);
        return o;
    }
    // With the default size the faces lie 0.5 from the centre, so a box at z = 5 is met at z = 4.5
    // by a ray along +Z.
    BoxCollider* Box(const char* name, Vec3 position, Vec3 size = Vec3(1.0f))
    {
        return Built(name, position, [&](SceneObject& o) { o.AddComponent<BoxCollider>()->size = size; })
            ->GetComponent<BoxCollider>();
    }
    /// Casts along `direction` and returns the name of the object hit, or "" for a miss.
    std::string Cast(Vec3 origin, Vec3 direction, float maxDistance = PhysicsWorld::kUnlimited,
                     std::uint32_t mask = PhysicsWorld::kDefaultRaycastLayers)
    {
        // Normalising here lets callers pass a direction of another length and still read
        // `hit.distance` in world units. A zero vector cannot be tested through this helper,
        // because normalising it gives no usable direction.
        bool got = physics.Raycast({origin, glm::normalize(direction)}, hit, maxDistance, mask);
        // `hit` is reused between casts, so a miss must clear the collider left by an earlier hit.
        EXPECT_EQ(got, hit.collider != nullptr);
        return got ? hit.collider->Name() : std::string();
    }

    World world;
    // Members are initialised in declaration order, so `world` must stay above this line for
    // Current() to be asked once the World exists.
    PhysicsWorld& physics = PhysicsWorld::Current();
    RaycastHit hit;
};

TEST_F(RaycastTest, HitsTheNearestColliderWithinReach)
{
    // Added farthest first, so returning the first collider added would give the wrong name.
    Box("Far", {0, 0, 15});
    Box("Middle", {0, 0, 10});
    Box("Near", {0, 0, 5});
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), "Near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    ExpectNear(hit.point, {0, 0, 4.5f});
    ExpectNear(hit.normal, {0, 0, -1});
    // From the other side the order reverses: Far's back face at z = 15.5 comes first, and the
    // normal turns to +Z.
    EXPECT_EQ(Cast({0, 0, 30}, {0, 0, -1}), "Far");
    ExpectNear(hit.normal, {0, 0, 1});
    // Near's face is 4.5 away, so reaches of 4.4 and 4.6 bracket it. The short cast must also
    // reset `hit`, which still holds Far.
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 4.4f), "");
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 4.6f), "Near");
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, -1}), "");
    EXPECT_EQ(Cast({0, 2, 0}, {0, 0, 1}), "");
}

TEST_F(RaycastTest, LayerMasksSelectWhatIsHit)
{
    struct Case {
        int layer;
        std::uint32_t mask;
        bool hits;
    };
    const Case cases[] = {
        {0, PhysicsWorld::kDefaultRaycastLayers, true},
        {SceneObject::kIgnoreRaysLayer, PhysicsWorld::kDefaultRaycastLayers, false},
        {SceneObject::kIgnoreRaysLayer, PhysicsWorld::kAllLayers, true},
        {5, 1u << 5, true},
        {5, 1u << 4, false},
        {31, PhysicsWorld::kDefaultRaycastLayers, true},
        {0, 0u, false},
    };
    // One box is moved from layer to layer, so the cases also check that SetLayer reaches a
    // collider that is already in the physics world. Bit n of the mask stands for layer n: layer 5
    // is hit with 1u << 5 and missed with 1u << 4.
    BoxCollider* box = Box("Box", {0, 0, 5});
    for (const Case& c : cases) {
        // std::hex stays in force for later output, so the layer is written before it and remains
        // decimal.
        SCOPED_TRACE(::testing::Message() << "layer " << c.layer << " mask " << std::hex << c.mask);
        box->Owner().SetLayer(c.layer);
        EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, PhysicsWorld::kUnlimited, c.mask), c.hits ? "Box" : "");
    }
}

TEST_F(RaycastTest, OnlyEnabledCollidersOnActiveObjectsAreHit)
{
    SceneObject* parent = Object("Parent", {});
    SceneObject* front = Object("Front", {0, 0, 5}, parent);
    // Added to an object that is already active, so the collider joins the physics world without a
    // separate activation.
    auto* collider = front->AddComponent<BoxCollider>();
    Box("Back", {0, 0, 10});
    struct Switch {
        const char* name;
        std::function<void(bool)> set;
    };
    const Switch switches[] = {
        {"collider enabled", [&](bool on) { collider->SetEnabled(on); }},
        {"object active", [&](bool on) { front->SetActive(on); }},
        {"parent active", [&](bool on) { parent->SetActive(on); }},
    };
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.name);
        // Each switch alone must take Front out of the way, uncovering Back, and then bring it
        // back. Every round therefore ends with all three switches on, as the next one expects.
        s.set(false);
        EXPECT_FALSE(collider->InPhysicsWorld());
        EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), "Back");
        s.set(true);
        EXPECT_TRUE(collider->InPhysicsWorld());
        EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), "Front");
    }
    // Switched back and forth between queries: only the last state counts.
    collider->SetEnabled(false);
    // No cast happens between these changes, so they are all pending together when the next query
    // runs.
    collider->SetEnabled(true);
    front->SetActive(false);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), "Back");
    front->SetActive(true);
    // Front has just been reactivated, so only the destruction can hide it. Casts must skip it at
    // once, before the world steps.
    Destroy(front);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), "Back");
    world.Step();
    // The count is read after the step and leaves only Back.
    EXPECT_EQ(physics.ColliderCount(), 1u);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), "Back");
}

TEST_F(RaycastTest, ARayStartingInsideAColliderPassesThroughIt)
{
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> add;
    };
    const Case cases[] = {
        {"box", [](SceneObject& o) { o.AddComponent<BoxCollider>()->size = Vec3(2.0f); }},
        {"turned, scaled box",
         [](SceneObject& o) {
             o.SetLocalEulerAngles({30, 45, 10});
             o.SetLocalScale({2, 3, 1.5f});
             o.AddComponent<BoxCollider>();
         }},
        {"sphere", [](SceneObject& o) { o.AddComponent<SphereCollider>()->radius = 1.0f; }},
        {"capsule along Z", [](SceneObject& o) { o.AddComponent<CapsuleCollider>()->direction = 2; }},
        {"closed mesh",
         [](SceneObject& o) {
             o.SetLocalScale(Vec3(2.0f));
             // From within the closed mesh a ray meets the triangles from behind, which is how it
             // gets out without a hit. The solid shapes must give the same result.
             o.AddComponent<MeshCollider>()->mesh = Builtin("Sphere");
         }},
    };
    Box("Behind", {0, 0, 10});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = Built("Shape", {0, 0, 2}, c.add);
        // The cast from outside proves that the shape can be hit at all; otherwise the two casts
        // from inside would pass on a shape that was never added.
        EXPECT_EQ(Cast({0, 0, -5}, {0, 0, 1}), "Shape");
        EXPECT_EQ(Cast({0, 0, 2.2f}, {0, 0, 1}), "Behind");
        // A slanted start off the centre. Over the 7.6 units to Behind's face the ray climbs 7.6 *
        // 0.03 = 0.228, still within the box's half size of 0.5.
        EXPECT_EQ(Cast({0.1f, 0, 1.9f}, {0, 0.03f, 1}), "Behind");
        Destroy(o);
        // The next shape has the same name and place, so a leftover would be mistaken for it.
        world.Step();
    }
}

TEST_F(RaycastTest, MovedObjectsAreHitWhereTheyAreNow)
{
    BoxCollider* box = Box("Box", {0, 0, 5});
    // This cast makes the query see the box at its first position, so the casts below would expose
    // a stale one. If it fails, the rest of the test means nothing.
    ASSERT_EQ(Cast({0, 0, 0}, {0, 0, 1}), "Box");
    box->Owner().SetPosition({3, 0, 5});
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), "");
    EXPECT_EQ(Cast({3, 0, 0}, {0, 0, 1}), "Box");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);

    // Moved before any query saw it.
    Box("Fresh", {0, 0, 20})->Owner().SetPosition({-3, 0, 20});
    // The old position is at x = 0, three units from this ray, so a hit proves that the new one is
    // used.
    EXPECT_EQ(Cast({-3, 0, 0}, {0, 0, 1}), "Fresh");

    // Through a parent: moving, turning and scaling it carries the child's collider along.
    SceneObject* parent = Object("Parent", {});
    SceneObject* child = Object("Child", {0, 0, 10}, parent);
    child->AddComponent<BoxCollider>();
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), "Child");
    // Only the parent moves from here on; the child's local position stays (0, 0, 10).
    parent->SetPosition({0, 4, 0});
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), "");
    EXPECT_EQ(Cast({0, 4, 0}, {0, 0, 1}), "Child");
    // A yaw of 90 degrees turns local +Z into world +X, putting the child at (10, 4, 0) with its
    // near face 9.5 away.
    parent->SetLocalEulerAngles({0, 90, 0});
    EXPECT_EQ(Cast({0, 4, 0}, {1, 0, 0}), "Child");
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    // Doubling the parent's scale doubles both the child's offset and its size: the centre goes to
    // x = 20, the half size to 1, and the face to 20 - 1 = 19.
    parent->SetLocalScale(Vec3(2.0f));
    EXPECT_EQ(Cast({0, 4, 0}, {1, 0, 0}), "Child");
    EXPECT_NEAR(hit.distance, 19.0f, 1e-3f);
    // A second ray, across the first, checks the size on another axis: it starts at z = -5 and
    // meets the face at z = -1.
    EXPECT_EQ(Cast({19.5f, 4, -5}, {0, 0, 1}), "Child");
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
}

TEST_F(RaycastTest, ASceneFullOfCollidersAddedAtOnceIsSearchedCorrectly)
{
    constexpr int kSide = 20;
    SceneObject* root = Object("Grid", {});
    // With the root inactive none of the boxes is in the physics world yet. Activating the root
    // later brings in all 400 together.
    root->SetActive(false);
    for (int i = 0; i < kSide * kSide; ++i) {
        SceneObject* o = SceneObject::Create(std::to_string(i), root);
        // Index i becomes column i % 20 and row i / 20, two units apart, so one-unit boxes leave
        // one-unit gaps.
        o->SetLocalPosition({static_cast<float>(i % kSide) * 2.0f, 0, static_cast<float>(i / kSide) * 2.0f});
        o->AddComponent<BoxCollider>();
    }
    root->SetActive(true);
    EXPECT_EQ(physics.ColliderCount(), static_cast<std::size_t>(kSide * kSide));
    for (int i = 0; i < kSide * kSide; ++i) {
        // The unequal offsets of 0.3 and -0.2 stay within the half size of 0.5 and keep the ray
        // off the box's centre lines.
        Vec3 above{static_cast<float>(i % kSide) * 2.0f + 0.3f, 10, static_cast<float>(i / kSide) * 2.0f - 0.2f};
        // An assertion stops at the first wrong box instead of repeating the failure for hundreds
        // of others.
        ASSERT_EQ(Cast(above, {0, -1, 0}), std::to_string(i));
        EXPECT_NEAR(hit.distance, 9.5f, 1e-5f);
    }
    // Along a row from either end, and into the gaps between boxes.
    EXPECT_EQ(Cast({-5, 0, 6}, {1, 0, 0}), "60");
    EXPECT_EQ(Cast({100, 0, 6}, {-1, 0, 0}), "79");
    EXPECT_EQ(Cast({1, 10, 1}, {0, -1, 0}), "");
    // Children are in creation order, so this turns off the even names. In row 3 the first box
    // left is then 61, and the place of box 0 is empty.
    for (std::size_t i = 0; i < root->ChildCount(); i += 2) root->Child(i)->SetActive(false);
    EXPECT_EQ(Cast({-5, 0, 6}, {1, 0, 0}), "61");
    EXPECT_EQ(Cast({0, 10, 0}, {0, -1, 0}), "");
}

// One row of the shape table. `build` sets up the object, while the ray and the expected hit are
// in world space; `direction` may have a length other than one, since the loop normalises it.
struct ShapeCase {
    const char* name;
    std::function<void(SceneObject&)> build;
    Vec3 origin;
    Vec3 direction;
    /// Negative for a miss.
    float distance;
    // Not read for a miss, so those rows leave it empty.
    Vec3 normal;
    float tolerance = 1e-4f;
    // Kept apart from the distance tolerance for faceted meshes: the built-in sphere is hit at the
    // exact distance, but the face's normal can lean away from the ray by up to 0.15 per
    // component.
    float normalTolerance = 1e-4f;
};

TEST_F(RaycastTest, ShapesAreHitOnTheirSurface)
{
    // The returned builder runs after this call has ended, so it must hold copies of the
    // parameters. The centre is scaled with the object: an offset of 2 at scale 2 puts the box at
    // z = 5 + 4 = 9 and its face at 8.
    auto box = [](Vec3 scale, Vec3 euler = {}, Vec3 center = {}) {
        return [=](SceneObject& o) {
            o.SetLocalScale(scale);
            o.SetLocalEulerAngles(euler);
            o.AddComponent<BoxCollider>()->center = center;
        };
    };
    // The radius is left at 0.5 and grows with the largest scale regardless of sign, so {1, 3, -1}
    // gives 1.5 and a hit at 5 - 1.5 = 3.5. A ray 0.3 off centre enters sqrt(0.25 - 0.09) = 0.4
    // before the centre, at 4.6.
    auto sphere = [](Vec3 scale) {
        return [=](SceneObject& o) {
            o.SetLocalScale(scale);
            o.AddComponent<SphereCollider>();
        };
    };
    // `direction` picks the axis, 0 for X, 1 for Y and 2 for Z, and `height` includes both caps.
    // With height 4 along X and radius 0.5, the cap centres lie 1.5 from the middle. At x = 1.9
    // the ray is 0.4 beyond one, so the surface is sqrt(0.25 - 0.16) = 0.3 high and the distance
    // is 9.7.
    auto capsule = [](int direction, float height, Vec3 scale = Vec3(1.0f)) {
        return [=](SceneObject& o) {
            o.SetLocalScale(scale);
            auto* c = o.AddComponent<CapsuleCollider>();
            c->direction = direction;
            c->height = height;
        };
    };
    auto mesh = [](const char* name, Vec3 scale = Vec3(1.0f), Vec3 euler = {}, bool twoSided = false) {
        return [=](SceneObject& o) {
            o.SetLocalScale(scale);
            o.SetLocalEulerAngles(euler);
            auto* c = o.AddComponent<MeshCollider>();
            c->mesh = Builtin(name);
            c->twoSided = twoSided;
        };
    };
    // Two triangles in the local plane x + z = 0, facing -X-Z: stretching X tilts their normal
    // the other way from the surface.
    static Mesh slanted;
    slanted.positions = {{-1, -1, 1}, {-1, 1, 1}, {1, 1, -1}, {1, -1, -1}};
    // In both triangles the cross product of the first two edges points to -X-Z, so this winding
    // makes them face the ray.
    slanted.indices = {0, 1, 2, 0, 2, 3};
    // With X doubled the surface is x / 2 + z = 0, so at x = 0.5 it lies 0.25 in front of the
    // centre, at 4.75. Its normal follows (-0.5, 0, -1), not the stretched (-2, 0, -1).
    auto slantedMesh = [](Vec3 scale) {
        return [=](SceneObject& o) {
            // `slanted` is static, so the copying capture leaves it out and the collider gets the
            // address of the mesh itself, not of a copy inside the lambda.
            o.SetLocalScale(scale);
            o.AddComponent<MeshCollider>()->mesh = &slanted;
        };
    };
    // The sine and cosine of 45 degrees. For the turned box the ray at x = 0.2 meets the face
    // where 0.2 * r2 + (5 - z) * r2 = 0.5, which gives a distance of about 4.493.
    const float r2 = 0.70710678f;
    // Every shape sits at (0, 0, 5).
    const ShapeCase cases[] = {
        {"box face", box(Vec3(1.0f)), {0, 0, 0}, {0, 0, 1}, 4.5f, {0, 0, -1}},
        {"box side face", box(Vec3(1.0f)), {-3, 0.2f, 5.1f}, {1, 0, 0}, 2.5f, {-1, 0, 0}},
        {"box scaled wide", box({4, 1, 1}), {1.9f, 0, 0}, {0, 0, 1}, 4.5f, {0, 0, -1}},
        {"box scaled wide, missed", box({4, 1, 1}), {2.1f, 0, 0}, {0, 0, 1}, -1.0f, {}},
        {"box mirrored", box({-2, 1, 1}), {0, 0, 0}, {0, 0, 1}, 4.5f, {0, 0, -1}},
        {"box turned 45",
         box(Vec3(1.0f), {0, 45, 0}),
         {0.2f, 0, 0},
         {0, 0, 1},
         5.0f - (0.5f - 0.2f * r2) / r2,
         {r2, 0, -r2}},
        {"box centre offset", box(Vec3(2.0f), {}, {0, 0, 2}), {0, 0, 0}, {0, 0, 1}, 8.0f, {0, 0, -1}},
        {"sphere off centre", sphere(Vec3(1.0f)), {0.3f, 0, 0}, {0, 0, 1}, 4.6f, {0.6f, 0, -0.8f}},
        {"sphere takes the largest scale", sphere({1, 3, -1}), {0, 0, 0}, {0, 0, 1}, 3.5f, {0, 0, -1}},
        {"capsule side", capsule(1, 2), {0, 0, 0}, {0, 0, 1}, 4.5f, {0, 0, -1}},
        {"capsule cap", capsule(1, 2), {0, 0.8f, 0}, {0, 0, 1}, 4.6f, {0, 0.6f, -0.8f}},
        {"capsule top", capsule(1, 2), {0, 10, 5}, {0, -1, 0}, 9.0f, {0, 1, 0}},
        {"capsule along X, side", capsule(0, 4), {1.4f, 10, 5}, {0, -1, 0}, 9.5f, {0, 1, 0}},
        {"capsule along X, cap", capsule(0, 4), {1.9f, 10, 5}, {0, -1, 0}, 9.7f, {0.8f, 0.6f, 0}},
        {"capsule along X, past the end", capsule(0, 4), {2.1f, 10, 5}, {0, -1, 0}, -1.0f, {}},
        {"capsule shorter than wide is a sphere", capsule(2, 2, {2, 1, 1}), {0, 10, 5}, {0, -1, 0}, 9.0f, {0, 1, 0}},
        {"capsule scaled along its axis", capsule(1, 2, {1, 3, 1}), {0, 10, 5}, {0, -1, 0}, 7.0f, {0, 1, 0}},
        {"mesh cube scaled", mesh("Cube", Vec3(2.0f)), {0.3f, -0.2f, 0}, {0, 0, 1}, 4.0f, {0, 0, -1}},
        {"mesh cube stretched and turned",
         mesh("Cube", {1, 1, 4}, {0, 90, 0}),
         {-10, 0.1f, 5.2f},
         {1, 0, 0},
         8.0f,
         {-1, 0, 0}},
        {"mesh quad front", mesh("Quad"), {0.1f, 0.1f, 0}, {0, 0, 1}, 5.0f, {0, 0, -1}},
        {"mesh quad back", mesh("Quad"), {0.1f, 0.1f, 10}, {0, 0, -1}, -1.0f, {}},
        // A two-sided mesh is hit from behind as well, with the normal towards the ray.
        {"two-sided quad front", mesh("Quad", Vec3(1.0f), {}, true), {0.1f, 0.1f, 0}, {0, 0, 1}, 5.0f, {0, 0, -1}},
        {"two-sided quad back", mesh("Quad", Vec3(1.0f), {}, true), {0.1f, 0.1f, 10}, {0, 0, -1}, 5.0f, {0, 0, 1}},
        {"two-sided mirrored quad back",
         mesh("Quad", {-2, 1, 1}, {}, true),
         {0.1f, 0.1f, 10},
         {0, 0, -1},
         5.0f,
         {0, 0, 1}},
        {"two-sided cube from inside", mesh("Cube", Vec3(2.0f), {}, true), {0, 0, 5}, {1, 0, 0}, 1.0f, {-1, 0, 0}},
        // Straight at a vertex: the normal is that of one of the faces around it.
        {"mesh sphere", mesh("Sphere"), {0, 0, 0}, {0, 0, 1}, 4.5f, {0, 0, -1}, 1e-4f, 0.15f},
        {"mesh slanted, stretched",
         slantedMesh({2, 1, 1}),
         {0.5f, 0, 0},
         {0, 0, 1},
         4.75f,
         {-0.4472136f, 0, -0.8944272f}},
        {"mesh plane from above", mesh("Plane", {1, 1, 1}, {0, 0, 0}), {3, 4, 8}, {0, -1, 0}, 4.0f, {0, 1, 0}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = Built("Shape", {0, 0, 5}, c.build);
        // Normalised here as well as in Cast, because the expected hit point below is the origin
        // plus this unit vector times the distance.
        Vec3 direction = glm::normalize(c.direction);
        std::string name = Cast(c.origin, direction);
        if (c.distance < 0.0f) {
            EXPECT_EQ(name, "");
        } else {
            EXPECT_EQ(name, "Shape");
            EXPECT_NEAR(hit.distance, c.distance, c.tolerance);
            ExpectNear(hit.point, c.origin + direction * c.distance, c.tolerance);
            ExpectNear(hit.normal, c.normal, c.normalTolerance);
        }
        Destroy(o);
        world.Step();
    }
}

TEST_F(RaycastTest, AOneSidedWallLetsRaysFromOutsideReachWhatIsInside)
{
    // A room's back wall: a quad at z = 5 facing -Z, into the room, with a ball just inside it.
    auto wall = [&](bool twoSided) {
        // Built runs the lambda before it returns, so capturing `twoSided` by reference is enough
        // here, unlike in the stored builders of the shape table.
        return Built("Wall", {0, 0, 5}, [&](SceneObject& o) {
            o.SetLocalScale({10, 10, 1});
            auto* c = o.AddComponent<MeshCollider>();
            c->mesh = Builtin("Quad");
            c->twoSided = twoSided;
        });
    };
    // The ball reaches 0.5 from its centre, so rays at x = 2 pass it and meet only the wall. It
    // stays for all cases while the wall is rebuilt.
    Built("Ball", {0, 0, 4}, [](SceneObject& o) { o.AddComponent<SphereCollider>(); });
    struct Case {
        const char* name;
        bool twoSided;
        // Directions need not be unit length. The slanted one leads to the ball's centre and
        // crosses the wall's plane at (0.75, 0.25), well within the ten-unit quad, so it does test
        // the wall's back.
        Vec3 origin, direction;
        const char* expected;
    } cases[] = {
        {"from inside, past the ball, the wall stops the ray", false, {2, 0, 0}, {0, 0, 1}, "Wall"},
        {"from inside the ball is in front of the wall", false, {0, 0, 0}, {0, 0, 1}, "Ball"},
        {"from outside the ray passes the wall's back to the ball", false, {0, 0, 12}, {0, 0, -1}, "Ball"},
        {"from outside at a slant", false, {6, 2, 12}, glm::vec3(0, 0, 4) - glm::vec3(6, 2, 12), "Ball"},
        {"from outside, missing the ball, nothing is hit", false, {2, 0, 12}, {0, 0, -1}, ""},
        {"a two-sided wall stops the ray from outside", true, {0, 0, 12}, {0, 0, -1}, "Wall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* w = wall(c.twoSided);
        EXPECT_EQ(Cast(c.origin, c.direction), c.expected);
        Destroy(w);
        world.Step();
    }
}

TEST_F(RaycastTest, WorldBoundsEncloseTheShapeWhereItIsNow)
{
    BoxCollider* box = Box("Box", {1, 2, 3}, {2, 1, 2});
    Vec3 min, max;
    box->WorldBounds(min, max);
    ExpectNear(min, {0, 1.5f, 2});
    ExpectNear(max, {2, 2.5f, 4});
    // No cast or step follows the turn, so the bounds must come from the current transform. The
    // half size of 1 in X and Z grows to the half diagonal, 1.41421, while Y is unchanged.
    box->Owner().SetLocalEulerAngles({0, 45, 0});
    box->WorldBounds(min, max);
    ExpectNear(min, {1 - 1.41421f, 1.5f, 3 - 1.41421f});
    ExpectNear(max, {1 + 1.41421f, 2.5f, 3 + 1.41421f});

    SceneObject* o = Object("Capsule", {0, 0, 0});
    // A quarter turn about Z lays the Y axis along X, so the half height of 1 shows up in X and
    // the radius of 0.5 in Y and Z.
    o->SetLocalEulerAngles({0, 0, 90});
    o->AddComponent<CapsuleCollider>()->WorldBounds(min, max);
    ExpectNear(min, {-1, -0.5f, -0.5f});
    ExpectNear(max, {1, 0.5f, 0.5f});
}

TEST_F(RaycastTest, RefreshAppliesChangedFields)
{
    BoxCollider* box = Box("Box", {0, 0, 5});
    // Writing the field does not change the shape in the physics world. The ray at x = 1.5 still
    // misses the one-unit box until Refresh, and then meets the four-unit box at 5 - 2 = 3.
    box->size = Vec3(4.0f);
    EXPECT_EQ(Cast({1.5f, 0, 0}, {0, 0, 1}), "");
    box->Refresh();
    EXPECT_EQ(Cast({1.5f, 0, 0}, {0, 0, 1}), "Box");
    EXPECT_NEAR(hit.distance, 3.0f, 1e-5f);

    Mesh quad;
    // A single triangle covering the upper left half of a square, wound to face -Z and so the rays
    // that come from z = 15.
    quad.positions = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    quad.indices = {0, 1, 2};
    SceneObject* o = Built("Mesh", {0, 0, 20}, [&](SceneObject& m) { m.AddComponent<MeshCollider>()->mesh = &quad; });
    EXPECT_EQ(Cast({-0.5f, 0.5f, 15}, {0, 0, 1}), "Mesh");
    EXPECT_EQ(Cast({0.5f, -0.5f, 15}, {0, 0, 1}), "");
    quad.positions.push_back({1, -1, 0});
    quad.indices.insert(quad.indices.end(), {0, 2, 3});
    // The mesh is marked as changed before the collider refreshes, so that the refresh takes in
    // the new triangle.
    quad.MarkChanged();
    o->GetComponent<Collider>()->Refresh();
    EXPECT_EQ(Cast({0.5f, -0.5f, 15}, {0, 0, 1}), "Mesh");
}

TEST_F(RaycastTest, UnusableInputIsReportedAndNeverHit)
{
    LogCapture log;
    // The object is active, so adding a collider without a mesh is reported straight away.
    SceneObject* o = Object("Empty", {0, 0, 5});
    auto* noMesh = o->AddComponent<MeshCollider>();
    EXPECT_FALSE(noMesh->InPhysicsWorld());
    EXPECT_EQ(log.Count(LogLevel::Warning, "MeshCollider on \"Empty\" has no mesh; rays will not hit it"), 1u);

    Mesh broken;
    broken.positions = {{0, 0, 0}, {1, 0, 0}};
    // There are only two positions, so index 2 is the first one out of range and the message must
    // name it.
    broken.indices = {0, 1, 2};
    Built("Broken", {0, 0, 5}, [&](SceneObject& b) { b.AddComponent<MeshCollider>()->mesh = &broken; });
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "index 2"), 1u);

    // The capsule starts out valid, so the bad direction is first noticed at the Refresh.
    auto* capsule = Object("Capsule", {0, 0, 9})->AddComponent<CapsuleCollider>();
    capsule->direction = 7;
    capsule->Refresh();
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "direction 7"), 1u);
    // One line per problem: nothing has been reported twice and no other message has slipped in.
    EXPECT_EQ(log.Lines().size(), 3u);
    // The two unusable meshes at z = 5 are passed over, while the capsule behind them can still be
    // hit despite its direction of 7.
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), "Capsule");

    // Calls Raycast directly, since Cast would normalise the zero vector before it got there.
    EXPECT_FALSE(physics.Raycast({{0, 0, 0}, Vec3(0.0f)}, hit));
    EXPECT_EQ(log.Count(LogLevel::Warning, "PhysicsWorld::Raycast: the ray has no direction"), 1u);
}

} // namespace

namespace {

/// Exact answers in double precision for the rays of the far-and-near table.
struct Analytic {
    using D3 = glm::dvec3;

    /// Entry distance into a sphere, or a negative number for a miss.
    static double Sphere(D3 o, D3 d, D3 c, double r)
    {
        // `d` must be of unit length. From (0, 0, -30) along +Z to a unit sphere at the origin, b
        // is -30 and disc is 1, so the entry is at 30 - 1 = 29.
        D3 oc = o - c;
        double b = glm::dot(oc, d);
        // Subtracting b * b from the squared distance would lose precision far away: at 100,000
        // units both are near 1e10, where doubles lie about 2e-6 apart. The perpendicular part
        // stays small and keeps its digits.
        D3 perpendicular = oc - d * b;
        double disc = r * r - glm::dot(perpendicular, perpendicular);
        // A positive `b` means that the centre lies behind an origin outside the sphere, so the
        // ray is moving away from it.
        if (b > 0.0 || disc < 0.0) return -1.0;
        return -b - std::sqrt(disc);
    }
    /// Entry into a Y capsule at the origin: half segment `h`, radius `r`.
    static double Capsule(D3 o, D3 d, double h, double r)
    {
        double best = -1.0;
        // Keeps the smallest distance that is not negative, so misses reported as -1 drop out.
        auto take = [&](double t) {
            if (t >= 0.0 && (best < 0.0 || t < best)) best = t;
        };
        // Seen from above, the side is a circle of radius `r`, and `a` is the squared horizontal
        // length of `d`. For a nearly vertical ray it is close to zero and the division would
        // fail, so the caps alone decide.
        double a = d.x * d.x + d.z * d.z;
        if (a > 1e-18) {
            double b = (o.x * d.x + o.z * d.z);
            double closest = -b / a;
            double px = o.x + d.x * closest, pz = o.z + d.z * closest;
            double disc = r * r - (px * px + pz * pz);
            if (disc >= 0.0) {
                // Dividing by `a` turns the horizontal half chord into a distance along the ray.
                // The result counts only where the ray is level with the segment; beyond it a cap
                // takes over.
                double t = closest - std::sqrt(disc / a);
                if (std::abs(o.y + d.y * t) <= h) take(t);
            }
        }
        // Whole spheres will do for the caps: their inner halves lie inside the capsule, so they
        // cannot give an entry nearer than the true one.
        take(Sphere(o, d, {0, h, 0}, r));
        take(Sphere(o, d, {0, -h, 0}, r));
        return best;
    }
    /// Entry into an axis-aligned box at the origin with half extents `e`.
    static double Box(D3 o, D3 d, D3 e)
    {
        // Intersects the ranges in which the ray is between each pair of faces. From z = -30 along
        // +Z with half extent 1 the range is 29 to 31, and the entry is 29.
        double lo = -1e300, hi = 1e300;
        for (int i = 0; i < 3; ++i) {
            // A ray parallel to a pair of faces never crosses them, so it either misses outright
            // or leaves the range as it is.
            if (std::abs(d[i]) < 1e-300) {
                if (std::abs(o[i]) > e[i]) return -1.0;
                continue;
            }
            double t1 = (-e[i] - o[i]) / d[i], t2 = (e[i] - o[i]) / d[i];
            lo = std::max(lo, std::min(t1, t2));
            hi = std::min(hi, std::max(t1, t2));
        }
        return lo <= hi && lo >= 0.0 ? lo : -1.0;
    }
};

} // namespace

TEST_F(RaycastTest, RaysFromNearAndFarAgreeWithTheAnalyticAnswer)
{
    // A unit sphere, a Y capsule of radius 1 and height 4, and a 2-unit cube, each at the origin
    // (one at a time), seen from 30 to 100,000 units away along many directions, aimed at points
    // around the shape. Rays that graze the outline within the float rounding of the aim are
    // not judged.
    enum class Shape { Sphere, Capsule, Box };
    struct Case {
        Shape shape;
        const char* name;
    };
    const Case shapes[] = {{Shape::Sphere, "sphere"}, {Shape::Capsule, "capsule"}, {Shape::Box, "box"}};
    // A fixed seed gives the same rays on every run, so a failure can be repeated.
    std::uint32_t state = 12345u;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 give a value from 0 up to but not including 1.
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    };
    for (const Case& c : shapes) {
        SceneObject* shape = Built(c.name, {0, 0, 0}, [&](SceneObject& obj) {
            if (c.shape == Shape::Sphere) obj.AddComponent<SphereCollider>()->radius = 1.0f;
            if (c.shape == Shape::Capsule) {
                auto* capsule = obj.AddComponent<CapsuleCollider>();
                capsule->radius = 1.0f;
                // Caps of radius 1 take 2 of the height of 4, leaving a half segment of 1, the `h`
                // given to Analytic::Capsule.
                capsule->height = 4.0f;
            }
            if (c.shape == Shape::Box) obj.AddComponent<BoxCollider>()->size = Vec3(2.0f);
        });
        for (double distance : {30.0, 300.0, 3000.0, 30000.0, 100000.0}) {
            SCOPED_TRACE(testing::Message() << c.name << " from " << distance);
            // Wrong answers are counted and checked once per distance, so a fault does not print
            // hundreds of failures.
            int judged = 0, wrong = 0;
            double worstError = 0.0;
            for (int i = 0; i < 400; ++i) {
                // Yaw covers the full circle and pitch stays within 1.4 radians, short of straight
                // up or down.
                double yaw = next() * 6.283185307, pitch = (next() - 0.5) * 2.8;
                glm::dvec3 from{std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
                // The aim points spread up to 1.5 in X and Z and 2.5 in Y, beyond the shapes, so
                // the table has both hits and misses.
                glm::dvec3 aim{(next() - 0.5) * 3.0, (next() - 0.5) * 5.0, (next() - 0.5) * 3.0};
                Vec3 origin(from * distance);
                Vec3 direction = glm::normalize(Vec3(aim) - origin);
                // The exact answer starts from the rounded float ray, the one the engine receives.
                // Starting from the unrounded values would charge the engine with the rounding of
                // its input.
                glm::dvec3 o64(origin), d(direction);
                // A float unit vector is slightly off unit length, and the formulas need a precise
                // one to give true distances.
                d = glm::normalize(d);
                double expected = c.shape == Shape::Sphere    ? Analytic::Sphere(o64, d, {0, 0, 0}, 1.0)
                                  : c.shape == Shape::Capsule ? Analytic::Capsule(o64, d, 1.0, 1.0)
                                                              : Analytic::Box(o64, d, {1, 1, 1});
                // Skip rays within a rounding of the outline: a nudge of the aim either way
                // must give the same answer.
                double margin = distance * 4e-7 + 1e-4;
                // Dividing by the distance makes the nudge an angle, so the ray shifts by about
                // `dx` on each axis when it arrives. At 100,000 units the margin is about 0.04.
                auto nudged = [&](double dx) {
                    glm::dvec3 dn = glm::normalize(d + glm::dvec3(dx, dx, -dx) / distance);
                    return c.shape == Shape::Sphere    ? Analytic::Sphere(o64, dn, {0, 0, 0}, 1.0)
                           : c.shape == Shape::Capsule ? Analytic::Capsule(o64, dn, 1.0, 1.0)
                                                       : Analytic::Box(o64, dn, {1, 1, 1});
                };
                if ((nudged(margin) >= 0.0) != (expected >= 0.0) || (nudged(-margin) >= 0.0) != (expected >= 0.0))
                    continue;
                ++judged;
                bool got = physics.Raycast({origin, direction}, hit);
                if (got != (expected >= 0.0)) {
                    ++wrong;
                    continue;
                }
                if (got) worstError = std::max(worstError, std::abs(static_cast<double>(hit.distance) - expected));
            }
            // Guards the skipping above: if too many rays were left out, zero wrong answers would
            // prove little.
            EXPECT_GT(judged, 300);
            EXPECT_EQ(wrong, 0);
            // A float distance near D carries about D * 6e-8 of rounding.
            EXPECT_LT(worstError, distance * 3e-7 + 1e-4);
        }
        Destroy(shape);
        // The next shape stands at the same origin, so this one has to be gone first.
        world.Step();
    }
}
