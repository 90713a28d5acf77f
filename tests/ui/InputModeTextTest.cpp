/*
 * Enables an initially inactive label under each input mode in turn and checks that enabling
 * replaces its text with the one for that mode.
 */
#include <gtest/gtest.h>

#include "engine/input/InputState.h"
#include "engine/ui/InputModeText.h"
#include "engine/ui/TextLabel.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;

TEST(InputModeText, TheLabelNamesTheGestureOfTheWayTheGameIsPlayed)
{
    spytest::SceneWorld scene;
    json hint = {{"name", "Hint"},
                 {"active", false},
                 {"components", json::array({{{"type", "TextLabel"}, {"text", "?"}},
                                             {{"type", "InputModeText"},
                                              {"touchText", "Проведите одним пальцем"},
                                              {"mouseText", "Тяните правой кнопкой мыши"}}})}};
    scene.Start({{"objects", json::array({hint})}});
    spy::SceneObject* o = scene.Find("Hint");
    o->SetActive(true);
    EXPECT_EQ(o->GetComponent<spy::TextLabel>()->Text(), "Проведите одним пальцем") << "touch, as in scenarios";
    // The mode changes while the object is inactive, so the second enable has to pick the mouse
    // text over the touch text already shown.
    o->SetActive(false);
    spy::InputState::Current().SetMouseDriven(true);
    o->SetActive(true);
    EXPECT_EQ(o->GetComponent<spy::TextLabel>()->Text(), "Тяните правой кнопкой мыши") << "set again on each enable";
}
