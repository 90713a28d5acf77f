#pragma once

#include <string>

#include "engine/core/TypeInfo.h"

namespace Scripts::Core::Model {

/// One language's entry of a multi-language record: the key every such record is looked up by.
struct MultiLanguageModel {
    SPY_RECORD_NAMED(MultiLanguageModel, "Scripts.Core.Model.MultiLanguageModel")
    /// The language key, as in the settings asset's language list ("English").
    std::string LanguageKey;
};

} // namespace Scripts::Core::Model
