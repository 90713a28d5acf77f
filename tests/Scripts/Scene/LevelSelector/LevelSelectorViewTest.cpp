/*
 * Clicks each button of a small level select scene and checks which scene is active one frame
 * later. The scene is built anew for every case, because a successful click replaces it.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;

TEST(LevelSelector, LevelButtonsLoadTheirLevelAndBackAlwaysLoadsTheTitleScene)
{
    // Classic leads to a scene of another name, which shows that LevelName decides and not the
    // name of the button's object; Attic has the same name for both.
    struct Case {
        const char* button;
        const char* scene;
    } cases[] = {{"Back", "Cover"}, {"Attic", "Attic"}, {"Classic", "After"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        spytest::SceneWorld scene;
        scene.ExtraScene("Cover");
        scene.ExtraScene("Attic");
        auto level = [](const char* name, const char* target) {
            return json{{"name", name},
                        {"components",
                         json::array({{{"type", "Button"}},
                                      {{"type", "Scripts.Scene.LevelSelector.LevelButton"}, {"LevelName", target}}})}};
        };
        scene.Start(
            {{"objects",
              json::array({{{"name", "View"},
                            {"components", json::array({{{"type", "LevelSelectorView"}, {"BackToTitleBtn", "Back"}}})}},
                           {{"name", "Back"}, {"components", json::array({{{"type", "Button"}}})}},
                           level("Attic", "Attic"),
                           level("Classic", "After")})}});
        // The components get a frame to start, so their click listeners are in place before the
        // button is used.
        scene.Frames(1);
        scene.Get<spy::Button>(c.button)->Click();
        scene.Frames(1);
        EXPECT_EQ(scene.World().ActiveScene()->Name(), c.scene);
    }
}
