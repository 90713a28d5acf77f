#pragma once

#include <cstdint>

#include "engine/core/TypeInfo.h"

namespace Scripts::Core::Model {

/// Which of a level's two target list views is in use.
enum class UIScrollType : std::int32_t {
    Horizontal = 0,
    Vertical = 1,
};

} // namespace Scripts::Core::Model

SPY_ENUM_NAMES(Scripts::Core::Model::UIScrollType, "Horizontal", "Vertical")
