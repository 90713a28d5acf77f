/*
 * Fills the rows of an invented leaderboard. Each generation draws one start rank and counts up
 * from it row by row, while names are drawn separately for each row except the player's. Rank and
 * name labels are matched by index, and the rank list sets the number of rows.
 */
#include "game/services/LeaderboardManager.h"

#include <fmt/format.h>

#include "engine/core/TypeBuilder.h"
#include "engine/services/Random.h"

const std::vector<std::string> LeaderboardManager::fakeNames = {
    "Shadow",  "NoobKing",  "DarkSoul",  "EpicPlay",  "ProGamer",  "Ghost77",   "PixelGuy", "FastKill", "KnightX",
    "DragonX", "SilentOne", "ToxicDude", "CyberWolf", "LuckyShot", "MysticMan", "FatalHit", "PowerUp",  "BlazeMan"};

SPY_DEFINE_TYPE(LeaderboardManager)
{
    t.Field<&LeaderboardManager::rankTexts>("rankTexts");
    t.Field<&LeaderboardManager::nameTexts>("nameTexts");
    t.Field<&LeaderboardManager::youTextColor>("youTextColor");
    t.Field<&LeaderboardManager::youRankColor>("youRankColor");
    t.Field<&LeaderboardManager::defaultTextColor>("defaultTextColor");
    t.Field<&LeaderboardManager::defaultRankColor>("defaultRankColor");
    t.Field<&LeaderboardManager::youTexts>("youTexts");
    t.Operation<&LeaderboardManager::GenerateLeaderboard>("GenerateLeaderboard");
}

const std::string LeaderboardManager::You = "You";

std::string LeaderboardManager::FormatRank(std::int64_t rank) { return fmt::format("#{:04d}", rank); }

void LeaderboardManager::GenerateLeaderboard()
{
    spy::Random& random = spy::Random::Current();
    // One draw serves the whole board: a start of 120 shows #0120, #0121, and #0122 for the player
    // in row index 2.
    const std::int64_t start = random.Range(1, 9990);
    const int nameCount = static_cast<int>(fakeNames.size());
    const std::string you = Scripts::Core::Model::CurrentLanguageText(youTexts, You);
    for (std::size_t i = 0; i < rankTexts.size(); ++i) {
        // A board with fewer than three rank entries has no player row.
        const bool player = i == static_cast<std::size_t>(playerIndex);
        // Draws are independent, so a name can appear twice on one board. nameCount has to be an
        // excluded upper bound, since the result is used directly as an index. Both choices are
        // lasting strings, so the reference stays valid through the loop body.
        const std::string& name = player ? you : fakeNames[static_cast<std::size_t>(random.Range(0, nameCount))];
        // An empty rank entry still uses up its rank, so the rows below keep their numbers.
        if (spy::TextLabel* rank = rankTexts[i].Get()) {
            rank->SetText(FormatRank(start + static_cast<std::int64_t>(i)));
            rank->color = player ? youRankColor : defaultRankColor;
        }
        // A row without a name label (a shorter list, an empty entry) keeps only its rank.
        spy::TextLabel* label = i < nameTexts.size() ? nameTexts[i].Get() : nullptr;
        if (!label) continue;
        label->SetText(name);
        label->color = player ? youTextColor : defaultTextColor;
    }
}
