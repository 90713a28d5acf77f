/*
 * Resolves JSON descriptions of operation calls into objects that can be invoked, and checks what
 * they do to live components. Resolving and invoking are separate steps: bad arguments are refused
 * at the first, while a single-instance receiver is looked up at the second. The fixture supplies
 * a world, a Probe that records its calls, and the scope that says which forms are accepted.
 */
#include <gtest/gtest.h>

#include "engine/content/OperationCall.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/support/TestTypes.h"

using nlohmann::json;
using spytest::Probe;
using spytest::Solo;

namespace {

struct Calls : ::testing::Test {
    // Declared first so that it exists before the constructor body creates objects, which is done
    // through static calls that take no world.
    spy::World world;
    Probe* probe = nullptr;
    spy::CallScope scope;
    Calls()
    {
        probe = spy::SceneObject::Create("P")->AddComponent<Probe>();
        scope.findObject = [](std::string_view path) { return spy::World::Current().FindObject(path); };
        scope.twoArguments = true;
    }
};

} // namespace

TEST_F(Calls, AnOperationOfTwoArgumentsTakesThemAsAPair)
{
    auto call = spy::ResolveOperationCall(
        json{{"object", "P"}, {"component", "Probe"}, {"operation", "Pair"}, {"arg", {3, 2.5}}}, scope);
    ASSERT_TRUE(call) << call.Message();
    call.Value().Invoke();
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Pair 3 2.500000"}));

    // A null arg here means the key is left out of the spec altogether. The last two rows have the
    // right count but one wrong type each: 1.5 in the integer's place, then "x" in the number's.
    struct Case {
        json arg;
        const char* expected;
    } bad[] = {
        {nullptr, R"(operation "Pair" takes two arguments: "arg": [first, second])"},
        {3, R"(takes two arguments: "arg": [first, second])"},
        {{1, 2, 3}, R"(takes two arguments: "arg": [first, second])"},
        {{1.5, 2}, R"(operation "Pair" takes a 32-bit integer)"},
        {{1, "x"}, R"(operation "Pair" takes a number)"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.arg.dump());
        json spec{{"object", "P"}, {"component", "Probe"}, {"operation", "Pair"}};
        if (!c.arg.is_null()) spec["arg"] = c.arg;
        auto r = spy::ResolveOperationCall(spec, scope);
        ASSERT_FALSE(r);
        EXPECT_NE(r.Message().find(c.expected), std::string::npos) << r.Message();
    }
}

TEST_F(Calls, ACallOnASingleInstanceFindsTheLiveOneWhenItRuns)
{
    scope.instanceTargets = true;
    // Resolving succeeds although no Solo exists yet, and the same call object later reaches the
    // one created after it.
    auto call = spy::ResolveOperationCall(json{{"instance", "Solo"}, {"operation", "Ping"}, {"arg", 1}}, scope);
    ASSERT_TRUE(call) << call.Message();
    EXPECT_EQ(call.Value().Receiver(), nullptr);
    call.Value().Invoke(); // nobody to call yet: nothing happens
    Solo* solo = spy::SceneObject::Create("S")->AddComponent<Solo>();
    call.Value().Invoke();
    EXPECT_EQ(solo->pings, 1);
    spy::Destroy(&solo->Owner());
    // No frame runs between Destroy and this check, so the receiver has to be gone at once.
    EXPECT_EQ(call.Value().Receiver(), nullptr) << "one being destroyed counts as none";
}
