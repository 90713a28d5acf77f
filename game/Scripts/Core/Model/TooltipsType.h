#pragma once

#include <cstdint>

#include "engine/core/TypeInfo.h"

namespace Scripts::Core::Model {

/// How a target's tooltip text is chosen among its texts for the current language.
enum class TooltipsType : std::int32_t {
    /// Always the first.
    Single = 0,
    /// Any, equally likely.
    Random = 1,
    /// One after another, starting again after the last.
    Incremental = 2,
};

} // namespace Scripts::Core::Model

SPY_ENUM_NAMES(Scripts::Core::Model::TooltipsType, "Single", "Random", "Incremental")
