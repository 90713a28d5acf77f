#pragma once

#include <string>

#include "engine/core/TypeInfo.h"
#include "game/Scripts/Core/Model/MultiLanguageModel.h"

namespace Scripts::Core::Model {

/// One language's text of a multi-language label.
struct MultiLanguageTextModel : MultiLanguageModel {
    SPY_RECORD_NAMED(MultiLanguageTextModel, "Scripts.Core.Model.MultiLanguageTextModel")
    /// The text, UTF-8.
    std::string Value;
};

} // namespace Scripts::Core::Model
