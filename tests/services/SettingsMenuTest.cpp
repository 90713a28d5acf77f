/*
 * Checks how SettingsMenu fades a background image and shows or hides a panel, by running a small
 * JSON-built scene at a fixed frame time. The fixture loads the scene; the tests call OpenSettings
 * and CloseSettings, advance frames, and read back the image's alpha and the panel's active flag.
 * Start must run before Menu, Alpha or Open, because they look objects up in the scene it loads.
 */
#include <gtest/gtest.h>

#include "engine/ui/UIImage.h"
#include "game/services/SettingsMenu.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;

namespace {

/// A menu object with the settings menu, a panel and its grey background (at 1/8 s a frame, so
/// the fade's steps are exact).
struct Settings : ::testing::Test {
    spytest::SceneWorld scene{0.125f};
    void Start(float fadeDuration = 0.5f)
    {
        // The image is authored with alpha 1, so reading 0 after Start shows that the menu itself
        // cleared it.
        json background = {{"name", "Background"},
                           {"components", json::array({{{"type", "UIImage"}, {"color", {0.2, 0.3, 0.4, 1}}}})}};
        json objects = json::array({{{"name", "Canvas"},
                                     {"components", json::array({{{"type", "Canvas"}}})},
                                     {"children", json::array({{{"name", "Panel"}}, background})}},
                                    {{"name", "Menu"},
                                     {"components", json::array({{{"type", "SettingsMenu"},
                                                                  {"settingsPanel", "Canvas/Panel"},
                                                                  {"backgroundImage", "Canvas/Background"},
                                                                  {"fadeDuration", fadeDuration},
                                                                  {"targetAlpha", 0.5}}})}}});
        scene.Start({{"objects", objects}});
        scene.Frames(1);
    }
    SettingsMenu* Menu() { return scene.Get<SettingsMenu>("Menu"); }
    float Alpha() { return scene.Get<spy::UIImage>("Canvas/Background")->color.w; }
    bool Open() { return scene.Find("Canvas/Panel")->IsActiveSelf(); }
};

} // namespace

TEST_F(Settings, OpeningFadesTheBackgroundInFromTheFirstFrameAndClosingHidesThePanelAtTheEnd)
{
    Start();
    EXPECT_FALSE(Open()) << "closed on start";
    EXPECT_EQ(Alpha(), 0.0f);
    Menu()->OpenSettings();
    EXPECT_TRUE(Open());
    // One 0.125 s frame is a quarter of the 0.5 s fade, so alpha moves by 0.5 * 0.125 / 0.5 =
    // 0.125 a step.
    EXPECT_FLOAT_EQ(Alpha(), 0.125f) << "the opacity moves in the frame the fade starts";
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        scene.Frames(1);
        seen.push_back(Alpha());
    }
    // Exact comparison works because these steps are binary fractions. The fourth frame shows that
    // alpha holds at the target.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.375f, 0.5f, 0.5f}));
    auto color = scene.Get<spy::UIImage>("Canvas/Background")->color;
    EXPECT_FLOAT_EQ(color.x, 0.2f) << "only the opacity changes";
    EXPECT_FLOAT_EQ(color.z, 0.4f);
    Menu()->CloseSettings();
    EXPECT_FLOAT_EQ(Alpha(), 0.375f);
    scene.Frames(3);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    EXPECT_TRUE(Open()) << "deactivated only when the fade has ended";
    scene.Frames(1);
    EXPECT_FALSE(Open());
}

TEST_F(Settings, OpeningThenClosingAtOnceJumpsToTheTargetAndFadesOut)
{
    Start();
    Menu()->OpenSettings();
    scene.Frames(1);
    Menu()->CloseSettings();
    EXPECT_FLOAT_EQ(Alpha(), 0.375f) << "the close fade starts from the target, not from 0.25";
    // Opening during the close cancels it: the panel stays and the fade begins again at 0.
    Menu()->OpenSettings();
    EXPECT_FLOAT_EQ(Alpha(), 0.125f);
    // Eight frames outlast the four that the cancelled close still needed, so a completion left
    // pending would have hidden the panel by now.
    scene.Frames(8);
    EXPECT_TRUE(Open());
    EXPECT_FLOAT_EQ(Alpha(), 0.5f);
}

TEST_F(Settings, AFadeOfZeroLengthSetsTheEndAtOnce)
{
    Start(0.0f);
    Menu()->OpenSettings();
    EXPECT_FLOAT_EQ(Alpha(), 0.5f);
    Menu()->CloseSettings();
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(Open()) << "the completion ran at once";
}
