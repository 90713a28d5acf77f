/*
 * Checks button listeners that name a single-instance component instead of a scene object. Each
 * test builds its scene from ButtonScene, which puts the given listener in a Button's onClick and
 * can add a persistent Solo to receive it. Clicking then shows who is reached, while malformed
 * listeners have to stop the scene from loading.
 */
#include <gtest/gtest.h>

#include "engine/content/FieldJson.h"
#include "engine/ui/Button.h"
#include "tests/support/SceneWorld.h"
#include "tests/support/TestTypes.h"

using nlohmann::json;

namespace {

// In nlohmann::json a braced list made up only of pairs that start with a string becomes an
// object, and other lists become arrays. The depth of braces therefore matters: objects is an
// array holding one object, and onClick an array holding one listener. Dropping a pair of braces
// can change the JSON without a compile error.
json ButtonScene(const json& listener, bool withSolo)
{
    json objects = {{{"name", "Button"}, {"components", {{{"type", "Button"}, {"onClick", {listener}}}}}}};
    if (withSolo) objects.push_back({{"name", "Keeper"}, {"components", {{{"type", "Solo"}, {"persistent", true}}}}});
    return {{"objects", objects}};
}

} // namespace

TEST(InstanceListener, ReachesTheLiveSingleInstanceWhenRaisedFromAnyScene)
{
    spytest::SceneWorld scene;
    const json ping = {{"instance", "Solo"}, {"operation", "Ping"}, {"arg", 2}};
    scene.Start(ButtonScene(ping, true));
    spytest::Solo* keeper = spytest::Solo::Instance.Get();
    ASSERT_NE(keeper, nullptr);
    scene.Call("Button", "Button", "Click");
    // Ping adds its arg, so one click with arg 2 gives 2, and the second click below brings the
    // same component to 4.
    EXPECT_EQ(keeper->pings, 2);

    // A scene without the instance: its button finds the persistent one when clicked.
    ASSERT_TRUE(scene.World().LoadSceneNow("Test"));
    scene.Frames(1);
    // The load replaces the button, but keeper is persistent, so the pointer taken before the load
    // is still good to compare and read.
    EXPECT_EQ(spytest::Solo::Instance.Get(), keeper) << "the newcomer destroyed itself";
    scene.Call("Button", "Button", "Click");
    EXPECT_EQ(keeper->pings, 4);
    // Encoding has to give back the listener as it was written, in its instance form, even after
    // it has been called.
    json encoded = spy::EncodeObjectFields(*scene.Get<spy::Button>("Button"))["onClick"];
    EXPECT_EQ(encoded, json::array({ping}));
}

TEST(InstanceListener, WithoutALiveInstanceNothingIsCalled)
{
    spytest::SceneWorld scene;
    scene.Start(ButtonScene({{"instance", "Solo"}, {"operation", "Ping"}, {"arg", 1}}, false));
    scene.Call("Button", "Button", "Click");
    scene.Frames(1);
    // The click must neither fail nor bring a Solo into being.
    EXPECT_EQ(spytest::Solo::Instance.Get(), nullptr);
}

TEST(InstanceListener, ContentErrorsNameTheListener)
{
    // The first three listeners leave out arg as well, yet expect an error about the type or the
    // operation, so those are checked before the argument.
    struct Case {
        json listener;
        std::string error;
    } cases[] = {
        {{{"instance", "Nobody"}, {"operation", "Ping"}}, "unknown component type \"Nobody\""},
        {{{"instance", "Probe"}, {"operation", "Poke"}}, "Probe is not a single-instance component"},
        {{{"instance", "Solo"}, {"operation", "Pong"}}, "Solo has no operation \"Pong\""},
        {{{"instance", "Solo"}, {"operation", "Ping"}}, "operation \"Ping\" needs an \"arg\""},
        {{{"instance", "Solo"}, {"object", "Keeper"}, {"operation", "Ping"}, {"arg", 1}},
         "unknown listener key \"object\""},
        {{{"instance", 3}, {"operation", "Ping"}}, "needs \"instance\" and \"operation\" strings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listener.dump());
        spytest::TempContent content;
        content.SceneList({"Test"});
        content.Write("scenes/Test.json", ButtonScene(c.listener, true).dump());
        spy::HeadlessConfig config;
        config.content = content.Root();
        auto made = spy::CreateHeadlessWorld(std::move(config));
        // Making the world succeeds even with a bad listener in the scene file; the error only
        // comes out when the scene is loaded.
        ASSERT_TRUE(made);
        auto loaded = made.Value().world->LoadSceneNow("Test");
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.Message().find(c.error), std::string::npos) << loaded.Message();
        EXPECT_NE(loaded.Message().find("onClick"), std::string::npos) << loaded.Message();
    }
}
