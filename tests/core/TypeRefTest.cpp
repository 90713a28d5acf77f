/*
 * Checks that a component class can refer to its own type in its type table, as the target of a
 * handle field and as the argument of an operation. The table is inspected directly first. Then a
 * scene is loaded in which object names fill both kinds of reference, and a button's event is
 * invoked to run the operation.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "tests/support/TestTypes.h"

using namespace spy;

namespace {

/// A class whose table names its own type: a reference to another of its kind, and an
/// operation that takes one.
class Chain : public Component {
    SPY_TYPE(Chain, Component)
    Handle<Chain> next;
    void Link(Chain* other) { next = other; }
};

SPY_DEFINE_TYPE(Chain)
{
    t.Field<&Chain::next>("next");
    t.Operation<&Chain::Link>("Link");
}

TEST(TypeRef, AClassMayNameItsOwnTypeInItsTable)
{
    // Building the table used to need the type it was building: registration never finished.
    const TypeInfo& type = Chain::StaticType();
    const FieldInfo* next = type.FindField("next");
    ASSERT_NE(next, nullptr);
    // Compared by address: the reference has to lead to this very TypeInfo, not to an equal one.
    EXPECT_EQ(next->type->type.Get(), &type);
    const OperationInfo* link = type.FindOperation("Link");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->argType.Get(), &type);

    spytest::TempContent content;
    // In the scene below A names B before B is listed, so the reference has to resolve whatever
    // the order of the objects.
    content.SceneList({"S"});
    content.Write("scenes/S.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Chain", "next": "B"}]},
        {"name": "B", "components": [{"type": "Chain"}]},
        {"name": "Button", "components": [{"type": "Probe", "onPoke": [
            {"object": "B", "component": "Chain", "operation": "Link", "arg": "A"}]}]}]})");
    HeadlessConfig config;
    config.content = content.Root();
    auto made = CreateHeadlessWorld(std::move(config));
    ASSERT_TRUE(made) << made.Message();
    // This refers into made, which has to stay alive for as long as the world is used.
    World& world = *made.Value().world;
    auto loaded = world.LoadSceneNow("S");
    ASSERT_TRUE(loaded) << loaded.Message();
    Chain* a = world.FindObject("A")->GetComponent<Chain>();
    Chain* b = world.FindObject("B")->GetComponent<Chain>();
    EXPECT_EQ(a->next.Get(), b);
    // The scene gives B no next, so the value checked afterwards can come only from Link being
    // called on B with A.
    world.FindObject("Button")->GetComponent<spytest::Probe>()->onPoke.Invoke();
    EXPECT_EQ(b->next.Get(), a);
}

} // namespace
