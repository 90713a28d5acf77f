/*
 * Checks the click budget from three sides at once: the shared ClickData asset, the stored
 * preference and the label that a ClickUIManager keeps up to date. Tests change the asset directly
 * and then read the other two with no frame in between, so a change has to be stored and announced
 * inside the call. The scene holds two owners to show that the second gives way.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/services/Preferences.h"
#include "engine/ui/TextLabel.h"
#include "game/play/ClickData.h"
#include "game/play/ClickUIManager.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;

namespace {

json ClickScene()
{
    return {{"objects",
             {{{"name", "Canvas"},
               {"components", {{{"type", "Canvas"}}}},
               {"children", {{{"name", "Clicks"}, {"components", {{{"type", "TextLabel"}}}}}}}},
              {{"name", "Owner"},
               {"components",
                {{{"type", "ClickUIManager"}, {"clickData", "Data/Clicks"}, {"clickCounterText", "Canvas/Clicks"}}}}},
              {{"name", "Second"}, {"components", {{{"type", "ClickUIManager"}, {"clickData", "Data/Clicks"}}}}}}}};
}

struct ClickBudget : ::testing::Test {
    spytest::SceneWorld scene;
    ClickData* data = nullptr;
    void SetUp() override
    {
        scene.File("Data/Clicks.json", {{"type", "ClickData"}});
        scene.Start(ClickScene());
        // Loads by the path the owners use and gets the object they work with, so changes made
        // through it reach the label.
        data = spy::ContentLibrary::Current()->Load<ClickData>("Data/Clicks");
        ASSERT_NE(data, nullptr);
    }
    std::string Label() { return scene.Get<spy::TextLabel>("Canvas/Clicks")->Text(); }
};

} // namespace

TEST_F(ClickBudget, ANewPlayerHasTenClicksAndNothingStoredUntilTheFirstChange)
{
    EXPECT_EQ(data->availableClicks, 10);
    EXPECT_FALSE(spy::Prefs().HasKey("AvailableClicks"));
    EXPECT_EQ(Label(), "10");
}

TEST_F(ClickBudget, ChangesAreClampedStoredAndAnnouncedEveryTime)
{
    // The cases share one scene, but each sets the budget before changing it, so none depends on
    // the result of the one before.
    struct Case {
        const char* what;
        std::function<void()> change;
        int expected;
    } cases[] = {
        {"ChangeClicks(-100) with 7 leaves 0", [&] { data->SetClicks(7), data->ChangeClicks(-100); }, 0},
        {"SetClicks(-3) leaves 0", [&] { data->SetClicks(-3); }, 0},
        {"IncreaseClicks with a negative amount takes clicks away",
         [&] { data->SetClicks(5), data->IncreaseClicks(-2); }, 3},
        {"DecreaseClicks takes one", [&] { data->SetClicks(5), data->DecreaseClicks(); }, 4},
        {"a sum past the 32-bit range saturates instead of wrapping",
         [&] { data->SetClicks(std::numeric_limits<std::int32_t>::max() - 1), data->ChangeClicks(5); },
         std::numeric_limits<std::int32_t>::max()},
        {"ChangeClicks(15) from 10", [&] { data->SetClicks(10), data->ChangeClicks(15); }, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(data->availableClicks, c.expected);
        // The fallback of -1 lies outside the clamped range, so a value that was not stored cannot
        // pass as 0.
        EXPECT_EQ(spy::Prefs().GetInt("AvailableClicks", -1), c.expected);
        EXPECT_EQ(Label(), std::to_string(c.expected)) << "the label follows without a further call";
    }
}

TEST_F(ClickBudget, TakingAClickFromAnEmptyBudgetStoresZeroAgainAndNotifies)
{
    data->SetClicks(0);
    spy::Prefs().SetInt("AvailableClicks", 99); // unsaved; the change must overwrite it
    // The label is spoiled as well, so it can read 0 again only if the change is announced
    // although the budget stays at 0.
    scene.Get<spy::TextLabel>("Canvas/Clicks")->SetText("stale");
    data->ChangeClicks(-1);
    EXPECT_EQ(spy::Prefs().GetInt("AvailableClicks", -1), 0);
    EXPECT_EQ(Label(), "0");
}

TEST_F(ClickBudget, OneOwnerPerSceneAndItsSubscriptionEndsWithIt)
{
    EXPECT_EQ(ClickUIManager::Instance.Get(), scene.Get<ClickUIManager>("Owner"));
    EXPECT_EQ(scene.Find("Second"), nullptr) << "the second owner destroyed its own object";
    EXPECT_EQ(data->OnClicksChanged.Count(), 1u) << "and left no subscription";
    // Deactivating is enough to end the subscription; the object need not be destroyed.
    scene.Find("Owner")->SetActive(false);
    EXPECT_EQ(data->OnClicksChanged.Count(), 0u);
}
