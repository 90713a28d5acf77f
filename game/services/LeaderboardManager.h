#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/TextLabel.h"
#include "game/Scripts/Core/Model/MultiLanguageTextModel.h"

/// A leaderboard made up afresh each time its panel is shown: consecutive ranks from a random
/// start, names drawn from a fixed list, and the player's own row, "You", always third.
class LeaderboardManager : public spy::Component {
    SPY_TYPE(LeaderboardManager, spy::Component)

    /// Rank label per row, top row first; their number is the number of rows.
    std::vector<spy::Handle<spy::TextLabel>> rankTexts;
    /// Name label per row; rows without one keep only their rank.
    std::vector<spy::Handle<spy::TextLabel>> nameTexts;
    spy::Vec4 youTextColor{0.0f, 1.0f, 0.0f, 1.0f};
    spy::Vec4 youRankColor{1.0f, 0.0f, 0.0f, 1.0f};
    spy::Vec4 defaultTextColor{1.0f, 1.0f, 1.0f, 1.0f};
    spy::Vec4 defaultRankColor{1.0f, 1.0f, 1.0f, 1.0f};
    /// The player's own name in each language of the settings; a language without one shows "You".
    std::vector<Scripts::Core::Model::MultiLanguageTextModel> youTexts;

    /// The names the other rows are drawn from.
    static const std::vector<std::string> fakeNames;
    /// The player's own name in the list, where youTexts has none for the current language.
    static const std::string You;
    /// The player's row, 0-based.
    static constexpr std::int32_t playerIndex = 2;

    /// Draws a new start rank and new names into the labels.
    void GenerateLeaderboard();
    /// "#" and the rank with at least four digits: 7 gives "#0007", 10001 gives "#10001".
    static std::string FormatRank(std::int64_t rank);

protected:
    void OnEnable() override { GenerateLeaderboard(); }
};
