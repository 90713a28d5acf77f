/*
 * Exercises NotificationList and UIEvent with a component that appends to a shared vector whenever
 * one of its methods is called, so each expectation is a full record of who was called and in what
 * order. The fixture holds the world and that vector, and Make ties a new listener to both. The
 * tests subscribe, raise, change the subscriptions, sometimes from inside a callback, and raise
 * again. The vector is cleared between raises so that each comparison covers a single raise.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/NotificationList.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/UIEvent.h"
#include "engine/core/World.h"
#include "tests/support/TestTypes.h"

using namespace spy;

namespace {

class Listener : public Component {
    SPY_TYPE(Listener, Component)
    std::vector<std::string>* out = nullptr;
    // Has to be set before AddAnother or RemoveSelf runs; Make leaves it null unless a list is
    // passed.
    NotificationList<>* list = nullptr;
    std::string name;

    void Hear() { out->push_back(name); }
    // The cast drops the decimals that std::to_string would print: 4.0f is recorded as "a 4", not
    // "a 4.000000".
    void HearFloat(float f) { out->push_back(name + " " + std::to_string(static_cast<int>(f))); }
    // Changes the list while it is raised.
    void AddAnother()
    {
        out->push_back(name + "+");
        list->Subscribe<&Listener::Hear>(this);
    }
    void RemoveSelf()
    {
        out->push_back(name + "-");
        list->Unsubscribe<&Listener::Hear>(this);
    }
    // Used by ClearEvent. Make does not fill it, so the test assigns it before the event is
    // invoked.
    UIEvent<>* event = nullptr;
    void ClearEvent()
    {
        out->push_back(name + "x");
        event->RemoveAllListeners();
    }
};
SPY_DEFINE_TYPE(Listener) {}

struct NotificationTest : ::testing::Test {
    World world;
    std::vector<std::string> heard;
    Listener* Make(const std::string& name, NotificationList<>* list = nullptr)
    {
        auto* l = SceneObject::Create(name)->AddComponent<Listener>();
        l->out = &heard;
        l->name = name;
        l->list = list;
        return l;
    }
};

} // namespace

TEST_F(NotificationTest, APairSubscribedTwiceRunsTwiceAndUnsubscribeRemovesOnlyTheMostRecent)
{
    NotificationList<> list;
    Listener* a = Make("a");
    Listener* b = Make("b");
    list.Raise(); // an empty list does nothing
    list.Subscribe<&Listener::Hear>(a);
    list.Subscribe<&Listener::Hear>(b);
    list.Subscribe<&Listener::Hear>(a);
    list.Raise();
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "a"}));
    heard.clear();
    // The list holds a, b, a. Removing the later a leaves a, b; removing the first would leave b,
    // a and fail the comparison below.
    list.Unsubscribe<&Listener::Hear>(a);
    list.Unsubscribe<&Listener::Hear>(Make("c")); // not subscribed: nothing happens
    list.Unsubscribe<&Listener::AddAnother>(b); // another operation of a subscribed receiver: neither
    list.Raise();
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
}

TEST_F(NotificationTest, ARaiseCallsExactlyTheCallbacksSubscribedWhenItBegan)
{
    NotificationList<> list;
    Listener* adder = Make("adder", &list);
    Listener* remover = Make("remover", &list);
    Listener* last = Make("last", &list);
    // During the first raise adder appends a Hear of its own at the end, and remover's Hear is
    // dropped after it has run. The second raise therefore starts with AddAnother, RemoveSelf,
    // last's Hear, adder's Hear. RemoveSelf then finds nothing to remove but still records its
    // entry.
    list.Subscribe<&Listener::AddAnother>(adder);
    list.Subscribe<&Listener::Hear>(remover);
    list.Subscribe<&Listener::RemoveSelf>(remover);
    list.Subscribe<&Listener::Hear>(last);
    list.Raise();
    // The callback added during the raise does not run; the one removed during it still does.
    EXPECT_EQ(heard, (std::vector<std::string>{"adder+", "remover", "remover-", "last"}));
    heard.clear();
    list.Raise();
    EXPECT_EQ(heard, (std::vector<std::string>{"adder+", "remover-", "last", "adder"}));
}

TEST_F(NotificationTest, DestroyedReceiversAreSkipped)
{
    NotificationList<float> list;
    Listener* a = Make("a");
    Listener* b = Make("b");
    list.Subscribe<&Listener::HearFloat>(a);
    list.Subscribe<&Listener::HearFloat>(b);
    // The receiver is destroyed without being unsubscribed, so the list itself has to notice that
    // it is gone. The step that follows lets the destruction take effect before the raise.
    Destroy(&a->Owner());
    world.Step();
    list.Raise(2.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"b 2"}));
}

TEST_F(NotificationTest, UIEventsFollowTheSameRulesForCodeAndContentListeners)
{
    auto* probe = SceneObject::Create("P")->AddComponent<spytest::Probe>();
    Listener* a = Make("a");
    UIEvent<float> event;
    const OperationInfo* scale = spytest::Probe::StaticType().FindOperation("Scale");
    const OperationInfo* say = spytest::Probe::StaticType().FindOperation("Say");
    event.AddListener<&Listener::HearFloat>(a);
    // With an empty OpArg, Scale receives the 4.0 the event is invoked with; a filled one, as for
    // Say below, replaces it.
    event.AddBoundListener(probe->Id(), scale, OpArg{}); // takes the event's argument
    event.AddBoundListener(probe->Id(), say, OpArg{std::string("hi")}); // its own
    event.AddListener<&Listener::HearFloat>(a);
    event.Invoke(4.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"a 4", "a 4"}));
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Scale 4.000000", "Say hi"}));
    // One of the two identical pairs goes, so four listeners become three.
    event.RemoveListener<&Listener::HearFloat>(a);
    EXPECT_EQ(event.ListenerCount(), 3u);
}

TEST_F(NotificationTest, RemovingAllListenersOfAUIEventKeepsTheOnesBoundInTheContent)
{
    auto* probe = SceneObject::Create("P")->AddComponent<spytest::Probe>();
    Listener* a = Make("a");
    Listener* b = Make("b");
    UIEvent<float> event;
    event.AddListener<&Listener::HearFloat>(a);
    event.AddBoundListener(probe->Id(), spytest::Probe::StaticType().FindOperation("Scale"), OpArg{});
    event.AddListener<&Listener::HearFloat>(b);
    event.RemoveAllListeners();
    event.Invoke(3.0f);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Scale 3.000000"}));
    EXPECT_EQ(event.ListenerCount(), 1u);

    // Removed while the event is raised: the raise under way still calls everyone it began with.
    heard.clear();
    UIEvent<> raised;
    Listener* clearer = Make("clearer");
    clearer->event = &raised;
    // The clearer is added first, so the event is already emptied when a's turn comes.
    raised.AddListener<&Listener::ClearEvent>(clearer);
    raised.AddListener<&Listener::Hear>(a);
    raised.Invoke();
    EXPECT_EQ(heard, (std::vector<std::string>{"clearerx", "a"}));
    heard.clear();
    raised.Invoke();
    EXPECT_TRUE(heard.empty());
}
