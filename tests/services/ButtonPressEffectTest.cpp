/*
 * Clicks a button that has the press effect and samples its local scale frame by frame, since the
 * scale is all the effect changes. The fixture builds the scene with a chosen press length and
 * runs one frame, so Start must come before Click or Scale. The cases cover a plain press,
 * overlapping presses, a button hidden on the way, a press of no length and an object without a
 * button.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/services/ButtonPressEffect.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;

namespace {

/// A button of scale 2 with the effect, at 1/32 s a frame: each half of a 1/8 s press is two frames.
struct Press : ::testing::Test {
    spytest::SceneWorld scene{0.03125f};
    void Start(float duration = 0.125f, bool withButton = true)
    {
        // 1/8 and 1/32 are exact in binary, so four frame steps add up to the press length with no
        // rounding error.
        json components = json::array({{{"type", "ButtonPressEffect"}, {"pressDuration", duration}}});
        if (withButton) components.push_back({{"type", "Button"}});
        scene.Start({{"objects", json::array({{{"name", "Play"}, {"scale", 2}, {"components", components}}})}});
        scene.Frames(1);
    }
    float Scale() { return scene.Find("Play")->LocalScale().x; }
    void Click() { scene.Get<spy::Button>("Play")->Click(); }
};

} // namespace

TEST_F(Press, AClickSquashesTheButtonToNinetyPercentAndBack)
{
    Start();
    Click();
    // The first sample is taken before any frame has run: a click alone doesn't move the scale
    // yet.
    std::vector<float> seen{Scale()};
    for (int i = 0; i < 5; ++i) {
        scene.Frames(1);
        seen.push_back(Scale());
    }
    // The low point is 2 × 0.9 = 1.8 after two frames, the resting size is back after four, and
    // the fifth shows that it stays.
    EXPECT_EQ(seen, (std::vector<float>{2.0f, 1.9f, 1.8f, 1.9f, 2.0f, 2.0f}));
    EXPECT_EQ(scene.Find("Play")->LocalScale(), spy::Vec3(2.0f));
}

TEST_F(Press, TwoQuickClicksRunTogetherAndTheLastToFinishLeavesTheRestingSize)
{
    Start();
    Click();
    scene.Frames(1);
    Click();
    // The first press is now three frames in and the second two, its lowest point. Three more
    // frames carry both past their four.
    scene.Frames(2);
    EXPECT_LT(Scale(), 2.0f) << "the second press is still under way";
    scene.Frames(3);
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
}

TEST_F(Press, AButtonHiddenMidPressShowsAtItsRestingSizeAndAClickThatHidItPressesNothing)
{
    Start();
    Click();
    scene.Frames(1);
    ASSERT_LT(Scale(), 2.0f);
    scene.Find("Play")->SetActive(false);
    scene.Frames(1);
    scene.Find("Play")->SetActive(true);
    EXPECT_FLOAT_EQ(Scale(), 2.0f) << "the press was cut short, not the size";

    // A close button hides its panel, and itself with it, before this listener hears the click.
    spy::LogCapture log;
    scene.Find("Play")->SetActive(false);
    // The event is invoked directly so that the listener hears it while its object is already
    // inactive.
    scene.Get<spy::Button>("Play")->onClick.Invoke();
    scene.Find("Play")->SetActive(true);
    scene.Frames(3);
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
}

TEST_F(Press, AZeroDurationSquashesAndReturnsInTheSameFrame)
{
    Start(0.0f);
    Click();
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
}

TEST(PressWithoutButton, DoesNothing)
{
    spytest::SceneWorld scene{0.03125f};
    scene.Start({{"objects",
                  json::array({{{"name", "Lone"}, {"components", json::array({{{"type", "ButtonPressEffect"}}})}}})}});
    scene.Frames(3);
    EXPECT_FLOAT_EQ(scene.Find("Lone")->LocalScale().x, 1.0f);
}
