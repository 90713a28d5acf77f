#pragma once

#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "game/Scripts/Core/Model/MultiLanguageModel.h"

namespace Scripts::Core::Model {

/// One language's texts of a target's tooltip.
struct MultiLanguageTextListModel : MultiLanguageModel {
    SPY_RECORD_NAMED(MultiLanguageTextListModel, "Scripts.Core.Model.MultiLanguageTextListModel")
    /// The tooltip texts, chosen among by the target's TooltipsType.
    std::vector<std::string> Value;
};

} // namespace Scripts::Core::Model
