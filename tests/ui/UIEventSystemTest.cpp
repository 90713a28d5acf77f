/*
 * Sends scripted mouse and finger input through the event system and checks which object gets the
 * click or drag hooks. The fixture installs a scripted mouse as the input source and hands out
 * buttons wired to one shared click counter. A test sets the pointer's next state and steps the
 * world, which makes the event system see it as one frame. Drags are watched by a probe that
 * stores each hook with its event, and some tests call the event system directly.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIInput.h"
#include "tests/ui/UITestKit.h"

using namespace spy;

namespace {

/// Counts a Button's onClick.
class ClickCounter : public Component {
    SPY_TYPE(ClickCounter, Component)
    int clicks = 0;
    void Count() { ++clicks; }
};

/// Records the UI hooks it receives.
class UIPointerProbe : public Component {
    SPY_TYPE(UIPointerProbe, Component)
    std::vector<std::string> hooks;
    std::vector<PointerEvent> events;

protected:
    void OnUIClick(const PointerEvent& e) override { Record("click", e); }
    void OnUIDragBegin(const PointerEvent& e) override { Record("begin", e); }
    void OnUIDrag(const PointerEvent& e) override { Record("drag", e); }
    void OnUIDragEnd(const PointerEvent& e) override { Record("end", e); }

private:
    // Both vectors grow together, so events[i] is the event that came with hooks[i]. The tests
    // index them on that basis.
    void Record(const char* hook, const PointerEvent& e)
    {
        hooks.push_back(hook);
        events.push_back(e);
    }
};

SPY_DEFINE_TYPE(ClickCounter) {}
SPY_DEFINE_TYPE(UIPointerProbe) {}

/// A scripted touch screen: one finger, each call describing the next frame.
class ScriptedFinger : public InputSource {
public:
    // Differs from the -1 that mouse events carry, so a test can tell which pointer an event came
    // from.
    static constexpr int kId = 7;
    // A finger that is down is reported on each poll, and a lifted one on exactly one more. A
    // phase such as Began or Moved is given out once; until the next call the finger then counts
    // as Stationary. With no finger there is no touch in the frame.
    void Poll(InputFrame& frame) override
    {
        if (!m_down && !m_lifting) return;
        frame.AddTouch(Touch{kId, m_phase, m_position, {}});
        m_lifting = false;
        m_phase = TouchPhase::Stationary;
    }
    void Press(Vec2 at) { Set(at, TouchPhase::Began, true); }
    void MoveTo(Vec2 at) { Set(at, TouchPhase::Moved, true); }
    void Release(Vec2 at)
    {
        Set(at, TouchPhase::Ended, false);
        // Set has just cleared m_down, so without this flag Poll would return early and the Ended
        // phase would never be reported.
        m_lifting = true;
    }

private:
    void Set(Vec2 at, TouchPhase phase, bool down)
    {
        m_position = at;
        m_phase = phase;
        m_down = down;
    }
    Vec2 m_position{0.0f};
    TouchPhase m_phase = TouchPhase::Stationary;
    bool m_down = false;
    bool m_lifting = false;
};

struct UIEvents : spytest::UIWorld {
    spytest::ScriptedMouse mouse;
    UIEventSystem* system = nullptr;
    Canvas* canvas = nullptr;
    ClickCounter* counter = nullptr;

    UIEvents()
    {
        system = SceneObject::Create("EventSystem")->AddComponent<UIEventSystem>();
        InputState::Current().SetSource(&mouse);
        canvas = &MakeCanvas();
        counter = SceneObject::Create("Counter")->AddComponent<ClickCounter>();
    }

    /// A 100 × 100 image with a Button whose clicks the counter counts.
    Button& MakeButton(const std::string& name, SceneObject& parent, Vec2 position)
    {
        auto* button = MakeImage(name, parent, position).Owner().AddComponent<Button>();
        button->onClick.AddListener<&ClickCounter::Count>(counter);
        return *button;
    }

    // Press and release each get their own step, so the event system sees them in two separate
    // frames.
    void Click(Vec2 press, Vec2 release)
    {
        mouse.Press(press);
        world.Step();
        mouse.Release(release);
        world.Step();
    }
};

TEST_F(UIEvents, PressAndReleaseOnAButtonClicksItOnce)
{
    MakeButton("Ok", canvas->Owner(), {0, 0});
    Click({400, 300}, {420, 310});
    EXPECT_EQ(counter->clicks, 1);
    // A further frame without new input must not repeat the click.
    world.Step();
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(UIEvents, ReleaseAwayFromThePressedButtonClicksNothing)
{
    MakeButton("Ok", canvas->Owner(), {0, 0});
    MakeButton("Cancel", canvas->Owner(), {200, 0});
    // The first point is on bare canvas. The second is the centre of Cancel, 400 + 200 = 600, so a
    // release over a different button must not click that one either.
    for (Vec2 release : {Vec2(100, 100), Vec2(600, 300)}) {
        SCOPED_TRACE(testing::Message() << release.x);
        Click({400, 300}, release);
        EXPECT_EQ(counter->clicks, 0);
    }
}

TEST_F(UIEvents, ClickOnAChildLabelBubblesToTheButtonAbove)
{
    Button& button = MakeButton("Ok", canvas->Owner(), {0, 0});
    SceneObject* label = SceneObject::Create("Label", &button.Owner());
    label->AddComponent<TextLabel>()->SetText("OK");
    // The label covers x 380..420 and y 290..310 inside the button's 350..450 by 250..350. The
    // press below hits it, while the release at (440, 340) misses it but is still on the button.
    label->GetComponent<UIRect>()->SetSizeDelta({40, 20});
    // Pressed on the label, released on the button's own image: both resolve to the button.
    Click({400, 300}, {440, 340});
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(UIEvents, OnlyTheTopmostOfOverlappingButtonsIsClicked)
{
    MakeButton("Back", canvas->Owner(), {0, 0});
    // Back spans x 350..450 and Front 400..500, so a click at 430 falls on both. Front was created
    // later and lies on top.
    Button& front = MakeButton("Front", canvas->Owner(), {50, 0});
    auto* frontCounter = SceneObject::Create("FrontCounter")->AddComponent<ClickCounter>();
    // MakeButton wires each button to the shared counter. Front is moved to its own so that the
    // two counts tell which button was clicked.
    front.onClick.RemoveListener<&ClickCounter::Count>(counter);
    front.onClick.AddListener<&ClickCounter::Count>(frontCounter);
    Click({430, 300}, {430, 300});
    EXPECT_EQ(frontCounter->clicks, 1);
    EXPECT_EQ(counter->clicks, 0);
}

TEST_F(UIEvents, ButtonsThatAreNotInteractableIgnoreClicks)
{
    // `change` switches the button off in one of two ways: on the button itself, or through a
    // FadeGroup on its parent panel.
    struct Row {
        const char* name;
        void (*change)(Button&);
    };
    const Row rows[] = {
        {"interactable off", [](Button& b) { b.interactable = false; }},
        {"group not interactable",
         [](Button& b) { b.Owner().Parent()->AddComponent<FadeGroup>()->interactable = false; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SceneObject& panel = MakeRect("Panel", canvas->Owner(), {0, 0}, {0, 0}, {0, 0}, {1, 1}).Owner();
        Button& button = MakeButton("Ok", panel, {0, 0});
        r.change(button);
        Click({400, 300}, {400, 300});
        // A click requested from code must be refused just like one from the pointer.
        button.Click();
        EXPECT_EQ(counter->clicks, 0);
        // Removes this row's panel and button before the next row puts a new button in the same
        // place.
        Destroy(&panel);
        world.Step();
    }
}

TEST_F(UIEvents, DraggingPastTheThresholdDeliversDragHooksAndNoClick)
{
    // `moves` has one pointer position per frame, and the release happens at the last. The mouse
    // row repeats (420, 300): the pointer stands still in that frame, so three moves give two drag
    // hooks. The frame that crosses the threshold delivers both "begin" and "drag".
    struct Row {
        const char* name;
        bool touch;
        std::vector<Vec2> moves;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"mouse within the threshold", false, {{405, 300}}, {"click"}},
        {"mouse beyond it", false, {{420, 300}, {420, 300}, {430, 310}}, {"begin", "drag", "drag", "end"}},
        {"finger beyond it", true, {{400, 320}, {410, 330}}, {"begin", "drag", "drag", "end"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ScriptedFinger finger;
        // The cast gives both branches of the conditional the type InputSource*. The source is set
        // anew for each row because each has its own finger.
        InputState::Current().SetSource(r.touch ? static_cast<InputSource*>(&finger) : &mouse);
        UIImage& image = MakeImage("Handle", canvas->Owner(), {0, 0});
        auto* probe = image.Owner().AddComponent<UIPointerProbe>();
        auto press = [&](Vec2 at) { r.touch ? finger.Press(at) : mouse.Press(at); };
        auto move = [&](Vec2 at) { r.touch ? finger.MoveTo(at) : mouse.MoveTo(at); };
        auto release = [&](Vec2 at) { r.touch ? finger.Release(at) : mouse.Release(at); };

        press({400, 300});
        world.Step();
        for (Vec2 at : r.moves) {
            move(at);
            world.Step();
        }
        release(r.moves.back());
        world.Step();
        EXPECT_EQ(probe->hooks, r.expected);
        for (const PointerEvent& e : probe->events) {
            EXPECT_EQ(e.pressPosition, Vec2(400, 300));
            // All hooks of a gesture keep the press position, the pointer id and the pressed
            // object, wherever the pointer is by then.
            EXPECT_EQ(e.pointerId, r.touch ? ScriptedFinger::kId : -1);
            EXPECT_EQ(e.pressed.Get(), &image.Owner());
        }
        // The row that ends in a click recorded a single event, so indexes 1 to 3 exist for the
        // drag rows alone.
        if (r.expected.size() == 4) {
            // Drag begins where the pointer crossed the threshold; each drag carries its own step.
            EXPECT_EQ(probe->events[0].position, r.moves[0]);
            // The first drag covers the whole way since the press, (20, 0) for the mouse and (0,
            // 20) for the finger, so no movement is lost to the threshold.
            EXPECT_EQ(probe->events[1].delta, r.moves[0] - Vec2(400, 300));
            EXPECT_EQ(probe->events[2].delta, Vec2(10, 10));
            EXPECT_EQ(probe->events[3].position, r.moves.back());
            // Both drags end inside the image, which spans 350..450 by 250..350, so it is also the
            // object under the pointer at the end.
            EXPECT_EQ(probe->events[3].hit.Get(), &image.Owner());
        }
        Destroy(&image.Owner());
        world.Step();
    }
}

TEST_F(UIEvents, ClickObjectBubblesLikeARealClick)
{
    Button& button = MakeButton("Ok", canvas->Owner(), {100, 0});
    SceneObject* label = SceneObject::Create("Label", &button.Owner());
    auto* probe = label->AddComponent<UIPointerProbe>();
    SceneObject* caption = SceneObject::Create("Caption", &button.Owner());
    caption->AddComponent<TextLabel>();

    // The caption handles no clicks, so the click climbs to the button. The label below carries a
    // probe that takes the click itself, and the button's count stays at 1.
    EXPECT_TRUE(UIEventSystem::ClickObject(*caption));
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_TRUE(UIEventSystem::ClickObject(*label));
    EXPECT_EQ(counter->clicks, 1);
    ASSERT_EQ(probe->events.size(), 1u);
    // There is no real pointer here, so the event carries the clicked object's own screen
    // position: 400 + 100 = 500.
    EXPECT_EQ(probe->events[0].position, Vec2(500, 300));

    LogCapture log;
    // Neither the canvas nor anything above it handles clicks, which is reported by the return
    // value and a warning.
    EXPECT_FALSE(UIEventSystem::ClickObject(canvas->Owner()));
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Nothing handles a click on \"Canvas\""), 1u);
}

TEST_F(UIEvents, CurrentIsTheLastEnabledSystem)
{
    auto* second = SceneObject::Create("Second")->AddComponent<UIEventSystem>();
    EXPECT_EQ(UIEventSystem::Current(), second);
    // Switching the first system off and on makes it the one enabled last, ahead of `second`.
    // Disabling it again hands the role back rather than leaving none.
    system->SetEnabled(false);
    system->SetEnabled(true);
    EXPECT_EQ(UIEventSystem::Current(), system);
    system->SetEnabled(false);
    EXPECT_EQ(UIEventSystem::Current(), second);
    // Deactivating the owner counts as disabling the system, and with none left Current() is null.
    second->Owner().SetActive(false);
    EXPECT_EQ(UIEventSystem::Current(), nullptr);

    // Without an event system the pointer reaches nothing.
    MakeButton("Ok", canvas->Owner(), {0, 0});
    Click({400, 300}, {400, 300});
    EXPECT_EQ(counter->clicks, 0);
}

} // namespace
