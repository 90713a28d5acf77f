/*
 * Drives the back key handler through whole frames of a small scene: each test switches panels on
 * or off, feeds one back press as input and reads which panels are then active. Buttons carry real
 * click listeners that toggle a panel by name, so a press is judged by its effect on the panels
 * and not by calls into the handler. Every test starts from a fresh scene in which all the panels
 * are closed.
 */
#include <gtest/gtest.h>

#include "engine/input/InputState.h"
#include "game/services/BackKeyHandler.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;

namespace {

// A click listener in scene form: it calls ToggleVisible on the object Switch with the panel's
// name. One listener thus opens a closed panel and closes an open one, which lets the open button
// and the close buttons share it.
json Toggle(const std::string& target)
{
    return {{"object", "Switch"}, {"component", "ClickableFunction"}, {"operation", "ToggleVisible"}, {"arg", target}};
}

json ButtonObject(const std::string& name, json onClick, bool active = true)
{
    return {{"name", name},
            {"active", active},
            {"components", json::array({{{"type", "Button"}, {"onClick", json::array({onClick})}}})}};
}

/// Two panels, Top (drawn over the other) and Bottom, each closed by its own button; an end
/// panel that only goes on; and an open button that shows Bottom, as a pause button does.
json Scene()
{
    auto panel = [](const std::string& name, json children) {
        return json{{"name", name}, {"active", false}, {"children", children}};
    };
    // The list order decides which open panel a press goes to, so Top must stand before Bottom.
    // End has no closeButton entry, which makes it the panel that a press can't close.
    json handler = {{"type", "BackKeyHandler"},
                    {"openButton", "Open"},
                    {"panels", json::array({{{"panel", "Top"}, {"closeButton", "Top/Close"}},
                                            {{"panel", "Bottom"}, {"closeButton", "Bottom/Close"}},
                                            {{"panel", "End"}}})}};
    return {
        {"objects", json::array({{{"name", "Switch"}, {"components", json::array({{{"type", "ClickableFunction"}}})}},
                                 {{"name", "Back"}, {"components", json::array({handler})}},
                                 ButtonObject("Open", Toggle("Bottom")),
                                 panel("Top", json::array({ButtonObject("Close", Toggle("Top"))})),
                                 panel("Bottom", json::array({ButtonObject("Close", Toggle("Bottom"))})),
                                 panel("End", json::array())})}};
}

struct BackKey : ::testing::Test {
    spytest::SceneWorld scene{0.1f};
    void SetUp() override
    {
        scene.Start(Scene());
        // One frame runs here so that the components have started before the first press.
        scene.Frames(1);
    }
    void Press()
    {
        spy::InputFrame f;
        f.backPressed = true;
        scene.Input().Push(f);
        scene.Frames(1);
    }
    bool Shown(const char* panel) { return scene.Find(panel)->IsActiveSelf(); }
};

} // namespace

TEST_F(BackKey, ClosesTheTopOpenPanelAndWithNoneOpenPressesTheOpenButton)
{
    Press();
    EXPECT_TRUE(Shown("Bottom")) << "no panel open: the open button (a pause) is pressed";
    scene.Find("Top")->SetActive(true);
    Press();
    EXPECT_FALSE(Shown("Top")) << "the panel on top goes first";
    EXPECT_TRUE(Shown("Bottom"));
    Press();
    EXPECT_FALSE(Shown("Bottom")) << "then the one below (a resume)";
    Press();
    EXPECT_TRUE(Shown("Bottom")) << "and again it opens";
}

TEST_F(BackKey, OverAPanelWithoutACloseButtonOrWithNothingToPressItDoesNothing)
{
    scene.Find("End")->SetActive(true);
    Press();
    EXPECT_TRUE(Shown("End"));
    EXPECT_FALSE(Shown("Bottom")) << "a finish panel keeps the key: no pause over it";

    // End is switched off again so that the hidden open button is the only reason left for the
    // press to do nothing.
    scene.Find("End")->SetActive(false);
    scene.Find("Open")->SetActive(false);
    Press();
    EXPECT_FALSE(Shown("Bottom")) << "a hidden open button is not there to press";
}
