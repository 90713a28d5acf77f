#pragma once

#include <vector>

#include "engine/core/TypeInfo.h"
#include "game/Scripts/Core/Model/DialogListModel.h"
#include "game/Scripts/Core/Model/MultiLanguageModel.h"

namespace Scripts::Core::Model {

/// One language's dialog sequence.
struct MultiDialogTextListModel : MultiLanguageModel {
    SPY_RECORD_NAMED(MultiDialogTextListModel, "Scripts.Core.Model.MultiDialogTextListModel")
    /// The lines, in the order they are shown.
    std::vector<DialogListModel> Value;
};

} // namespace Scripts::Core::Model
