/*
 * Checks a leaderboard panel that shows consecutive ranks from a random start, with the player in
 * the third row and made-up names around it. The rank format is tested by direct calls; the rest
 * goes through Board, which builds an inactive panel, seeds the random generator and then
 * activates the panel. Activation is what fills the labels, so a test that changes a setting
 * afterwards has to hide and show the panel again before reading them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/services/Random.h"
#include "engine/ui/TextLabel.h"
#include "game/Scripts/Core/Model/GlobalSetting.h"
#include "game/services/LeaderboardManager.h"
#include "tests/support/SceneWorld.h"

using nlohmann::json;

// Short ranks are padded with zeros and longer ones keep all their digits, so 7 gives #0007 and
// 10001 gives #10001.
TEST(Leaderboard, RanksHaveAtLeastFourDigits)
{
    struct Case {
        std::int64_t rank;
        const char* text;
    } cases[] = {{7, "#0007"}, {1234, "#1234"}, {9991, "#9991"}, {10001, "#10001"}};
    for (const Case& c : cases) EXPECT_EQ(LeaderboardManager::FormatRank(c.rank), c.text) << c.rank;
}

namespace {

/// A panel with `rows` rank labels and `names` name labels ("" leaves an entry empty), enabled
/// after the world is seeded with `seed`.
struct Board {
    spytest::SceneWorld scene{0.1f};
    int rows = 0;
    void Start(int rowCount, std::vector<std::string> names, std::uint64_t seed)
    {
        rows = rowCount;
        json children = json::array(), rankPaths = json::array(), namePaths = json::array();
        for (int i = 0; i < rowCount; ++i) {
            std::string r = "Rank" + std::to_string(i), n = "Name" + std::to_string(i);
            children.push_back({{"name", r}, {"components", json::array({{{"type", "TextLabel"}}})}});
            // Each row gets a name label even when the name list leaves it out, so that a test can
            // look at a label the manager was not given.
            children.push_back({{"name", n}, {"components", json::array({{{"type", "TextLabel"}}})}});
            rankPaths.push_back("Panel/" + r);
        }
        // An empty name becomes a null path rather than being dropped, which keeps the later names
        // on their own rows.
        for (const std::string& n : names) namePaths.push_back(n.empty() ? json(nullptr) : json("Panel/" + n));
        json board = {{"type", "LeaderboardManager"}, {"rankTexts", rankPaths}, {"nameTexts", namePaths}};
        scene.Start({{"objects", json::array({{{"name", "Panel"},
                                               {"active", false},
                                               {"components", json::array({board})},
                                               {"children", children}}})}});
        // The seed has to come before the panel is activated, because showing it draws the start
        // rank.
        spy::Random::Current().Seed(seed);
        scene.Find("Panel")->SetActive(true);
    }
    spy::TextLabel* Label(const std::string& name) { return scene.Get<spy::TextLabel>("Panel/" + name); }
    std::vector<std::string> Texts(const char* prefix)
    {
        std::vector<std::string> out;
        for (int i = 0; i < rows; ++i) out.push_back(Label(prefix + std::to_string(i))->Text());
        return out;
    }
};

std::vector<std::string> AllNames(int rows)
{
    std::vector<std::string> names;
    for (int i = 0; i < rows; ++i) names.push_back("Name" + std::to_string(i));
    return names;
}

/// A seed whose first draw from [1, 9990) is `start`.
std::uint64_t SeedStarting(int start)
{
    // Tries seeds from 0 upwards with a fresh generator each time. The upper bound is exclusive,
    // so start has to be in 1..9989; for another value no seed matches and the loop does not end.
    for (std::uint64_t seed = 0;; ++seed) {
        spy::Random r(seed);
        if (r.Range(1, 9990) == start) return seed;
    }
}

} // namespace

TEST(Leaderboard, FiveRowsFromTheLastStartRankWithThePlayerThirdInItsColours)
{
    Board b;
    // 9989 is the largest start the draw can give. This relies on the start rank being the panel's
    // first draw after seeding.
    b.Start(5, AllNames(5), SeedStarting(9989));
    EXPECT_EQ(b.Texts("Rank"), (std::vector<std::string>{"#9989", "#9990", "#9991", "#9992", "#9993"}));
    std::vector<std::string> names = b.Texts("Name");
    EXPECT_EQ(names[2], "You");
    for (int i : {0, 1, 3, 4}) {
        SCOPED_TRACE(i);
        const auto& fake = LeaderboardManager::fakeNames;
        // Which made-up name lands in a row depends on the draws, so only membership in the list
        // is checked.
        EXPECT_NE(std::find(fake.begin(), fake.end(), names[static_cast<std::size_t>(i)]), fake.end());
        EXPECT_EQ(b.Label("Name" + std::to_string(i))->color, spy::Vec4(1.0f));
        EXPECT_EQ(b.Label("Rank" + std::to_string(i))->color, spy::Vec4(1.0f));
    }
    EXPECT_EQ(b.Label("Name2")->color, spy::Vec4(0, 1, 0, 1));
    EXPECT_EQ(b.Label("Rank2")->color, spy::Vec4(1, 0, 0, 1));
}

TEST(Leaderboard, ThePlayersRowIsNamedInTheLanguageOfTheSettings)
{
    struct Case {
        const char* language;
        bool withTexts;
        const char* you;
    } cases[] = {
        {"Русский", true, "Вы"}, {"English", true, "You"}, {"Deutsch", true, "You"}, {"Русский", false, "You"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.withTexts ? "" : ", no texts"));
        Board b;
        b.Start(3, AllNames(3), 3);
        if (c.withTexts)
            b.scene.Find("Panel")->GetComponent<LeaderboardManager>()->youTexts = {{{"English"}, "You"},
                                                                                   {{"Русский"}, "Вы"}};
        // The language is a static value shared by all boards. Deutsch, which has no entry in
        // youTexts, and a board with no texts at all both fall back to "You".
        Scripts::Core::Model::GlobalSetting::CurrentLanguage = c.language;
        b.scene.Find("Panel")->SetActive(false);
        b.scene.Find("Panel")->SetActive(true);
        EXPECT_EQ(b.Label("Name2")->Text(), c.you);
    }
}

TEST(Leaderboard, EveryShowingDrawsAgainAndShortListsSkipWhatIsMissing)
{
    {
        Board b;
        b.Start(2, AllNames(2), 11);
        EXPECT_NE(b.Texts("Name")[0], "You");
        EXPECT_NE(b.Texts("Name")[1], "You") << "with fewer than three rows there is no player row";
    }
    {
        Board b;
        b.Start(4, {"Name0", "", "Name2"}, 5);
        EXPECT_EQ(b.Label("Name1")->Text(), "") << "an empty entry is skipped";
        EXPECT_EQ(b.Label("Name2")->Text(), "You");
        EXPECT_EQ(b.Label("Name3")->Text(), "") << "beyond the name list only the rank is set";
        EXPECT_FALSE(b.Label("Rank3")->Text().empty());
        std::vector<std::string> first = b.Texts("Rank");
        b.scene.Find("Panel")->SetActive(false);
        EXPECT_EQ(b.Texts("Rank"), first) << "the labels keep their contents while hidden";
        // The generator is not seeded again, so this showing continues the sequence that seed 5
        // began.
        b.scene.Find("Panel")->SetActive(true);
        EXPECT_NE(b.Texts("Rank"), first) << "a new start rank on the next showing";
    }
}
