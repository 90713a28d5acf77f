#pragma once

#include <cstdint>

#include "engine/core/TypeInfo.h"

namespace Scripts::Core::Model {

/// How a framework target is found.
enum class HiddenObjFoundType : std::int32_t {
    /// By tapping the object.
    Click = 0,
    /// By dragging the object into its drop region.
    Drag = 1,
};

} // namespace Scripts::Core::Model

SPY_ENUM_NAMES(Scripts::Core::Model::HiddenObjFoundType, "Click", "Drag")
